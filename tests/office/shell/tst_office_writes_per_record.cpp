// An unanswered office write belongs to the record it writes: the clerk's next, different write
// on the same document is its own and is done; a kept write comes back only on its own record and
// its own side; a file too large for the back end is refused before it is sent.
#include "office_write_retries_fixture.h"

#include "office/documents/editor/lines/document_line_rules.h"

using namespace OfficeWriteRetriesTest;

// Sends office writes through the workspace's editor host to a fake back end that can lose a reply
// or drop a request, then compares what went over the wire, what the sample database holds and
// what the host still keeps. The usual path is to arm a fault, run a write that must fail, take a
// further step, and check request ids with comId(), stored rows with lines() or scalar(), and the
// outbox with kept(). A fault or handler has to be in place before the write it is meant to hit.
// Writes made through a separate QuenzorService bypass the host, which lets a test change the
// database without touching the outbox.
class TestOfficeWritesPerRecord : public OfficeWriteRetriesFixture
{
    Q_OBJECT

    static Row fileFields(const QString &document, const QString &name, const QByteArray &bytes)
    {
        // The size field counts the raw bytes while the content is base64, so "contrato" goes as
        // size 8 with 12 characters of content. The type is text/plain whatever the name says.
        return Row{{QStringLiteral("Documento"), document},
                   {QStringLiteral("Ficheiro_Nome"), name},
                   {QStringLiteral("Ficheiro_Tipo"), QStringLiteral("text/plain")},
                   {QStringLiteral("Ficheiro_Descricao"), name},
                   {QStringLiteral("Ficheiro_Tamanho"), QString::number(bytes.size())},
                   {QStringLiteral("Ficheiro_Conteudo"), QString::fromLatin1(bytes.toBase64())}};
    }
    QString lines(const QString &document) const
    {
        // The inner query sorts by id before group_concat joins the rows, so the text follows the
        // order of creation, as in "CAF001 x3, CAF001 x4". The document goes into the SQL unquoted
        // and must be a plain number.
        return scalar(QStringLiteral("SELECT group_concat(reference || ' x' || quantity, ', ') FROM "
                                     "(SELECT reference, quantity FROM office_document_lines WHERE document = %1 ORDER BY id)")
                          .arg(document));
    }
    QString lineId(const QString &document, int place) const
    {
        // The place counts from 0 in order of id, so 0 is the oldest line still stored. A delete
        // shifts the later places, and an id needed afterwards has to be read before it.
        return scalar(QStringLiteral("SELECT id FROM office_document_lines WHERE document = %1 ORDER BY id LIMIT 1 OFFSET %2")
                          .arg(document)
                          .arg(place));
    }

private Q_SLOTS:
    // Qt Test runs this once, ahead of the first connection, while init and cleanup run around
    // each test and each data row.
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init() { setUpFixture(); }
    void cleanup() { tearDownFixture(); }

