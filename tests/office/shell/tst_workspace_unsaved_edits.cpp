// Leaving the office with an editor's edits unsaved (another module, another company, signing
// out) asks "Descartar as alterações?" first: "Continuar a editar" keeps the editor as it was,
// "Descartar" leaves; without edits nothing is asked.
#include "office/shell/company_workspace.h"
#include "office/shell/workspace_extensions.h"
#include "office/shell/workspace_screen.h"
#include "office/shell/workspace_screen_state.h"
#include "platform/seams.h"
#include "platform/ui/unsaved_edits_guard.h"

#include "fake_backend.h"
#include "unsaved_edits_answer.h"
#include "record_editor_plug.h"
#include "workspace_fixture.h"

#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {
// The open editor: a page with the shared guard and edits as the test says.
struct LeavingEditor
{
    // Read through the guard's function when it is needed, so a test can set it after the editor
    // has opened.
    bool edited = false;
    // Null before the editor opens and again once it is destroyed, which left() takes as proof
    // that the editor is gone.
    QPointer<QWidget> widget;
};

} // namespace

// Each test opens the category editor, leaves by one of the ways "module", "company" or
// "sign-out", and asks left() whether that happened. The two tests differ in whether the editor
// reports edits.
class TestWorkspaceUnsavedEdits : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WorkspaceFixture> m_fx;
    WorkspaceExtensions m_savedExtensions;
    // Shared with the editor factory, which keeps its own reference for as long as it is plugged
    // in.
    std::shared_ptr<LeavingEditor> m_editor;

    WorkspaceScreen *ws() const { return m_fx->workspace(); }

    void openCategoryEditor()
    {
        ws()->select(6);
        QTRY_VERIFY(!ws()->state()->loading);
        auto *add = ws()->findChild<QPushButton *>(QStringLiteral("newRecordButton"));
        QVERIFY(add && add->isVisible());
        QTest::mouseClick(add, Qt::LeftButton);
        QTRY_VERIFY(m_editor->widget && ws()->state()->openOf(QStringLiteral("Category")));
    }
    // Leaves the way `way` names.
    void leave(const QString &way)
    {
        if (way == u"module") {
            ws()->select(0);
        } else if (way == u"company") {
            auto *box = ws()->findChild<QComboBox *>(QStringLiteral("company-selector"));
            QVERIFY(box);
            const int index = box->findData(QStringLiteral("LOJA2"));
            QVERIFY(index >= 0);
            box->setCurrentIndex(index);
            // Setting the index in code does not emit activated(), which QComboBox keeps for a
            // choice made by the user, so it is emitted by hand.
            Q_EMIT box->activated(index);
        } else {
            ws()->logout();
        }
    }
    // Whether the workspace was left that way.
    bool left(const QString &way) const
    {
        // Decided first, because signing out destroys the frame and there is no workspace left to
        // ask.
        if (way == u"sign-out") {
            return !m_fx->frame;
        }
        if (!m_fx->frame || !ws()) {
            return false;
        }
        if (way == u"module") {
            // The selection alone is not enough: the record must be closed and its widget
            // destroyed too.
            return ws()->state()->selectedModule == 0 && !ws()->state()->openOf(QStringLiteral("Category")) && !m_editor->widget;
        }
        return m_fx->frame->current().company.compare(QStringLiteral("LOJA2"), Qt::CaseInsensitive) == 0;
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    void init()
    {
        DeviceLocale::setForTesting(QStringLiteral("pt-PT"));
        m_savedExtensions = workspaceExtensions();
        m_editor = std::make_shared<LeavingEditor>();
        m_fx = std::make_unique<WorkspaceFixture>();
        plugRecordEditor(QStringLiteral("Category"), [editor = m_editor](Row, bool, WorkspaceEditorCallbacks) -> QWidget * {
            auto *widget = new QWidget;
            new UnsavedEditsGuard(widget, [editor] { return editor->edited; });
            editor->widget = widget;
            return widget;
        });
        m_fx->openSample(QStringLiteral("x"));
        QTRY_VERIFY(ws() && !ws()->state()->loading);
        QTRY_VERIFY(!m_fx->frame->isLoading());
    }

    void cleanup()
    {
        m_fx.reset();
        workspaceExtensions() = m_savedExtensions;
        DeviceLocale::setForTesting(QString());
    }

    void leavingWithEditsAsksFirst_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("another module") << QStringLiteral("module");
        QTest::newRow("another company") << QStringLiteral("company");
        QTest::newRow("signing out") << QStringLiteral("sign-out");
    }
    void leavingWithEditsAsksFirst()
    {
        QFETCH(QString, way);
        openCategoryEditor();
        m_editor->edited = true;
        QWidget *area = m_fx->window.get();

        leave(way);
        // A fixed wait, because a retrying check that nothing happened would pass at once, before
        // the leaving had a chance to go through.
        QTest::qWait(20);
        QVERIFY(!left(way));
        QVERIFY(answerUnsavedEdits(area, "unsavedEditsKeep"));
        QTest::qWait(50);
        QVERIFY(!left(way));
        // Keeping must leave the same widget on screen, not an editor opened anew.
        QVERIFY(m_editor->widget && m_editor->widget->isVisible());
        if (way == u"company") {
            // The box shows the company still current.
            auto *box = ws()->findChild<QComboBox *>(QStringLiteral("company-selector"));
            QCOMPARE(box->currentData().toString().toLower(), QStringLiteral("x"));
        }

        // The edits are still there after "Continuar a editar", so leaving again has to ask again.
        leave(way);
        QVERIFY(answerUnsavedEdits(area, "unsavedEditsDiscard"));
        QTRY_VERIFY(left(way));
    }

    // Uses the same rows, so both tests cover the same ways of leaving.
    void leavingWithoutEditsAsksNothing_data() { leavingWithEditsAsksFirst_data(); }
    void leavingWithoutEditsAsksNothing()
    {
        QFETCH(QString, way);
        openCategoryEditor();
        leave(way);
        QTRY_VERIFY(left(way));
        // Searched from the window, which is still there after signing out has removed the frame.
        QVERIFY(!m_fx->window->findChild<QMessageBox *>(QStringLiteral("unsavedEditsQuestion")));
    }
};

QTEST_MAIN(TestWorkspaceUnsavedEdits)
#include "tst_workspace_unsaved_edits.moc"
