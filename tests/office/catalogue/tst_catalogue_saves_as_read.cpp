// The article and category editors on the sample back end, through their own GUARDAR: a change
// carries the stamp its record was read with, so another clerk's change or removal is refused in
// words (the stored record said beside what was typed), never laid over or made again; a save
// kept without an answer is sent again under its own id before the next one, which then goes
// over the record as that answer left it; a reopened record shows what is stored.
#include "core/client/quenzor_action_id.h"
#include "core/client/quenzor_service.h"
#include "core/client/write_outbox.h"
#include "office/catalogue/catalog_form_dialog.h"
#include "office/catalogue/catalogue_save.h"
#include "office/catalogue/category_form_dialog.h"
#include "office/shell/office_module.h"
#include "office/shell/workspace_editor_host.h"
#include "office/shell/workspace_list_content.h"
#include "office/shell/workspace_modules.h"
#include "office/shell/workspace_screen.h"
#include "office/shell/workspace_screen_state.h"
#include "office_registration.h"
#include "platform/ui/unsaved_edits_guard.h"

#include "await_task.h"
#include "fake_backend.h"
#include "office_backend_fixture.h"
#include "workspace_fixture.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace {

struct SavedRecordKind
{
    int module = 0;
    QString editor;     // "Catalog" or "Category"
    QString action;     // its save
    QString code;       // the record opened
    QString table;      // where the sample back end keeps it
    QString codeColumn; // its code there
    QString codeField;  // its code in a row
};

SavedRecordKind savedArticle()
{
    return {WorkspaceModules::catalog, QStringLiteral("Catalog"), QStringLiteral("Catalog.Save"), QStringLiteral("CAF001"),
            QStringLiteral("articles"), QStringLiteral("reference"), QStringLiteral("Referencia")};
}

SavedRecordKind savedCategory()
{
    return {WorkspaceModules::categories, QStringLiteral("Category"), QStringLiteral("Category.Save"), QStringLiteral("CAF"),
            QStringLiteral("categories"), QStringLiteral("code"), QStringLiteral("Categoria")};
}

Row savedSentFields(const FakeBackend::Request &request)
{
    Row out;
    for (const auto &[key, value] : OfficeBackendFixture::requestFields(request)) {
        if (key != u"Action" && key != u"Version" && key != u"Page") {
            out.insert(key, value);
        }
    }
    return out;
}

} // namespace

class TestCatalogueSavesAsRead : public QObject
{
    Q_OBJECT

    std::unique_ptr<WorkspaceFixture> m_fx;

    WorkspaceScreen *ws() const { return m_fx->workspace(); }
    QString scalar(const QString &sql) const
    {
        QSqlQuery query(m_fx->backend.useSampleBackend().database());
        return query.exec(sql) && query.next() ? query.value(0).toString() : QStringLiteral("<none>");
    }
    QString stored(const SavedRecordKind &kind, const QString &column) const
    {
        return scalar(QStringLiteral("SELECT %1 FROM %2 WHERE company = 'x' AND %3 = '%4'")
                          .arg(column, kind.table, kind.codeColumn, kind.code));
    }
    QList<FakeBackend::Request> saves(const SavedRecordKind &kind) const { return m_fx->backend.requestsFor(kind.action); }

