// Every office write goes once: a write whose reply was lost after the back end applied it is
// sent again under the same request id when the user tries again, and the back end answers the
// repeat with its first reply instead of making a second record.
#include "core/client/office_pending_writes.h"
#include "core/client/quenzor_service.h"
#include "core/errors/quenzor_exception.h"
#include "office/shell/company_workspace.h"
#include "office/shell/office_module.h"
#include "office/shell/workspace_editor_host.h"
#include "office/shell/workspace_extensions.h"
#include "office/shell/workspace_modules.h"
#include "office_registration.h"
#include "office/shell/workspace_screen.h"
#include "office/shell/workspace_screen_state.h"
#include "platform/seams.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/task_runner.h"

#include "await_task.h"
#include "fake_backend.h"
#include "fake_plugins.h"
#include "office_backend_fixture.h"
#include "workspace_fixture.h"

#include <QDate>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTest>

#include <array>
#include <chrono>
#include <memory>
#include <stdexcept>

namespace {
using RetryEditorKind = OfficeRecordRows::EditorKind;

// What the sample back end made of each request of one action, lost replies included.
struct RetryAnswers
{
    QList<QByteArray> bodies;
};

// The last editor the host built: whether new, and its callbacks.
struct RetryEditor
{
    bool isNew = false;
    Row row;
    WorkspaceEditorCallbacks callbacks;
};

// Marks `done` once `task` has ended: 1 on success, 2 on failure.
QCoro::Task<void> trackRetry(QCoro::Task<Row> task, std::shared_ptr<int> done)
{
    try {
        co_await std::move(task);
        *done = 1;
    } catch (...) {
        *done = 2;
    }
}
} // namespace