    // The first write's reply is lost (it was applied); the clerk then makes another, different
    // write of the same kind on the same document. Both are done, each once.
    void aSecondChildWriteAfterALostOneIsDone_data()
    {
        // Each row runs the whole test again on a fresh fixture; the kind picks the action, the
        // two writes and the expected end state.
        QTest::addColumn<QString>("kind");
        QTest::newRow("file") << QStringLiteral("file");
        QTest::newRow("line delete") << QStringLiteral("line delete");
        QTest::newRow("line create") << QStringLiteral("line create");
    }
    void aSecondChildWriteAfterALostOneIsDone()
    {
        QFETCH(QString, kind);
        const QString document = documentWithALine();
        QVERIFY(!document.isEmpty());
        // These two lines are set up past the host, so nothing of them can end up in its outbox.
        // With the line the document comes with, it now holds x3, x4 and x5.
        QuenzorService service(&m_fx->client, m_fx->backend.url());
        for (const char *quantity : {"4", "5"}) {
            QVERIFY(awaitTask(service.execute(m_fx->sampleSession, QStringLiteral("Document.Line.Create"), document, 0,
                                              lineFields(document, QString::fromLatin1(quantity))))
                        .ok());
        }
        // Both ids are read before any delete: the first delete is applied although its reply is
        // lost, and place 0 would then be a different line.
        const QString firstLine = lineId(document, 0);
        const QString secondLine = lineId(document, 1);
        QString action;
        Row first;
        Row second;
        if (kind == u"file") {
            action = QStringLiteral("Document.File.Save");
            first = fileFields(document, QStringLiteral("contrato.txt"), "contrato");
            second = fileFields(document, QStringLiteral("guia.txt"), "guia de remessa");
        } else if (kind == u"line delete") {
            action = QStringLiteral("Document.Line.Delete");
            // The two deletes differ only in the line they name, so the test turns on whether the
            // host tells lines of one document apart.
            first = DocumentLineRules::deleteFields(document, firstLine, Row());
            second = DocumentLineRules::deleteFields(document, secondLine, Row());
        } else {
            action = QStringLiteral("Document.Line.Create");
            first = lineFields(document, QStringLiteral("2"));
            // Another article and quantity than the first write, so the two cannot pass for one
            // create sent twice.
            second = Row{{QStringLiteral("Documento"), document},
                         {QStringLiteral("Referencia"), QStringLiteral("BEB001")},
                         {QStringLiteral("Quantidade"), QStringLiteral("6")},
                         {QStringLiteral("Preco"), QStringLiteral("1.20")},
                         {QStringLiteral("IVA"), QStringLiteral("RED")}};
        }
        // The fault is armed just before the first write, so the set-up creates above, which use
        // the same action in the "line create" case, do not use it up.
        m_fx->backend.faultNext(action, FakeBackend::Fault::replyLost);
        QVERIFY(!awaitTask(host()->execute(RetryEditorKind::document, action, document, first)).ok());
        QCOMPARE(kept().size(), 1);
        // For files and line creates this one call makes the host settle the kept write first and
        // then send the new one.
        const auto done = awaitTask(host()->execute(RetryEditorKind::document, action, document, second));
        QVERIFY2(done.ok(), done.what().c_str());

        const QList<FakeBackend::Request> sent = m_fx->backend.requestsFor(action);
        // The new write needs an id of its own; under an id already used, the back end could take
        // it for a repeat and never store it.
        QVERIFY(OfficeBackendFixture::comId(sent.last()) != OfficeBackendFixture::comId(sent.first()));
        if (kind == u"line delete") {
            // The first delete is another line's: it stays kept on that line until it is settled.
            QCOMPARE(kept().size(), 1);
            QCOMPARE(kept().constFirst().record, QStringLiteral("Document/%1/Line/%2").arg(document, firstLine));
        } else {
            // The earlier create went again as itself first and is settled.
            QVERIFY(kept().isEmpty());
        }
        if (kind == u"file") {
            // The first file was stored when its reply got lost and was sent again later, so its
            // single appearance here shows that the repeat did not store it twice.
            QCOMPARE(scalar(QStringLiteral("SELECT group_concat(name, ', ') FROM (SELECT name FROM office_document_files "
                                           "WHERE document = %1 ORDER BY id)")
                                .arg(document)),
                     QStringLiteral("contrato.txt, guia.txt"));
        } else if (kind == u"line delete") {
            // From x3, x4 and x5 the lost delete took x3 and the second one took x4.
            QCOMPARE(lines(document), QStringLiteral("CAF001 x5"));
        } else {
            // The first three are the set-up lines; x2 was applied before its reply was lost and
            // must not appear a second time after the resend, and x6 is the new write.
            QCOMPARE(lines(document), QStringLiteral("CAF001 x3, CAF001 x4, CAF001 x5, CAF001 x2, BEB001 x6"));
        }
    }