    // The record opened as a tap on its list row opens it, in its own editor.
    QWidget *open(const SavedRecordKind &kind)
    {
        ws()->select(kind.module);
        [&] { QTRY_VERIFY(!ws()->state()->loading); }();
        ws()->module(kind.module)->activate(Row{{kind.codeField, kind.code}});
        QWidget *editor = nullptr;
        const auto shown = [&] {
            editor = kind.editor == u"Catalog" ? static_cast<QWidget *>(ws()->findChild<CatalogFormDialog *>())
                                               : static_cast<QWidget *>(ws()->findChild<CategoryFormDialog *>());
            return editor != nullptr;
        };
        return QTest::qWaitFor(shown, 10000) ? editor : nullptr;
    }
    // Types `description` over the editor's description and presses GUARDAR; ends when the
    // save has ended (the editor closed, or its sentence shown).
    QString typeAndSave(const SavedRecordKind &kind, QWidget *editor, const QString &description)
    {
        const bool article = kind.editor == u"Catalog";
        auto *field = editor->findChild<QLineEdit *>(article ? QStringLiteral("field_Descricao") : QStringLiteral("categoryDescription"));
        if (!field) {
            return QStringLiteral("<no description field>");
        }
        field->selectAll();
        QTest::keyClicks(field, description);
        QPointer<QWidget> alive(editor);
        auto *button = editor->findChild<QPushButton *>(article ? QStringLiteral("catalogSaveButton") : QStringLiteral("categorySaveButton"));
        QSignalSpy ended(editor, SIGNAL(saveEnded()));
        QTest::mouseClick(button, Qt::LeftButton);
        if (!ended.wait(10000) && alive) {
            return QStringLiteral("<no end>");
        }
        if (!alive) {
            return QString();
        }
        auto *failure = editor->findChild<QLabel *>(article ? QStringLiteral("catalogSaveFailure") : QStringLiteral("categorySaveFailure"));
        return failure && !failure->isHidden() ? failure->text() : QString();
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init()
    {
        const QString path = WriteOutbox::filePath();
        WriteOutbox::closeForTesting();
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            QFile::remove(path + suffix);
        }
        WriteOutbox::useFileForTesting(path);
        m_fx = std::make_unique<WorkspaceFixture>();
        registerOfficeModules();
        m_fx->openSample(QStringLiteral("x"));
        QTRY_VERIFY(ws() && !ws()->state()->loading);
    }
    void cleanup() { m_fx.reset(); }