class TestOfficeWriteRetries : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WorkspaceFixture> m_fx;
    WorkspaceExtensions m_savedExtensions;
    std::shared_ptr<RetryEditor> m_editor;

    WorkspaceScreen *ws() const { return m_fx->workspace(); }
    WorkspaceEditorHost *host() const { return ws()->editorHost(); }
    // The module whose editor saves records of its kind.
    OfficeModule *office(int index) const { return ws()->module(index); }

    QString scalar(const QString &sql) const
    {
        QSqlQuery query(m_fx->backend.useSampleBackend().database());
        return query.exec(sql) && query.next() ? query.value(0).toString() : QStringLiteral("<none>");
    }
    // A document of the sample back end made outside the editors, with one line.
    QString documentWithALine()
    {
        QuenzorService service(&m_fx->client, m_fx->backend.url());
        const Row header{{QStringLiteral("Tipo_Documento"), QStringLiteral("FT")},
                         {QStringLiteral("Serie"), QStringLiteral("A")},
                         {QStringLiteral("Entidade"), customer()}};
        const auto created =
            awaitTask(service.execute(m_fx->sampleSession, QStringLiteral("Document.Create"), QString(), 0, header));
        if (!created.ok() || created.value->isEmpty()) {
            return QString();
        }
        const QString number = created.value->constFirst().value(QStringLiteral("Documento"));
        const auto line = awaitTask(service.execute(m_fx->sampleSession, QStringLiteral("Document.Line.Create"), number, 0,
                                                    lineFields(number, QStringLiteral("3"))));
        return line.ok() ? number : QString();
    }
    QString customer() const
    {
        return scalar(QStringLiteral("SELECT code FROM entities WHERE company = 'x' AND code LIKE 'C%' ORDER BY code LIMIT 1"));
    }
    static Row lineFields(const QString &document, const QString &quantity)
    {
        return Row{{QStringLiteral("Documento"), document},
                   {QStringLiteral("Referencia"), QStringLiteral("CAF001")},
                   {QStringLiteral("Quantidade"), quantity},
                   {QStringLiteral("Preco"), QStringLiteral("0.80")},
                   {QStringLiteral("IVA"), QStringLiteral("INT")}};
    }

    // The user's write of `kind`, through the path its editor takes.
    // `edited`: as the clerk changed it after the first try (a field added or corrected).
    QCoro::Task<void> write(QString kind, QString document, bool edited = false)
    {
        WorkspaceEditorHost *editors = host();
        if (kind == u"customer" || kind == u"supplier") {
            const bool supplier = kind == u"supplier";
            Row fields{{QStringLiteral("Tipo_Entidade"), supplier ? QStringLiteral("F") : QStringLiteral("C")},
                       {QStringLiteral("Nome"), supplier ? QStringLiteral("Fornecedora Lda") : QStringLiteral("Rita Lopes")},
                       {QStringLiteral("Contribuinte"), supplier ? QStringLiteral("501234560") : QStringLiteral("256789010")}};
            if (edited) {
                fields.insert(QStringLiteral("Email"), QStringLiteral("contas@exemplo.pt"));
            }
            co_await office(WorkspaceModules::entities)->save(std::move(fields), true);
        } else if (kind == u"document") {
            Row header{{QStringLiteral("Tipo_Documento"), QStringLiteral("FT")},
                       {QStringLiteral("Serie"), QStringLiteral("A")},
                       {QStringLiteral("Entidade"), customer()}};
            if (edited) {
                header.insert(QStringLiteral("Observacoes"), QStringLiteral("Entregar de manhã"));
            }
            co_await office(WorkspaceModules::documents)->save(std::move(header), true);
        } else if (kind == u"line") {
            co_await editors->execute(RetryEditorKind::document, QStringLiteral("Document.Line.Create"), document,
                                      lineFields(document, edited ? QStringLiteral("5") : QStringLiteral("2")));
        } else if (kind == u"catalogue item") {
            const QString description = edited ? QStringLiteral("Chá verde biológico") : QStringLiteral("Chá verde");
            Row item{{QStringLiteral("Referencia"), QStringLiteral("CHA009")}, {QStringLiteral("Descricao"), description},
                     {QStringLiteral("Categoria"), QStringLiteral("CAF")},    {QStringLiteral("Preco_Venda"), QStringLiteral("1.10")},
                     {QStringLiteral("Activo"), QStringLiteral("1")},         {QStringLiteral("Servico"), QStringLiteral("1")}};
            co_await office(WorkspaceModules::catalog)->save(std::move(item), true);
        } else if (kind == u"category") {
            const QString description = edited ? QStringLiteral("Chás e infusões") : QStringLiteral("Chás");
            Row category{{QStringLiteral("Categoria"), QStringLiteral("CHA")}, {QStringLiteral("Descricao"), description},
                         {QStringLiteral("Ordem"), QStringLiteral("12")},      {QStringLiteral("Activo"), QStringLiteral("1")},
                         {QStringLiteral("POS"), QStringLiteral("1")}};
            co_await office(WorkspaceModules::categories)->save(std::move(category), true);
        } else if (kind == u"payment") {
            Row payment{{QStringLiteral("Pagamento_Data"), QDate::currentDate().toString(Qt::ISODate)},
                        {QStringLiteral("Pagamento_Forma"), QStringLiteral("NU")},
                        {QStringLiteral("Pagamento_Valor"), QStringLiteral("1.00")}};
            co_await editors->execute(RetryEditorKind::document, QStringLiteral("Document.Payment.Save"), document,
                                      std::move(payment));
        } else if (kind == u"file") {
            const QByteArray bytes("Orçamento aceite por telefone.");
            Row file{{QStringLiteral("Documento"), document},
                     {QStringLiteral("Ficheiro_Nome"), QStringLiteral("nota.txt")},
                     {QStringLiteral("Ficheiro_Tipo"), QStringLiteral("text/plain")},
                     {QStringLiteral("Ficheiro_Descricao"), QStringLiteral("Nota")},
                     {QStringLiteral("Ficheiro_Tamanho"), QString::number(bytes.size())},
                     {QStringLiteral("Ficheiro_Conteudo"), QString::fromLatin1(bytes.toBase64())}};
            co_await editors->execute(RetryEditorKind::document, QStringLiteral("Document.File.Save"), document,
                                      std::move(file));
        } else {
            throw std::invalid_argument("unknown write kind");
        }
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    void init()
    {
        DeviceLocale::setForTesting(QStringLiteral("pt-PT"));
        m_savedExtensions = workspaceExtensions();
        // The host alone writes here: the editors are blank pages that keep what they were given.
        m_editor = std::make_shared<RetryEditor>();
        auto blank = [editor = m_editor](Row row, bool isNew, WorkspaceEditorCallbacks callbacks) -> QWidget * {
            *editor = RetryEditor{isNew, std::move(row), std::move(callbacks)};
            return new QWidget;
        };
        WorkspaceExtensions &extensions = workspaceExtensions();
        extensions.documentEditor = blank;
        extensions.entityEditor = blank;
        extensions.catalogEditor = blank;
        extensions.categoryEditor = blank;
        m_fx = std::make_unique<WorkspaceFixture>();
        m_fx->openSample(QStringLiteral("x"));
        QTRY_VERIFY(ws() && !ws()->state()->loading);
    }

    void cleanup()
    {
        m_fx.reset();
        workspaceExtensions() = m_savedExtensions;
        DeviceLocale::setForTesting(QString());
    }

    void aLostReplyRetriedMakesOneRecord_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("records"); // %1: the document the write is about
        QTest::newRow("customer") << QStringLiteral("customer") << QStringLiteral("Entity.Create")
                                  << QStringLiteral("SELECT COUNT(*) FROM entities WHERE company = 'x' AND name = 'Rita Lopes'");
        QTest::newRow("supplier") << QStringLiteral("supplier") << QStringLiteral("Entity.Create")
                                  << QStringLiteral("SELECT COUNT(*) FROM entities WHERE company = 'x' AND name = 'Fornecedora Lda'");
        QTest::newRow("document") << QStringLiteral("document") << QStringLiteral("Document.Create")
                                  << QStringLiteral("SELECT COUNT(*) FROM office_documents WHERE company = 'x'");
        QTest::newRow("line") << QStringLiteral("line") << QStringLiteral("Document.Line.Create")
                              << QStringLiteral("SELECT COUNT(*) FROM office_document_lines WHERE document = %1");
        QTest::newRow("catalogue item") << QStringLiteral("catalogue item") << QStringLiteral("Catalog.Save")
                                        << QStringLiteral("SELECT COUNT(*) FROM articles WHERE company = 'x' AND reference = 'CHA009'");
        QTest::newRow("category") << QStringLiteral("category") << QStringLiteral("Category.Save")
                                  << QStringLiteral("SELECT COUNT(*) FROM categories WHERE company = 'x' AND code = 'CHA'");
        QTest::newRow("payment") << QStringLiteral("payment") << QStringLiteral("Document.Payment.Save")
                                 << QStringLiteral("SELECT COUNT(*) FROM office_document_payments WHERE document = %1");
        QTest::newRow("file") << QStringLiteral("file") << QStringLiteral("Document.File.Save")
                              << QStringLiteral("SELECT COUNT(*) FROM office_document_files WHERE document = %1");
    }
    void aLostReplyRetriedMakesOneRecord()
    {
        QFETCH(QString, kind);
        QFETCH(QString, action);
        QFETCH(QString, records);
        const QString document = documentWithALine();
        QVERIFY(!document.isEmpty());
        const QString count = records.contains(u"%1") ? records.arg(document) : records;
        const QString before = scalar(count);
        m_fx->backend.clearRequests();

        auto answers = std::make_shared<RetryAnswers>();
        SampleBackend *sample = &m_fx->backend.useSampleBackend();
        // The write's first reply is lost once it took effect (a create may read its list first).
        m_fx->backend.on(QStringLiteral("JQ"), action, [answers, sample](const FakeBackend::Request &request) {
            FakeBackend::Reply reply = sample->handle(request);
            answers->bodies.append(reply.body);
            reply.drop = answers->bodies.size() == 1;
            return reply;
        });
        const auto lost = awaitTask(write(kind, document));
        QVERIFY(!lost.ok());
        QCOMPARE(answers->bodies.size(), 1);
        QCOMPARE(scalar(count).toInt(), before.toInt() + 1); // applied though its reply was lost

        const auto retried = awaitTask(write(kind, document));
        QVERIFY2(retried.ok(), retried.what().c_str());
        QCOMPARE(scalar(count).toInt(), before.toInt() + 1);
        const QList<FakeBackend::Request> sent = m_fx->backend.requestsFor(action);
        QCOMPARE(sent.size(), 2);
        const QString firstId = OfficeBackendFixture::comId(sent.at(0));
        QVERIFY(!firstId.isEmpty());
        QCOMPARE(OfficeBackendFixture::comId(sent.at(1)), firstId);
        QCOMPARE(answers->bodies.size(), 2);
        QCOMPARE(answers->bodies.at(1), answers->bodies.at(0));

        // Answered, the action is over: the same values again are a new write with a new id; a
        // create keyed by the code it now holds is refused before it goes.
        const auto again = awaitTask(write(kind, document));
        const QList<FakeBackend::Request> later = m_fx->backend.requestsFor(action);
        if (kind == u"catalogue item" || kind == u"category") {
            QVERIFY(!again.ok());
            const std::optional<QuenzorException> refused = again.errorAs<QuenzorException>();
            QVERIFY(refused && refused->rawMessage.startsWith(QStringLiteral("Já existe")));
            QCOMPARE(later.size(), 2);
            return;
        }
        QCOMPARE(later.size(), 3);
        QVERIFY(OfficeBackendFixture::comId(later.at(2)) != firstId);
    }

    // After the lost reply the clerk changes a field and saves again: the retry goes under the
    // first try's id (the back end answers with what it made), the edit follows as a change of
    // that record, and one record holds it.
    void anEditedRetryAfterALostReplyMakesOneRecordHoldingTheEdit_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("records"); // %1: the document the write is about
        QTest::addColumn<QString>("holding");
        QTest::newRow("customer") << QStringLiteral("customer") << QStringLiteral("Entity.Create")
                                  << QStringLiteral("SELECT COUNT(*) FROM entities WHERE company = 'x' AND name = 'Rita Lopes'")
                                  << QStringLiteral("SELECT COUNT(*) FROM entities WHERE company = 'x' AND name = 'Rita Lopes' "
                                                    "AND email = 'contas@exemplo.pt'");
        QTest::newRow("supplier") << QStringLiteral("supplier") << QStringLiteral("Entity.Create")
                                  << QStringLiteral("SELECT COUNT(*) FROM entities WHERE company = 'x' AND name = 'Fornecedora Lda'")
                                  << QStringLiteral("SELECT COUNT(*) FROM entities WHERE company = 'x' "
                                                    "AND name = 'Fornecedora Lda' AND email = 'contas@exemplo.pt'");
        QTest::newRow("document") << QStringLiteral("document") << QStringLiteral("Document.Create")
                                  << QStringLiteral("SELECT COUNT(*) FROM office_documents WHERE company = 'x'")
                                  << QStringLiteral("SELECT COUNT(*) FROM office_documents WHERE company = 'x' "
                                                    "AND record LIKE '%Entregar de manh%'");
        QTest::newRow("line") << QStringLiteral("line") << QStringLiteral("Document.Line.Create")
                              << QStringLiteral("SELECT COUNT(*) FROM office_document_lines WHERE document = %1")
                              << QStringLiteral("SELECT COUNT(*) FROM office_document_lines WHERE document = %1 "
                                                "AND CAST(quantity AS REAL) = 5");
        QTest::newRow("catalogue item") << QStringLiteral("catalogue item") << QStringLiteral("Catalog.Save")
                                        << QStringLiteral("SELECT COUNT(*) FROM articles WHERE company = 'x' AND reference = 'CHA009'")
                                        << QStringLiteral("SELECT COUNT(*) FROM articles WHERE company = 'x' "
                                                          "AND reference = 'CHA009' AND description = 'Chá verde biológico'");
        QTest::newRow("category") << QStringLiteral("category") << QStringLiteral("Category.Save")
                                  << QStringLiteral("SELECT COUNT(*) FROM categories WHERE company = 'x' AND code = 'CHA'")
                                  << QStringLiteral("SELECT COUNT(*) FROM categories WHERE company = 'x' AND code = 'CHA' "
                                                    "AND description = 'Chás e infusões'");
    }
    void anEditedRetryAfterALostReplyMakesOneRecordHoldingTheEdit()
    {
        QFETCH(QString, kind);
        QFETCH(QString, action);
        QFETCH(QString, records);
        QFETCH(QString, holding);
        const QString document = documentWithALine();
        QVERIFY(!document.isEmpty());
        const QString count = records.contains(u"%1") ? records.arg(document) : records;
        const QString held = holding.contains(u"%1") ? holding.arg(document) : holding;
        const int before = scalar(count).toInt();
        m_fx->backend.clearRequests();

        m_fx->backend.faultNext(action, FakeBackend::Fault::replyLost);
        QVERIFY(!awaitTask(write(kind, document)).ok());
        QCOMPARE(scalar(count).toInt(), before + 1); // applied though its reply was lost
        QCOMPARE(scalar(held).toInt(), 0);

        const auto retried = awaitTask(write(kind, document, true));
        QVERIFY2(retried.ok(), retried.what().c_str());
        qInfo("%s: %d record(s) before, %d after, %d holding the edit", qPrintable(kind), before,
              scalar(count).toInt(), scalar(held).toInt());
        QCOMPARE(scalar(count).toInt(), before + 1);
        QCOMPARE(scalar(held).toInt(), 1);
        const QList<FakeBackend::Request> sent = m_fx->backend.requestsFor(action);
        QVERIFY(sent.size() >= 2);
        const QString firstId = OfficeBackendFixture::comId(sent.at(0));
        QCOMPARE(OfficeBackendFixture::comId(sent.at(1)), firstId);
        // Every write carries an id of the current time in microseconds, a hyphen and a count.
        const QRegularExpression form(QStringLiteral("^[0-9]{13,}-[1-9][0-9]*$"));
        for (const FakeBackend::Request &request : m_fx->backend.requests()) {
            const QString id = OfficeBackendFixture::comId(request);
            QVERIFY2(id.isEmpty() || form.match(id).hasMatch(), qPrintable(id));
        }
    }

    // The create's reply is lost and the clerk closes the editor, or the program starts anew
    // (signed out, the run's memory gone, only the secure store left). The next new record of
    // that kind sends the create again under its id and opens what it made; the edit saved from
    // there changes that record.
    void aLostCreateOutlivesItsEditor_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("restart");
        QTest::addColumn<QString>("records");
        QTest::addColumn<QString>("holding");
        const QString customers = QStringLiteral("SELECT COUNT(*) FROM entities WHERE company = 'x' AND name = 'Rita Lopes'");
        const QString suppliers =
            QStringLiteral("SELECT COUNT(*) FROM entities WHERE company = 'x' AND name = 'Fornecedora Lda'");
        const QString documents = QStringLiteral("SELECT COUNT(*) FROM office_documents WHERE company = 'x'");
        const QString items = QStringLiteral("SELECT COUNT(*) FROM articles WHERE company = 'x' AND reference = 'CHA009'");
        const QString categories = QStringLiteral("SELECT COUNT(*) FROM categories WHERE company = 'x' AND code = 'CHA'");
        const QList<std::pair<const char *, std::pair<QString, QString>>> kinds{
            {"customer", {customers, customers + QStringLiteral(" AND email = 'contas@exemplo.pt'")}},
            {"supplier", {suppliers, suppliers + QStringLiteral(" AND email = 'contas@exemplo.pt'")}},
            {"document", {documents, documents + QStringLiteral(" AND record LIKE '%Entregar de manh%'")}},
            {"catalogue item", {items, items + QStringLiteral(" AND description = 'Chá verde biológico'")}},
            {"category", {categories, categories + QStringLiteral(" AND description = 'Chás e infusões'")}},
        };
        for (const auto &[kind, counts] : kinds) {
            for (const bool restart : {false, true}) {
                QTest::addRow("%s, %s", kind, restart ? "restart" : "editor closed")
                    << QString::fromLatin1(kind) << restart << counts.first << counts.second;
            }
        }
    }
    void aLostCreateOutlivesItsEditor()
    {
        QFETCH(QString, kind);
        QFETCH(bool, restart);
        QFETCH(QString, records);
        QFETCH(QString, holding);
        FakePlugins plugins;
        plugins.install();
        struct Kind
        {
            int module;
            RetryEditorKind editor;
            QString action;
            QString field;
            QString edit;
        };
        const QString email = QStringLiteral("contas@exemplo.pt");
        const QHash<QString, Kind> kinds{
            {QStringLiteral("customer"),
             {WorkspaceModules::entities, RetryEditorKind::entity, QStringLiteral("Entity.Create"), QStringLiteral("Email"),
              email}},
            {QStringLiteral("supplier"),
             {WorkspaceModules::entities, RetryEditorKind::entity, QStringLiteral("Entity.Create"), QStringLiteral("Email"),
              email}},
            {QStringLiteral("document"),
             {WorkspaceModules::documents, RetryEditorKind::document, QStringLiteral("Document.Create"),
              QStringLiteral("Observacoes"), QStringLiteral("Entregar de manhã")}},
            {QStringLiteral("catalogue item"),
             {WorkspaceModules::catalog, RetryEditorKind::catalog, QStringLiteral("Catalog.Save"),
              QStringLiteral("Descricao"), QStringLiteral("Chá verde biológico")}},
            {QStringLiteral("category"),
             {WorkspaceModules::categories, RetryEditorKind::category, QStringLiteral("Category.Save"),
              QStringLiteral("Descricao"), QStringLiteral("Chás e infusões")}},
        };
        const Kind of = kinds.value(kind);
        ws()->select(of.module);
        QTRY_VERIFY(!ws()->state()->loading);
        const int before = scalar(records).toInt();

        // The write's own reply is lost (a save by key reads its code first).
        m_fx->backend.faultNext(of.action, FakeBackend::Fault::replyLost);
        QVERIFY(!awaitTask(write(kind, QString())).ok());
        QCOMPARE(scalar(records).toInt(), before + 1);
        if (restart) {
            m_fx->navigator->popRoute(m_fx->frame);
            QTRY_VERIFY(!m_fx->frame);
            OfficePendingWrites::forgetRunForTesting();
            m_fx->openSample(QStringLiteral("x"));
            QTRY_VERIFY(ws() && !ws()->state()->loading);
            ws()->select(of.module);
            QTRY_VERIFY(!ws()->state()->loading);
        } else {
            host()->close(of.editor);
        }

        // A new record of that kind: the create left unanswered goes again and its record opens.
        Row fresh;
        if (kind == u"document") {
            fresh.insert(QStringLiteral("Entidade"), customer());
        }
        host()->show(of.editor, fresh, true);
        QTRY_VERIFY(m_editor && !m_editor->isNew);
        QCOMPARE(scalar(records).toInt(), before + 1);
        const QList<FakeBackend::Request> creates = m_fx->backend.requestsFor(of.action);
        QCOMPARE(creates.size(), 2);
        QCOMPARE(OfficeBackendFixture::comId(creates.at(1)), OfficeBackendFixture::comId(creates.at(0)));

        Row edited = m_editor->row;
        edited.insert(of.field, of.edit);
        if (kind == u"document") {
            QTRY_VERIFY(bool(m_editor->callbacks.saveDocument));
            const auto saved = awaitTask(m_editor->callbacks.saveDocument(edited));
            QVERIFY2(saved.ok(), saved.what().c_str());
        } else {
            QTRY_VERIFY(bool(m_editor->callbacks.save));
            const auto saved = awaitTask(m_editor->callbacks.save(edited));
            QVERIFY2(saved.ok(), saved.what().c_str());
        }
        qInfo("%s: %d record(s) before, %d after, %d holding the edit", QTest::currentDataTag(), before,
              scalar(records).toInt(), scalar(holding).toInt());
        QCOMPARE(scalar(records).toInt(), before + 1);
        QCOMPARE(scalar(holding).toInt(), 1);
        // The edit is a change of what was made: a save by key is that write again, under a new id.
        const QList<FakeBackend::Request> sent = m_fx->backend.requestsFor(of.action);
        QCOMPARE(sent.size(), of.action.endsWith(u".Save") ? 3 : 2);
        QVERIFY(OfficeBackendFixture::comId(sent.last()) != OfficeBackendFixture::comId(creates.first())
                || sent.size() == 2);
    }

    // A write of an open document (a line, a payment, a file) whose reply is lost, then the
    // editor closed or the program started anew: the next document editor sends it again under
    // its id, and the document holds it once.
    void aLostDocumentWriteOutlivesItsEditor_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("restart");
        QTest::addColumn<QString>("records"); // %1: the document
        const QList<std::array<QString, 3>> writes{
            {QStringLiteral("line"), QStringLiteral("Document.Line.Create"),
             QStringLiteral("SELECT COUNT(*) FROM office_document_lines WHERE document = %1")},
            {QStringLiteral("payment"), QStringLiteral("Document.Payment.Save"),
             QStringLiteral("SELECT COUNT(*) FROM office_document_payments WHERE document = %1")},
            {QStringLiteral("file"), QStringLiteral("Document.File.Save"),
             QStringLiteral("SELECT COUNT(*) FROM office_document_files WHERE document = %1")},
        };
        for (const auto &[kind, action, records] : writes) {
            for (const bool restart : {false, true}) {
                QTest::addRow("%s, %s", qPrintable(kind), restart ? "restart" : "editor closed")
                    << kind << action << restart << records;
            }
        }
    }
    void aLostDocumentWriteOutlivesItsEditor()
    {
        QFETCH(QString, kind);
        QFETCH(QString, action);
        QFETCH(bool, restart);
        QFETCH(QString, records);
        FakePlugins plugins;
        plugins.install();
        const QString document = documentWithALine();
        QVERIFY(!document.isEmpty());
        const QString count = records.arg(document);
        ws()->select(WorkspaceModules::documents);
        QTRY_VERIFY(!ws()->state()->loading);
        const Row opened{{QStringLiteral("Documento"), document}};
        host()->show(RetryEditorKind::document, opened, false);
        QTRY_VERIFY(m_editor && !m_editor->isNew);
        const int before = scalar(count).toInt();
        m_fx->backend.clearRequests();

        m_fx->backend.faultNext(action, FakeBackend::Fault::replyLost);
        QVERIFY(!awaitTask(write(kind, document)).ok());
        QCOMPARE(scalar(count).toInt(), before + 1);
        if (restart) {
            m_fx->navigator->popRoute(m_fx->frame);
            QTRY_VERIFY(!m_fx->frame);
            OfficePendingWrites::forgetRunForTesting();
            m_fx->openSample(QStringLiteral("x"));
            QTRY_VERIFY(ws() && !ws()->state()->loading);
            ws()->select(WorkspaceModules::documents);
            QTRY_VERIFY(!ws()->state()->loading);
        } else {
            host()->close(RetryEditorKind::document);
        }

        host()->show(RetryEditorKind::document, opened, false);
        QTRY_COMPARE(m_fx->backend.requestsFor(action).size(), 2);
        const QList<FakeBackend::Request> sent = m_fx->backend.requestsFor(action);
        QCOMPARE(OfficeBackendFixture::comId(sent.at(1)), OfficeBackendFixture::comId(sent.at(0)));
        QCOMPARE(scalar(count).toInt(), before + 1);
    }

    // The editor closes while its write runs, and the answer comes past the deadline: the
    // write may be applied, so it is still offered, and the next editor of its kind confirms it
    // under its id instead of leaving it unknown or making it twice.
    void aWriteRunningWhenItsEditorClosesStaysOffered()
    {
        const QString document = documentWithALine();
        QVERIFY(!document.isEmpty());
        const QString lines = QStringLiteral("SELECT COUNT(*) FROM office_document_lines WHERE document = %1").arg(document);
        const int before = scalar(lines).toInt();
        ws()->select(WorkspaceModules::documents);
        QTRY_VERIFY(!ws()->state()->loading);
        QuenzorService::setDeadlineForTesting(std::chrono::milliseconds(300));
        const auto restore = qScopeGuard([] { QuenzorService::setDeadlineForTesting(std::nullopt); });
        const QString action = QStringLiteral("Document.Line.Create");
        m_fx->backend.faultNext(action, FakeBackend::Fault::delayed, 600);
        QCoro::Task<void> running = write(QStringLiteral("line"), document);
        host()->close(RetryEditorKind::document);
        QVERIFY(!awaitTask(std::move(running)).ok());
        QCOMPARE(scalar(lines).toInt(), before + 1);
        const QString scope = m_fx->backend.url().toString() + QLatin1Char('|') + m_fx->sampleSession.company
            + QLatin1Char('|') + m_fx->sampleSession.user;
        QCOMPARE(OfficePendingWrites(scope).all().size(), 1);

        host()->show(RetryEditorKind::document, Row{{QStringLiteral("Entidade"), customer()}}, true);
        QTRY_VERIFY(OfficePendingWrites(scope).all().isEmpty());
        QCOMPARE(scalar(lines).toInt(), before + 1);
        const QList<FakeBackend::Request> sent = m_fx->backend.requestsFor(action);
        QCOMPARE(sent.size(), 3); // the document's own line, the write, its confirmation
        QCOMPARE(OfficeBackendFixture::comId(sent.at(2)), OfficeBackendFixture::comId(sent.at(1)));
    }

    // The create applied and answered, the read of the new document lost: the editor is the new
    // document's all the same, so "Gravar" updates it instead of creating a second one.
    void aCreateWhoseReadIsLostIsSavedAgainAsAnUpdate()
    {
        const QString documents = QStringLiteral("SELECT COUNT(*) FROM office_documents WHERE company = 'x'");
        const int before = scalar(documents).toInt();
        ws()->select(2);
        QTRY_VERIFY(!ws()->state()->loading);
        SampleBackend *sample = &m_fx->backend.useSampleBackend();
        auto reads = std::make_shared<int>(0);
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Document.Read"), [sample, reads](const FakeBackend::Request &request) {
            FakeBackend::Reply reply = sample->handle(request);
            reply.drop = ++*reads == 1;
            return reply;
        });
        const Row header{{QStringLiteral("Tipo_Documento"), QStringLiteral("FT")},
                         {QStringLiteral("Serie"), QStringLiteral("A")},
                         {QStringLiteral("Entidade"), customer()}};
        const auto created = awaitTask(office(WorkspaceModules::documents)->save(header, true));
        QVERIFY2(created.ok(), created.what().c_str());
        QCOMPARE(*reads, 1);
        const QString number = created.value->value(QStringLiteral("Documento"));
        QVERIFY(!number.isEmpty());
        QTRY_VERIFY(m_editor->callbacks.saveDocument && !m_editor->isNew);
        QCOMPARE(m_editor->row.value(QStringLiteral("Documento")), number);

        Row edited = m_editor->row;
        edited.insert(QStringLiteral("Observacoes"), QStringLiteral("Entregar de manhã"));
        const auto saved = awaitTask(m_editor->callbacks.saveDocument(edited));
        QVERIFY2(saved.ok(), saved.what().c_str());
        QCOMPARE(m_fx->sent(QStringLiteral("Document.Create")), 1);
        QCOMPARE(m_fx->sent(QStringLiteral("Document.Update")), 1);
        QCOMPARE(scalar(documents).toInt(), before + 1);
    }

    // Signing out (the company frame goes) while a create waits for its reply: the reply that
    // comes later finds neither the editors nor their client, and nothing touches them.
    void leavingWhileACreateWaitsEndsCleanly()
    {
        SampleBackend *sample = &m_fx->backend.useSampleBackend();
        auto applied = std::make_shared<FakeBackend::Reply>();
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Document.Create"), [sample, applied](const FakeBackend::Request &request) {
            *applied = sample->handle(request);
            FakeBackend::Reply held;
            held.hold = true;
            return held;
        });
        const Row header{{QStringLiteral("Tipo_Documento"), QStringLiteral("FT")},
                         {QStringLiteral("Serie"), QStringLiteral("A")},
                         {QStringLiteral("Entidade"), customer()}};
        auto done = std::make_shared<int>(0);
        TaskRunner::run(nullptr, trackRetry(office(WorkspaceModules::documents)->save(header, true), done));
        QTRY_COMPARE(m_fx->backend.heldCount(), 1);
        m_fx->navigator->popRoute(m_fx->frame);
        QTRY_VERIFY(!m_fx->frame);
        QCOMPARE(*done, 0);
        m_fx->backend.releaseHeld(*applied);
        QTRY_VERIFY(*done != 0);
        // One more exchange on the same network client: nothing of the late reply is left.
        QuenzorService other(&m_fx->client, m_fx->backend.url());
        QVERIFY(awaitTask(other.query(m_fx->sampleSession, QStringLiteral("Document.Query"), QString(), 0)).ok());
        QCOMPARE(m_fx->sent(QStringLiteral("Document.Read")), 0);
        QCOMPARE(m_fx->routes(), QList<QWidget *>{m_fx->signIn.data()});
    }

    // Signing out while a create waits for its answer says it may already be recorded; the next
    // sign-in's new document sends it again under its id, and there is one document.
    void signingOutWhileACreateWaitsKeepsIt()
    {
        SampleBackend *sample = &m_fx->backend.useSampleBackend();
        auto applied = std::make_shared<FakeBackend::Reply>();
        auto creates = std::make_shared<int>(0);
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Document.Create"), [sample, applied, creates](const FakeBackend::Request &request) {
            FakeBackend::Reply reply = sample->handle(request);
            if (++*creates > 1) {
                return reply;
            }
            *applied = reply;
            FakeBackend::Reply held;
            held.hold = true;
            return held;
        });
        const QString documents = QStringLiteral("SELECT COUNT(*) FROM office_documents WHERE company = 'x'");
        const int before = scalar(documents).toInt();
        ws()->select(WorkspaceModules::documents);
        QTRY_VERIFY(!ws()->state()->loading);
        auto done = std::make_shared<int>(0);
        TaskRunner::run(nullptr, trackRetry(office(WorkspaceModules::documents)->save(Row{{QStringLiteral("Tipo_Documento"), QStringLiteral("FT")},
                                                                                         {QStringLiteral("Serie"), QStringLiteral("A")},
                                                                                         {QStringLiteral("Entidade"), customer()}},
                                                                                     true),
                                            done));
        QTRY_COMPARE(m_fx->backend.heldCount(), 1);
        ws()->logout();
        QTRY_VERIFY(!m_fx->frame);
        QCOMPARE(SnackBar::currentText(m_fx->signIn), WorkspaceEditorHost::leftInFlightText());
        m_fx->backend.releaseHeld(*applied);
        QTRY_VERIFY(*done != 0);
        QCOMPARE(scalar(documents).toInt(), before + 1);

        m_fx->openSample(QStringLiteral("x"));
        QTRY_VERIFY(ws() && !ws()->state()->loading);
        ws()->select(WorkspaceModules::documents);
        QTRY_VERIFY(!ws()->state()->loading);
        host()->show(RetryEditorKind::document, Row{{QStringLiteral("Entidade"), customer()}}, true);
        QTRY_VERIFY(m_editor && !m_editor->isNew);
        QCOMPARE(scalar(documents).toInt(), before + 1);
        const QList<FakeBackend::Request> sent = m_fx->backend.requestsFor(QStringLiteral("Document.Create"));
        QCOMPARE(sent.size(), 2);
        QCOMPARE(OfficeBackendFixture::comId(sent.at(1)), OfficeBackendFixture::comId(sent.at(0)));
    }

    // Two presses on "GUARDAR" before the first reply: one request, one category.
    void aSecondPressBeforeTheReplySendsNothing()
    {
        registerWorkspaceExtensions(); // the real category editor
        SampleBackend *sample = &m_fx->backend.useSampleBackend();
        auto applied = std::make_shared<FakeBackend::Reply>();
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Category.Save"), [sample, applied](const FakeBackend::Request &request) {
            *applied = sample->handle(request);
            FakeBackend::Reply held;
            held.hold = true;
            return held;
        });
        ws()->select(6);
        QTRY_VERIFY(!ws()->state()->loading);
        auto *add = ws()->findChild<QPushButton *>(QStringLiteral("newRecordButton"));
        QVERIFY(add && add->isVisible());
        QTest::mouseClick(add, Qt::LeftButton);
        QLineEdit *code = nullptr;
        QTRY_VERIFY((code = m_fx->window->findChild<QLineEdit *>(QStringLiteral("categoryCode"))));
        QTest::keyClicks(code, QStringLiteral("CHA"));
        QTest::keyClicks(m_fx->window->findChild<QLineEdit *>(QStringLiteral("categoryDescription")), QStringLiteral("Infusoes"));
        auto *save = m_fx->window->findChild<QPushButton *>(QStringLiteral("categorySaveButton"));
        QVERIFY(save);
        QTest::mouseClick(save, Qt::LeftButton);
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_COMPARE(m_fx->backend.heldCount(), 1);
        QTest::qWait(50);
        QCOMPARE(m_fx->sent(QStringLiteral("Category.Save")), 1);
        m_fx->backend.releaseHeld(*applied);
        QTRY_VERIFY(!ws()->state()->openCategory);
        QCOMPARE(m_fx->sent(QStringLiteral("Category.Save")), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM categories WHERE company = 'x' AND code = 'CHA'")), QStringLiteral("1"));
    }
};

QTEST_MAIN(TestOfficeWriteRetries)
#include "tst_office_write_retries.moc"