    // Pressed twice before the first answer (a double click): the second press goes under the
    // first one's id, and the document gets one line.
    void aSecondPressWhileTheFirstRunsIsTheSameWrite()
    {
        const QString document = documentWithALine();
        QVERIFY(!document.isEmpty());
        const QString before = lines(document);
        const Row fields = lineFields(document, QStringLiteral("7"));
        // A QCoro task starts running when it is called, so the first create is already under way
        // when the second is made. Awaiting it here would turn the double click into two separate
        // writes.
        QCoro::Task<Rows> first = host()->execute(RetryEditorKind::document, QStringLiteral("Document.Line.Create"),
                                                  document, fields);
        const auto second = awaitTask(host()->execute(RetryEditorKind::document,
                                                      QStringLiteral("Document.Line.Create"), document, fields));
        QVERIFY2(second.ok(), second.what().c_str());
        // The first task is awaited as well, so that it has ended before the outbox is checked and
        // the fixture is torn down. The move is needed because a task cannot be copied.
        QVERIFY(awaitTask(std::move(first)).ok());
        const QList<FakeBackend::Request> sent = m_fx->backend.requestsFor(QStringLiteral("Document.Line.Create"));
        // The document's own line was created by the same action earlier, so the two presses are
        // the last two requests and not the first two.
        QCOMPARE(OfficeBackendFixture::comId(sent.last()), OfficeBackendFixture::comId(sent.at(sent.size() - 2)));
        QCOMPARE(lines(document), before + QStringLiteral(", CAF001 x7"));
        QVERIFY(kept().isEmpty());
    }

