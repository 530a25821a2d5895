/*
 * Swaps the workspace's four record editors for plain widgets, so a test can drive the real list
 * and then look at what the host passed to the editor it asked for. Each stub factory appends to
 * one shared list, and last() reads the newest entry back. setUpEditors() has to run before the
 * other helpers, because they reach everything through m_fx, and tearDownEditors() puts the shared
 * extensions and the locale back. openModule() and search() return once loading has ended, so the
 * rows can be read straight after them.
 */
#pragma once

// The workspace on the sample back end with stub editors that keep what the host gave them:
// what the editor tests of the workspace share.
#include "controls/jq_value_list.h"
#include "core/client/quenzor_service.h"
#include "core/errors/quenzor_exception.h"
#include "core/texts/pos_locale_controller.h"
#include "entities/office/entities_module.h"
#include "office/catalogue/catalog_module.h"
#include "office/documents/document_delete_delegate.h"
#include "office/documents/document_delete_dialog.h"
#include "office/documents/document_editing.h"
#include "office/documents/documents_module.h"
#include "office/shell/module_row_model.h"
#include "office/shell/module_row_sort_model.h"
#include "office/shell/workspace_editor_host.h"
#include "office/shell/workspace_extensions.h"
#include "office/shell/workspace_list_content.h"
#include "office/shell/workspace_modules.h"
#include "office/shell/workspace_screen.h"
#include "office/shell/workspace_screen_state.h"
#include "platform/seams.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/task_runner.h"
#include "repair/records/kivo_contract.h"
#include "repair/repairs/kivo_contract_dialog.h"
#include "repair/repairs/kivo_repair_screen.h"

#include "await_task.h"
#include "fake_backend.h"
#include "office_backend_fixture.h"
#include "record_editor_plug.h"
#include "workspace_fixture.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace WorkspaceEditorsTest {
// The four editors; the host knows each by the name of its records.
enum class EditorKind { document, entity, catalog, category };

// The kind is used as an index, so the names must stand in the order of the enumerators: category
// is 3 and gives "Category". A new enumerator without a name here would run past the end of the
// list.
inline QString editorName(EditorKind kind)
{
    static const QStringList names{QStringLiteral("Document"), QStringLiteral("Entity"), QStringLiteral("Catalog"),
                                   QStringLiteral("Category")};
    return names.at(int(kind));
}

// One editor the host built: what it was given.
struct Built
{
    EditorKind kind;
    Row row;
    bool isNew = false;
    WorkspaceEditorCallbacks callbacks;
    // Becomes null when the widget is deleted, so a test can tell a closed editor from an open one
    // without touching freed memory.
    QPointer<QWidget> widget;
};

inline FakeBackend::Reply editorHeld()
{
    FakeBackend::Reply reply;
    reply.hold = true;
    return reply;
}

// Marks `done` once `task` has ended: 1 on success, 2 on failure.
inline QCoro::Task<void> track(QCoro::Task<void> task, std::shared_ptr<int> done)
{
    try {
        // Both parameters are taken by value and so live in the coroutine's frame: the task and
        // the flag stay valid even if the caller's scope ends first. Until the task ends, the flag
        // keeps the value the caller gave it.
        co_await std::move(task);
        *done = 1;
    } catch (...) {
        *done = 2;
    }
}

inline Row editorFieldsOf(const FakeBackend::Request &request)
{
    return OfficeBackendFixture::requestFields(request);
}
} // namespace WorkspaceEditorsTest

// The workspace, its back end and the editors the host built, made anew for each test function.
class WorkspaceEditorsFixture : public QObject
{
protected:
    using EditorKind = WorkspaceEditorsTest::EditorKind;
    using Built = WorkspaceEditorsTest::Built;

    std::unique_ptr<WorkspaceFixture> m_fx;
    // A copy of the shared extensions as they stood before the stubs were plugged in.
    WorkspaceExtensions m_savedExtensions;
    // Shared with the stub factories, which hold the list themselves and not the fixture, so a
    // factory called late still has somewhere to write.
    std::shared_ptr<QList<Built>> m_built;

    WorkspaceScreen *ws() const { return m_fx->workspace(); }
    WorkspaceScreenState *state() const { return ws()->state(); }
    WorkspaceEditorHost *host() const { return ws()->editorHost(); }
    WorkspaceListContent *content() const { return ws()->listContent(); }
    // Needs at least one editor built; on an empty list constLast() has nothing to refer to.
    const Built &last() const { return m_built->constLast(); }
    DocumentsModule *documents() const
    {
        // Null if the module under that number is of another class.
        return dynamic_cast<DocumentsModule *>(ws()->module(WorkspaceModules::documents));
    }
    CatalogModule *catalog() const { return dynamic_cast<CatalogModule *>(ws()->module(WorkspaceModules::catalog)); }
    EntitiesModule *entities() const { return dynamic_cast<EntitiesModule *>(ws()->module(WorkspaceModules::entities)); }