    // Another clerk changed or removed the record while this clerk's editor showed it: GUARDAR
    // is refused in words, nothing is laid over or made again, and what was typed stays in the
    // editor with the stored values beside it. Unchanged since, it saves.
    void guardarCarriesTheStampItWasReadWith_data()
    {
        QTest::addColumn<bool>("category");
        QTest::addColumn<QString>("since"); // "nothing", "changed", "removed"
        QTest::addColumn<QString>("said");  // the start of the sentence; empty when saved
        for (const bool category : {false, true}) {
            const QByteArray name = category ? "category" : "article";
            QTest::newRow(name + ", unchanged since") << category << "nothing" << QString();
            QTest::newRow(name + ", changed by another clerk")
                << category << "changed"
                << QStringLiteral("O registo foi alterado entretanto por outro utilizador: abra-o de novo. No servidor "
                                  "está: ");
            QTest::newRow(name + ", removed by another clerk")
                << category << "removed"
                << (category ? QStringLiteral("A categoria CAF não existe.") : QStringLiteral("O artigo CAF001 não existe."));
        }
    }
    void guardarCarriesTheStampItWasReadWith()
    {
        QFETCH(bool, category);
        QFETCH(QString, since);
        QFETCH(QString, said);
        const SavedRecordKind kind = category ? savedCategory() : savedArticle();
        QWidget *editor = open(kind);
        QVERIFY(editor);
        const QString readStamp = ws()->state()->openOf(kind.editor)->row.value(QStringLiteral("Data_Alteracao"));
        QVERIFY(!readStamp.isEmpty());
        if (since == u"changed") {
            // Another program of the same company saves the record first.
            QuenzorService other(&m_fx->client, m_fx->backend.url());
            const Row theirs = category ? Row{{QStringLiteral("Categoria"), QStringLiteral("CAF")},
                                              {QStringLiteral("Descricao"), QStringLiteral("Outro clerk")},
                                              {QStringLiteral("Activo"), QStringLiteral("1")}}
                                        : Row{{QStringLiteral("Referencia"), QStringLiteral("CAF001")},
                                              {QStringLiteral("Descricao"), QStringLiteral("Outro clerk")},
                                              {QStringLiteral("Categoria"), QStringLiteral("CAF")},
                                              {QStringLiteral("Preco_Venda"), QStringLiteral("0.80")}};
            QVERIFY(awaitTask(other.execute(m_fx->sampleSession, kind.action, kind.code, 0, theirs)).ok());
        } else if (since == u"removed") {
            scalar(QStringLiteral("DELETE FROM %1 WHERE company = 'x' AND %2 = '%3'").arg(kind.table, kind.codeColumn, kind.code));
        }
        const QString sentence = typeAndSave(kind, editor, QStringLiteral("Escrito agora"));
        const QList<FakeBackend::Request> sent = saves(kind);
        QCOMPARE(sent.size(), since == u"changed" ? 2 : 1); // the other clerk's, then this one's
        QCOMPARE(sent.constLast().field(QStringLiteral("Query")), kind.code);
        QCOMPARE(savedSentFields(sent.constLast()).value(QStringLiteral("Data_Alteracao")), readStamp);
        if (said.isEmpty()) {
            QCOMPARE(sentence, QString());
            QCOMPARE(stored(kind, QStringLiteral("description")), QStringLiteral("Escrito agora"));
            return;
        }
        QVERIFY2(sentence.startsWith(said), qPrintable(sentence));
        if (since == u"changed") {
            QVERIFY2(sentence.contains(QStringLiteral("Descrição \"Outro clerk\"")), qPrintable(sentence));
        }
        QCOMPARE(stored(kind, QStringLiteral("COUNT(*)")), since == u"removed" ? QStringLiteral("0") : QStringLiteral("1"));
        if (since == u"changed") {
            QCOMPARE(stored(kind, QStringLiteral("description")), QStringLiteral("Outro clerk"));
        }
        // Settled by its answer; what was typed is still there, and leaving asks before it is lost.
        auto *field = editor->findChild<QLineEdit *>(category ? QStringLiteral("categoryDescription") : QStringLiteral("field_Descricao"));
        QCOMPARE(field->text(), QStringLiteral("Escrito agora"));
        QVERIFY(ws()->editorHost()->outbox().all().isEmpty());
        QVERIFY(editor->findChild<UnsavedEditsGuard *>()->hasEdits());
    }

    // What a refused change says of the stored record: each field read back that differs from
    // what was typed, a number as the editor's fields write it.
    void theStoredRecordIsSaidBesideWhatWasTyped_data()
    {
        QTest::addColumn<QString>("typedPrice");
        QTest::addColumn<QString>("storedPrice");
        QTest::addColumn<QString>("said");
        QTest::newRow("the same price in the back end's form") << "12,00" << "12.00" << QString();
        QTest::newRow("another price") << "12,50" << "12.00"
                                       << QStringLiteral("No servidor está: Preço Venda \"12,00\". O que escreveu continua "
                                                         "aqui: GUARDAR de novo grava-o por cima.");
        QTest::newRow("not a number") << "12,50" << "sob consulta"
                                      << QStringLiteral("No servidor está: Preço Venda \"sob consulta\". O que escreveu "
                                                        "continua aqui: GUARDAR de novo grava-o por cima.");
    }
    void theStoredRecordIsSaidBesideWhatWasTyped()
    {
        QFETCH(QString, typedPrice);
        QFETCH(QString, storedPrice);
        QFETCH(QString, said);
        const QList<std::pair<QString, QString>> fields{{QStringLiteral("Preco_Venda"), QStringLiteral("Preço Venda")},
                                                        {QStringLiteral("EAN"), QStringLiteral("EAN")}};
        // EAN is not read back: nothing is said of it.
        const Row typed{{QStringLiteral("Preco_Venda"), typedPrice}, {QStringLiteral("EAN"), QStringLiteral("560")}};
        const Row stored{{QStringLiteral("Preco_Venda"), storedPrice}};
        QCOMPARE(CatalogueSaveText::storedBeside(typed, stored, fields), said);
    }