    // A line create whose request never reached the back end, then another line: the first goes
    // again as itself, under its own id, before the second, and the document holds both.
    void aDroppedLineCreateGoesAgainBeforeTheNextLine()
    {
        const QString document = documentWithALine();
        QVERIFY(!document.isEmpty());
        SampleBackend *sample = &m_fx->backend.useSampleBackend();
        // The handler is stored by the back end and may be copied, so the counter lives behind a
        // shared pointer. It starts after the document's own line was made: 1 is the dropped
        // create, 2 the resend and 3 the next line.
        auto creates = std::make_shared<int>(0);
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Document.Line.Create"),
                         [sample, creates](const FakeBackend::Request &request) {
                             if (++*creates == 1) {
                                 FakeBackend::Reply reply;
                                 // A dropped request never reaches the sample back end, so unlike
                                 // a lost reply it leaves nothing stored; the unchanged list of
                                 // lines below confirms that.
                                 reply.drop = true;
                                 return reply;
                             }
                             return sample->handle(request);
                         });
        QVERIFY(!awaitTask(host()->execute(RetryEditorKind::document, QStringLiteral("Document.Line.Create"), document,
                                           lineFields(document, QStringLiteral("2"))))
                     .ok());
        QCOMPARE(lines(document), QStringLiteral("CAF001 x3"));
        // The id is taken now, because the next write settles the kept one and removes it from the
        // outbox.
        const QString keptId = kept().constFirst().comId;
        QVERIFY(awaitTask(host()->execute(RetryEditorKind::document, QStringLiteral("Document.Line.Create"), document,
                                          lineFields(document, QStringLiteral("7"))))
                    .ok());
        // The x2 comes before x7 although it only got through during the second call, so the kept
        // create was sent ahead of the new one.
        QCOMPARE(lines(document), QStringLiteral("CAF001 x3, CAF001 x2, CAF001 x7"));
        const QList<FakeBackend::Request> sent = m_fx->backend.requestsFor(QStringLiteral("Document.Line.Create"));
        QCOMPARE(sent.size(), 4); // the document's own line, the dropped one, it again, the next
        QCOMPARE(OfficeBackendFixture::comId(sent.at(2)), keptId);
        QCOMPARE(sent.at(2).field(QStringLiteral("Quantidade")), QStringLiteral("2"));
        QVERIFY(OfficeBackendFixture::comId(sent.at(3)) != keptId);
    }

    // A customer change that never reached the back end stays kept: opening another customer
    // sends nothing; opening that customer offers it, and it goes only when the clerk says so.
    void aKeptChangeIsOfferedOnlyOnItsRecord()
    {
        ws()->select(WorkspaceModules::entities);
        QTRY_VERIFY(!ws()->state()->loading);
        SampleBackend *sample = &m_fx->backend.useSampleBackend();
        auto updates = std::make_shared<int>(0);
        // Only the first update is dropped, and each update is counted, so the counter shows later
        // whether the kept change was sent without being asked for.
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Entity.Update"), [sample, updates](const FakeBackend::Request &request) {
            if (++*updates == 1) {
                FakeBackend::Reply reply;
                reply.drop = true;
                return reply;
            }
            return sample->handle(request);
        });
        const QString phone = QStringLiteral("SELECT phone FROM entities WHERE company = 'x' AND code = 'C0001'");
        const QString name = scalar(QStringLiteral("SELECT name FROM entities WHERE company = 'x' AND code = 'C0001'"));
        Row mine{{QStringLiteral("Entidade"), QStringLiteral("C0001")}, {QStringLiteral("Nome"), name},
                 {QStringLiteral("Telefone"), QStringLiteral("211111111")}};
        QVERIFY(!awaitTask(office(WorkspaceModules::entities)->save(mine, false)).ok());
        // The entity editor is closed so that the later show() calls open a record from a clean
        // start.
        host()->close(RetryEditorKind::entity);
        QCOMPARE(kept().size(), 1);
        // This service stands for another clerk: its update goes past the host's outbox and is the
        // second one counted. It leaves 222222222 stored, which a silent resend of the kept change
        // would overwrite with 211111111.
        QuenzorService other(&m_fx->client, m_fx->backend.url());
        Row theirs{{QStringLiteral("Nome"), name}, {QStringLiteral("Telefone"), QStringLiteral("222222222")},
                   {QStringLiteral("Entidade"), QStringLiteral("C0001")}};
        QVERIFY(awaitTask(other.saveEntity(m_fx->sampleSession, theirs, false, QString())).ok());

        host()->show(RetryEditorKind::entity, Row{{QStringLiteral("Entidade"), QStringLiteral("C0002")}}, false);
        // That something is not sent cannot be waited for as a condition, so the test gives a
        // stray resend a fixed time to turn up.
        QTest::qWait(300);
        // The two are the dropped update and the other clerk's; a third would be the kept change
        // going out while another customer is open.
        QCOMPARE(*updates, 2);
        QCOMPARE(scalar(phone), QStringLiteral("222222222"));
        QVERIFY(!ws()->findChild<QWidget *>(QStringLiteral("keptChangeOffer")));

        host()->close(RetryEditorKind::entity);
        host()->show(RetryEditorKind::entity, Row{{QStringLiteral("Entidade"), QStringLiteral("C0001")}}, false);
        QTRY_VERIFY(ws()->findChild<QWidget *>(QStringLiteral("keptChangeOffer")));
        // The offer is on screen now, and the wait shows that displaying it does not send the
        // change by itself.
        QTest::qWait(300);
        QCOMPARE(*updates, 2);
        QCOMPARE(scalar(phone), QStringLiteral("222222222"));
        auto *discard = ws()->findChild<QPushButton *>(QStringLiteral("keptChangeDiscard"));
        QVERIFY(discard);
        // Discarding empties the outbox without a request, so the count stays at 2 and the other
        // clerk's number survives.
        discard->click();
        QVERIFY(kept().isEmpty());
        QCOMPARE(*updates, 2);
    }

    // Sent again from the offer, the kept change goes exactly as first sent, under its id.
    void anOfferedChangeGoesAsFirstSent()
    {
        ws()->select(WorkspaceModules::entities);
        QTRY_VERIFY(!ws()->state()->loading);
        const QString name = scalar(QStringLiteral("SELECT name FROM entities WHERE company = 'x' AND code = 'C0001'"));
        // The update is applied and only its reply is lost, so the resend repeats a change that is
        // already stored.
        m_fx->backend.faultNext(QStringLiteral("Entity.Update"), FakeBackend::Fault::replyLost);
        Row mine{{QStringLiteral("Entidade"), QStringLiteral("C0001")}, {QStringLiteral("Nome"), name},
                 {QStringLiteral("Telefone"), QStringLiteral("211111111")}};
        QVERIFY(!awaitTask(office(WorkspaceModules::entities)->save(mine, false)).ok());
        host()->close(RetryEditorKind::entity);
        host()->show(RetryEditorKind::entity, Row{{QStringLiteral("Entidade"), QStringLiteral("C0001")}}, false);
        QTRY_VERIFY(ws()->findChild<QPushButton *>(QStringLiteral("keptChangeResend")));
        ws()->findChild<QPushButton *>(QStringLiteral("keptChangeResend"))->click();
        // The outbox empties only once the resend is answered, so after this wait both requests
        // are recorded.
        QTRY_VERIFY(kept().isEmpty());
        const QList<FakeBackend::Request> sent = m_fx->backend.requestsFor(QStringLiteral("Entity.Update"));
        QCOMPARE(sent.size(), 2);
        QCOMPARE(OfficeBackendFixture::comId(sent.at(1)), OfficeBackendFixture::comId(sent.at(0)));
        // The whole body is compared, not just the fields: a repeat under the same id has to be
        // the same request, whatever the editor shows by now.
        QCOMPARE(sent.at(1).body, sent.at(0).body);
        QCOMPARE(scalar(QStringLiteral("SELECT phone FROM entities WHERE company = 'x' AND code = 'C0001'")),
                 QStringLiteral("211111111"));
    }

    // A supplier purchase whose reply was lost is kept as a supplier's: the customer workspace
    // of the same clerk never sends it, not even when a new customer document opens.
    void aLostSupplierPurchaseNeverComesBackAsACustomerDocument()
    {
        QuenzorService supplier(&m_fx->client, m_fx->backend.url(), true);
        WorkspaceScreenState supplierState(true);
        // The host is declared last and has no parent, so it is destroyed before the service and
        // the state it points to.
        WorkspaceEditorHost supplierHost(&supplier, m_fx->sampleSession, &supplierState, nullptr);
        const Row header{{QStringLiteral("Tipo_Documento"), QStringLiteral("VFA")},
                         {QStringLiteral("Entidade"), customer()}};
        // The fault names the action as it goes over the wire: the host is asked for
        // "Document.Create" and the supplier service sends "Supplier.Document.Create".
        m_fx->backend.faultNext(QStringLiteral("Supplier.Document.Create"), FakeBackend::Fault::replyLost);
        QVERIFY(!awaitTask(supplierHost.execute(RetryEditorKind::document, QStringLiteral("Document.Create"), QString(), header))
                     .ok());
        const QList<OutboxWrite> keptBySupplier = supplierHost.outbox().all();
        QCOMPARE(keptBySupplier.size(), 1);
        QCOMPARE(keptBySupplier.constFirst().action, QStringLiteral("Supplier.Document.Create"));

        // The supplier's own request is cleared away, so any request found below comes from the
        // customer workspace.
        m_fx->backend.clearRequests();
        ws()->select(WorkspaceModules::documents);
        QTRY_VERIFY(!ws()->state()->loading);
        // The new document is for the same entity as the purchase, which is the case where the two
        // could most easily be confused.
        host()->show(RetryEditorKind::document, Row{{QStringLiteral("Entidade"), customer()}}, true);
        QTest::qWait(500);
        QVERIFY(m_fx->backend.requestsFor(QStringLiteral("Document.Create")).isEmpty());
        QVERIFY(m_fx->backend.requestsFor(QStringLiteral("Supplier.Document.Create")).isEmpty());
        // The editor is still a blank new one without a number, so the kept purchase was not taken
        // for this document either.
        QVERIFY(m_editor->isNew);
        QVERIFY(m_editor->row.value(QStringLiteral("Documento")).isEmpty());
        QCOMPARE(supplierHost.outbox().all().size(), 1);
    }

    // A request too large to keep is still sent; when its answer is lost the clerk is told it
    // was not kept, and nothing is written to the outbox.
    void aWriteTooLargeToKeepIsSaidSo()
    {
        const QString document = documentWithALine();
        QVERIFY(!document.isEmpty());
        // Base64 makes 4 characters of every 3 bytes, so this many bytes already exceed
        // maxRequestChars by about a third, before the other fields are added.
        const QByteArray bytes(WriteOutbox::maxRequestChars, 'x');
        m_fx->backend.faultNext(QStringLiteral("Document.File.Save"), FakeBackend::Fault::replyLost);
        const auto lost = awaitTask(host()->execute(RetryEditorKind::document, QStringLiteral("Document.File.Save"),
                                                    document, fileFields(document, QStringLiteral("scan.pdf"), bytes)));
        QVERIFY(!lost.ok());
        // Either wording will do: the outbox's own text or the phrase for a file that is too big.
        QVERIFY2(QString::fromStdString(lost.what()).contains(WriteOutbox::notKeptText(WriteOutbox::Kept::tooLarge))
                     || lost.what().find("grande demais") != std::string::npos,
                 lost.what().c_str());
        QVERIFY(kept().isEmpty());
    }
};

// QTEST_MAIN supplies main() for this one class. The moc file has to follow it because the class
// with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestOfficeWritesPerRecord)
#include "tst_office_writes_per_record.moc"
