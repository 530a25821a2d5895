// An office write left unanswered outlives its editor: closed, restarted or still running when the
// editor closes, it stays in the outbox and goes again as itself under its id, and the back end
// holds it once. A new record's form always opens blank.
#include "office_write_retries_fixture.h"

using namespace OfficeWriteRetriesTest;

class TestOfficeWritesOutliveEditors : public OfficeWriteRetriesFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init() { setUpFixture(); }
    void cleanup() { tearDownFixture(); }

    // The create's reply is lost and the clerk closes the editor, or the program starts anew
    // (signed out, the run's memory gone, only the outbox file left).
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
        const QList<std::pair<const char *, std::pair<QString, QString>>> kinds{
            {"customer", {customers, customers + QStringLiteral(" AND email = 'contas@exemplo.pt'")}},
            {"supplier", {suppliers, suppliers + QStringLiteral(" AND email = 'contas@exemplo.pt'")}},
            {"document", {documents, documents + QStringLiteral(" AND record LIKE '%Entregar de manh%'")}},
            // An article or a category is saved by its code: a kept save is a change of that
            // record, offered when it is opened, and a new form sends nothing of it.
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
            QString editor;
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
            WriteOutbox::closeForTesting();
            m_fx->openSample(QStringLiteral("x"));
            QTRY_VERIFY(ws() && !ws()->state()->loading);
            ws()->select(of.module);
            QTRY_VERIFY(!ws()->state()->loading);
        } else {
            host()->close(of.editor);
        }

        // A new record of that kind: the create left unanswered goes again as itself, under its
        // id, and the new form stays blank: nothing of the earlier record is poured into it.
        Row fresh;
        if (kind == u"document") {
            fresh.insert(QStringLiteral("Entidade"), customer());
        }
        host()->show(of.editor, fresh, true);
        QTRY_COMPARE(m_fx->backend.requestsFor(of.action).size(), 2);
        QTRY_VERIFY(kept().isEmpty());
        QCOMPARE(scalar(records).toInt(), before + 1);
        const QList<FakeBackend::Request> creates = m_fx->backend.requestsFor(of.action);
        QCOMPARE(OfficeBackendFixture::comId(creates.at(1)), OfficeBackendFixture::comId(creates.at(0)));
        // The same job, in the session of the run that sends it.
        const auto job = [](const QByteArray &body) { return body.mid(body.indexOf("<job>")); };
        QCOMPARE(job(creates.at(1).body), job(creates.at(0).body));
        QVERIFY(m_editor->isNew);
        QCOMPARE(m_editor->row, fresh);
        Q_UNUSED(holding);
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
            WriteOutbox::closeForTesting();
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
        QCOMPARE(kept().size(), 1);

        // Another document, new or not, does not send it: it is its own document's.
        host()->show(RetryEditorKind::document, Row{{QStringLiteral("Entidade"), customer()}}, true);
        QTest::qWait(300);
        QCOMPARE(kept().size(), 1);
        host()->close(RetryEditorKind::document);
        host()->show(RetryEditorKind::document, Row{{QStringLiteral("Documento"), document}}, false);
        QTRY_VERIFY(kept().isEmpty());
        QCOMPARE(scalar(lines).toInt(), before + 1);
        const QList<FakeBackend::Request> sent = m_fx->backend.requestsFor(action);
        QCOMPARE(sent.size(), 3); // the document's own line, the write, its confirmation
        QCOMPARE(OfficeBackendFixture::comId(sent.at(2)), OfficeBackendFixture::comId(sent.at(1)));
    }

    // The editor closes while its write runs and another editor of that kind opens before the
    // answer: the write is not sent again beside itself. Its answer comes past the deadline, so
    // it is still offered, and the editor opened after that confirms it under its id.
    void aRunningWriteIsNotConfirmedBesideItself_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("records"); // %1: the document
        QTest::newRow("customer") << QStringLiteral("customer") << QStringLiteral("Entity.Create")
                                  << QStringLiteral("SELECT COUNT(*) FROM entities WHERE company = 'x' AND name = "
                                                    "'Rita Lopes'");
        QTest::newRow("line") << QStringLiteral("line") << QStringLiteral("Document.Line.Create")
                              << QStringLiteral("SELECT COUNT(*) FROM office_document_lines WHERE document = %1");
    }
    void aRunningWriteIsNotConfirmedBesideItself()
    {
        QFETCH(QString, kind);
        QFETCH(QString, action);
        QFETCH(QString, records);
        FakePlugins plugins;
        plugins.install();
        const bool line = kind == u"line";
        const QString document = documentWithALine();
        QVERIFY(!document.isEmpty());
        const QString count = line ? records.arg(document) : records;
        const QString editor = line ? RetryEditorKind::document : RetryEditorKind::entity;
        // A line is sent again only on its own document; a customer create on any new form.
        const Row fresh = line ? Row{{QStringLiteral("Documento"), document}} : Row();
        const bool isNew = !line;
        ws()->select(line ? WorkspaceModules::documents : WorkspaceModules::entities);
        QTRY_VERIFY(!ws()->state()->loading);
        const int before = scalar(count).toInt();
        m_fx->backend.clearRequests();
        QuenzorService::setDeadlineForTesting(std::chrono::milliseconds(300));
        const auto restore = qScopeGuard([] { QuenzorService::setDeadlineForTesting(std::nullopt); });
        m_fx->backend.faultNext(action, FakeBackend::Fault::delayed, 600);
        QCoro::Task<void> running = write(kind, document);
        host()->close(editor);
        host()->show(editor, fresh, isNew);
        QVERIFY(!awaitTask(std::move(running)).ok());
        QCOMPARE(m_fx->backend.requestsFor(action).size(), 1);
        QCOMPARE(kept().size(), 1);
        QCOMPARE(scalar(count).toInt(), before + 1);

        host()->close(editor);
        host()->show(editor, fresh, isNew);
        QTRY_VERIFY(kept().isEmpty());
        QCOMPARE(scalar(count).toInt(), before + 1);
        const QList<FakeBackend::Request> sent = m_fx->backend.requestsFor(action);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(OfficeBackendFixture::comId(sent.at(1)), OfficeBackendFixture::comId(sent.at(0)));
    }
};

QTEST_MAIN(TestOfficeWritesOutliveEditors)
#include "tst_office_writes_outlive_editors.moc"