    void openModule(int module)
    {
        ws()->select(module);
        // The catalogue's categories are waited for whichever module is opened. On a timeout the
        // macro returns from this helper only, and the calling test goes on unless it checks for
        // the failure.
        QTRY_VERIFY(!state()->loading && !catalog()->filterValues().loadingCategories);
    }
    void search(const QString &text)
    {
        state()->searchTimer()->setInterval(5);
        auto *field = content()->findChild<QLineEdit *>(QStringLiteral("searchField"));
        // Key clicks add to what the field already holds, so the text of an earlier search has to
        // go first.
        field->clear();
        QTest::keyClicks(field, text);
        // Both conditions are needed: while the timer still runs the search has not begun, and
        // loading alone would already read false.
        QTRY_VERIFY(!state()->searchTimer()->isActive() && !state()->loading);
    }
    int storedCount(const QString &sql)
    {
        QSqlQuery query(m_fx->backend.useSampleBackend().database());
        // -1 stands for a query that failed or gave no row, so a test can tell it from a true
        // count of 0.
        return query.exec(sql) && query.next() ? query.value(0).toInt() : -1;
    }
    // Row and column are those of the table's own model, in the order shown on screen.
    QModelIndex cell(int row, int column) const { return content()->table()->model()->index(row, column); }
    void click(const QModelIndex &index)
    {
        QTableView *table = content()->table();
        // A cell scrolled out of sight has its rectangle outside the viewport, and a click at its
        // centre would miss it.
        table->scrollTo(index);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(index).center());
    }
    void clickNew()
    {
        auto *button = content()->findChild<QPushButton *>(QStringLiteral("newRecordButton"));
        QVERIFY(button && button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    DocumentDeleteDialog *deleteDialog() const { return m_fx->window->findChild<DocumentDeleteDialog *>(); }
    void replyEmpty(const QString &action)
    {
        m_fx->backend.on(QStringLiteral("JQ"), action,
                         [](const FakeBackend::Request &) { return OfficeBackendFixture::rowsReply({}); });
    }
    // A new document of the sample back end, stored and listed; its number.
    QString createDocument()
    {
        // Goes to the back end through the client and not through the workspace, so no editor is
        // built and m_built is left as it was.
        QuenzorService service(&m_fx->client, m_fx->backend.url());
        Row fields{{QStringLiteral("Tipo_Documento"), QStringLiteral("FT")}, {QStringLiteral("Serie"), QStringLiteral("A")}};
        const auto created = awaitTask(service.execute(m_fx->sampleSession, QStringLiteral("Document.Create"), QString(), 0, fields));
        // The order matters: the value is looked into only once the call is known to have
        // succeeded. A failed call and an empty reply both give an empty number.
        if (!created.ok() || created.value->isEmpty()) {
            return QString();
        }
        return created.value->constFirst().value(QStringLiteral("Documento"));
    }
    int listRowOf(const QString &number) const
    {
        const ModuleRowModel *model = content()->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            if (model->recordAt(r).value(QStringLiteral("Documento")) == number) {
                // The record is searched for in the source model, but the row handed back is the
                // sorted one. A record the sort model leaves out maps to an invalid index, whose
                // row is -1, the same answer as for one not found.
                return content()->sortModel()->mapFromSource(model->index(r, 0)).row();
            }
        }
        return -1;
    }

    void setUpEditors()
    {
        DeviceLocale::setForTesting(QStringLiteral("pt-PT"));
        // Has to be copied before the first plugRecordEditor() call, or the teardown would put the
        // stubs back.
        m_savedExtensions = workspaceExtensions();
        m_built = std::make_shared<QList<Built>>();
        const std::shared_ptr<QList<Built>> built = m_built;
        auto stub = [built](EditorKind kind) {
            return [built, kind](Row row, bool isNew, WorkspaceEditorCallbacks callbacks) -> QWidget * {
                auto *widget = new QWidget;
                widget->setObjectName(QStringLiteral("stubEditor"));
                // The widget has no parent and the record keeps only a weak pointer to it, so
                // deleting it is up to whoever receives it.
                built->append(Built{kind, row, isNew, std::move(callbacks), widget});
                return widget;
            };
        };
        m_fx = std::make_unique<WorkspaceFixture>();
        plugRecordEditor(QStringLiteral("Document"), stub(EditorKind::document));
        plugRecordEditor(QStringLiteral("Entity"), stub(EditorKind::entity));
        plugRecordEditor(QStringLiteral("Catalog"), stub(EditorKind::catalog));
        plugRecordEditor(QStringLiteral("Category"), stub(EditorKind::category));
        // Opened after the four stubs are plugged in, so the workspace finds them from its first
        // use.
        m_fx->openSample(QStringLiteral("x"));
        QTRY_VERIFY(ws() && !state()->loading);
    }

    void tearDownEditors()
    {
        // The workspace goes first, while the extensions it was opened with are still in place;
        // only then are the saved ones restored.
        m_fx.reset();
        workspaceExtensions() = m_savedExtensions;
        PosLocaleController::followDevice();
        DeviceLocale::setForTesting(QString());
    }
};