    // A GUARDAR whose reply was lost is kept; the next GUARDAR sends it again as first sent under
    // its own id and then the new change, with the stamp the first one's answer names: the clerk's
    // own applied change is never taken for another's. Leaving after the kept save asks nothing.
    void aKeptSaveGoesFirstUnderItsOwnId_data()
    {
        QTest::addColumn<bool>("category");
        QTest::newRow("article") << false;
        QTest::newRow("category") << true;
    }
    void aKeptSaveGoesFirstUnderItsOwnId()
    {
        QFETCH(bool, category);
        const SavedRecordKind kind = category ? savedCategory() : savedArticle();
        QWidget *editor = open(kind);
        QVERIFY(editor);
        m_fx->backend.faultNext(kind.action, FakeBackend::Fault::replyLost);
        QVERIFY(!typeAndSave(kind, editor, QStringLiteral("Primeira")).isEmpty());
        QCOMPARE(stored(kind, QStringLiteral("description")), QStringLiteral("Primeira")); // applied, its reply lost
        // Kept: leaving would lose nothing, so it is not asked.
        auto *guard = editor->findChild<UnsavedEditsGuard *>();
        QVERIFY(guard);
        QVERIFY(!guard->hasEdits());

        QCOMPARE(typeAndSave(kind, editor, QStringLiteral("Segunda")), QString());
        const QList<FakeBackend::Request> sent = saves(kind);
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent.at(1).comId, sent.at(0).comId);
        QCOMPARE(sent.at(1).fingerprint, sent.at(0).fingerprint);
        QVERIFY(sent.at(2).comId != sent.at(0).comId);
        const QString firstStamp = savedSentFields(sent.at(0)).value(QStringLiteral("Data_Alteracao"));
        const QString secondStamp = savedSentFields(sent.at(2)).value(QStringLiteral("Data_Alteracao"));
        QVERIFY(!secondStamp.isEmpty());
        QVERIFY(secondStamp != firstStamp);
        QCOMPARE(stored(kind, QStringLiteral("description")), QStringLiteral("Segunda"));
    }

    // While the kept save still has no answer, the next GUARDAR is not sent: it says it waits,
    // and what was typed stays; the kept one stays kept.
    void aLaterSaveWaitsWhileTheKeptOneHasNoAnswer()
    {
        const SavedRecordKind kind = savedArticle();
        QWidget *editor = open(kind);
        QVERIFY(editor);
        m_fx->backend.faultNext(kind.action, FakeBackend::Fault::replyLost);
        QVERIFY(!typeAndSave(kind, editor, QStringLiteral("Primeira")).isEmpty());
        m_fx->backend.faultNext(kind.action, FakeBackend::Fault::replyLost);
        QCOMPARE(typeAndSave(kind, editor, QStringLiteral("Segunda")), CatalogueSaveText::waits());
        const QList<FakeBackend::Request> sent = saves(kind);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(1).comId, sent.at(0).comId);
        QCOMPARE(stored(kind, QStringLiteral("description")), QStringLiteral("Primeira"));
        QCOMPARE(ws()->editorHost()->outbox().all().size(), 1);
        auto *guard = editor->findChild<UnsavedEditsGuard *>();
        QVERIFY(guard->hasEdits());
    }

    // A kept change of a record that never reached the back end is offered when the record
    // opens; "Enviar de novo" sends it and the record opens again as now stored.
    void enviarDeNovoReopensOnTheStoredRecord_data()
    {
        QTest::addColumn<bool>("category");
        QTest::newRow("article") << false;
        QTest::newRow("category") << true;
    }
    void enviarDeNovoReopensOnTheStoredRecord()
    {
        QFETCH(bool, category);
        const SavedRecordKind kind = category ? savedCategory() : savedArticle();
        // Kept as sent before a restart, never arrived.
        const QString stamp = stored(kind, QStringLiteral("changed_at"));
        Row fields = category ? Row{{QStringLiteral("Categoria"), QStringLiteral("CAF")},
                                    {QStringLiteral("Descricao"), QStringLiteral("Enviada de novo")},
                                    {QStringLiteral("Activo"), QStringLiteral("1")}}
                              : Row{{QStringLiteral("Referencia"), QStringLiteral("CAF001")},
                                    {QStringLiteral("Descricao"), QStringLiteral("Enviada de novo")},
                                    {QStringLiteral("Categoria"), QStringLiteral("CAF")},
                                    {QStringLiteral("Preco_Venda"), QStringLiteral("0.80")}};
        fields.insert(QStringLiteral("Data_Alteracao"), stamp);
        const WriteOutbox outbox = ws()->editorHost()->outbox();
        QCOMPARE(outbox.keep(OutboxWrite{kind.editor + QLatin1Char('/') + kind.code, kind.action, QuenzorActionId::make(),
                                         OutboxWrite::officeRequest(kind.code, fields), stamp, 0}),
                 WriteOutbox::Kept::kept);
        open(kind);
        QPushButton *resend = nullptr;
        QTRY_VERIFY((resend = ws()->findChild<QPushButton *>(QStringLiteral("keptChangeResend"))));
        QTest::mouseClick(resend, Qt::LeftButton);
        QTRY_COMPARE(stored(kind, QStringLiteral("description")), QStringLiteral("Enviada de novo"));
        QTRY_VERIFY(outbox.all().isEmpty());
        QTRY_COMPARE(ws()->state()->openOf(kind.editor) ? ws()->state()->openOf(kind.editor)->row.value(QStringLiteral("Descricao"))
                                                        : QString(),
                     QStringLiteral("Enviada de novo"));
        QCOMPARE(ws()->state()->openOf(kind.editor)->row.value(QStringLiteral("Data_Alteracao")),
                 stored(kind, QStringLiteral("changed_at")));
    }

    // A new article saved with its reply lost, then corrected: the correction goes after the
    // create's answer as a change of the article it made, never as a second create.
    void aCorrectionAfterAKeptCreateChangesWhatItMade()
    {
        ws()->select(WorkspaceModules::catalog);
        QTRY_VERIFY(!ws()->state()->loading);
        m_fx->backend.faultNext(QStringLiteral("Catalog.Save"), FakeBackend::Fault::replyLost);
        Row item{{QStringLiteral("Referencia"), QStringLiteral("CHA009")}, {QStringLiteral("Descricao"), QStringLiteral("Chá verde")},
                 {QStringLiteral("Categoria"), QStringLiteral("CAF")},    {QStringLiteral("Preco_Venda"), QStringLiteral("1.10")},
                 {QStringLiteral("Activo"), QStringLiteral("1")}};
        OfficeModule *catalog = ws()->module(WorkspaceModules::catalog);
        QVERIFY(!awaitTask(catalog->save(item, true)).ok());
        item.insert(QStringLiteral("Descricao"), QStringLiteral("Chá verde biológico"));
        const auto corrected = awaitTask(catalog->save(item, true));
        QVERIFY2(corrected.ok(), corrected.what().c_str());
        const QList<FakeBackend::Request> sent = m_fx->backend.requestsFor(QStringLiteral("Catalog.Save"));
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent.at(0).field(QStringLiteral("Query")), QString());
        QCOMPARE(sent.at(1).comId, sent.at(0).comId);
        QCOMPARE(sent.at(2).field(QStringLiteral("Query")), QStringLiteral("CHA009"));
        QVERIFY(!savedSentFields(sent.at(2)).value(QStringLiteral("Data_Alteracao")).isEmpty());
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) || description FROM articles WHERE company = 'x' AND reference = 'CHA009'")),
                 QStringLiteral("1Chá verde biológico"));
    }
};

QTEST_MAIN(TestCatalogueSavesAsRead)
#include "tst_catalogue_saves_as_read.moc"
