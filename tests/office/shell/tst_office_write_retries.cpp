// Every office write goes once: a write whose reply was lost after the back end applied it is
// sent again under the same request id when the user tries again, and the back end answers the
// repeat with its first reply instead of making a second record.
#include "office_write_retries_fixture.h"

using namespace OfficeWriteRetriesTest;

class TestOfficeWriteRetries : public OfficeWriteRetriesFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init() { setUpFixture(); }
    void cleanup() { tearDownFixture(); }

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
        // A line typed after a lost one is another line (the editor reads the document again
        // first and confirms the lost one when it is there): see the per-record tests.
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
        // The retry is the kept request as first sent; the edit goes after it under an id of its own.
        const auto job = [](const QByteArray &body) { return body.mid(body.indexOf("<job>")); };
        QCOMPARE(job(sent.at(1).body), job(sent.at(0).body));
        QVERIFY(OfficeBackendFixture::comId(m_fx->backend.requests().last()) != firstId);
        // A new article or category names none in the query, its retry neither; the edit after the
        // create's answer is a change of the record it made, named by its code.
        if (action.endsWith(u".Save")) {
            const QString code = kind == u"category" ? QStringLiteral("CHA") : QStringLiteral("CHA009");
            QCOMPARE(sent.at(0).field(QStringLiteral("Query")), QString());
            QCOMPARE(sent.at(1).field(QStringLiteral("Query")), QString());
            QCOMPARE(sent.constLast().field(QStringLiteral("Query")), code);
        }
        // Every write carries an id of the current time in microseconds, a hyphen and a count.
        const QRegularExpression form(QStringLiteral("^[0-9]{13,}-[1-9][0-9]*$"));
        for (const FakeBackend::Request &request : m_fx->backend.requests()) {
            const QString id = OfficeBackendFixture::comId(request);
            QVERIFY2(id.isEmpty() || form.match(id).hasMatch(), qPrintable(id));
        }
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

    // Signing out while a create waits for its answer says it may already be recorded; the answer
    // that comes after settles it, and there is one document.
    void signingOutWhileACreateWaitsIsSettledByItsAnswer()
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
        // Its answer came after the sign-out and settled it: nothing is left to send, and a new
        // form opens blank.
        host()->show(RetryEditorKind::document, Row{{QStringLiteral("Entidade"), customer()}}, true);
        QTest::qWait(300);
        QVERIFY(host()->outbox().all().isEmpty());
        QVERIFY(m_editor && m_editor->isNew);
        QCOMPARE(scalar(documents).toInt(), before + 1);
        QCOMPARE(m_fx->backend.requestsFor(QStringLiteral("Document.Create")).size(), 1);
    }

    // Two presses on "GUARDAR" before the first reply: one request, one category.
    void aSecondPressBeforeTheReplySendsNothing()
    {
        registerOfficeModules(); // the real category editor, as its module brings it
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
        QTRY_VERIFY(!ws()->state()->openOf(QStringLiteral("Category")));
        QCOMPARE(m_fx->sent(QStringLiteral("Category.Save")), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM categories WHERE company = 'x' AND code = 'CHA'")), QStringLiteral("1"));
    }
};

QTEST_MAIN(TestOfficeWriteRetries)
#include "tst_office_write_retries.moc"
