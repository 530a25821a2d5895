/*
 * Runs the POS write calls against a fake back end and checks what is sent, what stays in the
 * close outbox and what the caller gets back. The partial-close tests go through partialTestClose,
 * which fixes the arguments that do not matter to them, so two calls with the same data, lines and
 * tax id ask for the same close. The ledger stands for a back end with memory: it counts issued
 * tickets, which tells a recognised repeat from a second write. The envelope and acknowledgement
 * tests call PosPartialCloseContract directly and need no server. The environment is reset before
 * each test, because a close left pending changes what the next one does.
 */
#include "platform/argument_error.h"
#include "platform/errors/format_error.h"
#include "pos/protocol/close/pos_close_attempt_store.h"
#include "pos/protocol/close/pos_close_pending_exception.h"
#include "pos/protocol/close/pos_close_uncertain_exception.h"
#include "pos/protocol/close/pos_partial_close_contract.h"
#include "pos/protocol/pos_service.h"
#include "pos/protocol/pos_session_expired_exception.h"
#include "pos/protocol/shared_functions.h"

#include "await_task.h"
#include "fake_backend.h"
#include "fake_plugins.h"
#include "pos_backend_fixture.h"
#include "pos_test_environment.h"

#include "deployment.h"

#include <QTest>

using namespace std::chrono_literals;

namespace {
// The address is read from the running backend, so the result belongs to that one FakeBackend
// instance. Two calls for the same backend give equal data, which lets a test open the outbox
// again from a fresh copy.
GlobalData partialTestData(const FakeBackend &backend)
{
    GlobalData data;
    data.empresa = QStringLiteral("EMP1");
    // A fixed value, so that a repeated close carries the same session. The test for a new session
    // overwrites it after the first close.
    data.sessao = QStringLiteral("0f8fa1c2-9d3e-4b7a-8c6d-112233445566");
    data.apiUrl = backend.url().toString();
    return data;
}

PosPartialCloseLine partialTestLine(const QString &number, const QString &documentNumber, double quantity)
{
    PosPartialCloseLine line;
    line.lineNumber = number;
    line.documentLineNumber = documentNumber;
    line.reference = QStringLiteral("REF") + number;
    line.quantity = quantity;
    return line;
}

// Passes on the task of partialClosePOS without awaiting it, so the caller must run it with
// awaitTask. Only the session data, the lines and the tax id can vary.
QCoro::Task<std::optional<PosPartialCloseAck>> partialTestClose(GlobalData data, QList<PosPartialCloseLine> lines,
                                                                QString taxId = QStringLiteral("501234567"))
{
    // The values are the ones the pending request is checked against later: amount 12,50 with its
    // decimal comma, table 007 with its zeros, ticket 57. The empty braces mean no payment parts,
    // so the payment type NU stands for the whole close.
    return PosService::partialClosePOS(QStringLiteral("12,50"), QStringLiteral("snapshot-1"), taxId, data,
                                       QStringLiteral("FT"), QString(), lines, QStringLiteral("007"), QString(),
                                       QString(), QString(), QStringLiteral("NU"), {}, QString(), QString(),
                                       QStringLiteral("A"), QStringLiteral("57"));
}

// Puts the content in as it is, without escaping. A caller can therefore pass child elements, or
// pass text that is already escaped to get a document inside the result leaf.
QString partialTestReply(const QString &content)
{
    return QStringLiteral("<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                          "<MobResponse><MobResult>")
        + content + QStringLiteral("</MobResult></MobResponse></soap:Body></soap:Envelope>");
}
} // namespace

class TestPosPartialClose : public QObject
{
    Q_OBJECT

private:
    // Shared by the whole run and handed to the reset before each test, so nothing set on it in
    // one test should be relied on in the next.
    FakePlugins m_fakes;

private Q_SLOTS:
    // Qt Test calls this once, before the first init.
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    // Qt Test calls this before each test function and again before each data row, so rows do not
    // see each other's outbox records.
    void init()
    {
        resetPosTestEnvironment(m_fakes);
        PosService::setCloseTimeoutForTesting(5s);
    }

    // The first reply is lost, so the caller cannot know whether a ticket was issued. Repeating
    // the same close must reuse the stored identifier: requests 0 and 1 share a ComId and the
    // ledger counts one ticket. Request 2 comes after the acknowledgement, has its own ComId and
    // raises the count to two.
    void lostAcknowledgementIsRepeatedWithTheSameComId()
    {
        FakeBackend backend;
        PosBackendFixture::PosWriteLedger ledger(backend);
        // Only one reply is lost; the second request is answered normally.
        ledger.loseNextReplies(1);
        const GlobalData data = partialTestData(backend);
        const QList<PosPartialCloseLine> lines{partialTestLine(QStringLiteral("1"), QStringLiteral("77"), 1.5)};

        const auto lost = awaitTask(partialTestClose(data, lines));
        // A lost reply has its own error type, because the outcome is open: the document may exist
        // although the call failed.
        QVERIFY(lost.errorAs<PosCloseUncertainException>().has_value());
        const auto repeat = awaitTask(partialTestClose(data, lines));
        QVERIFY2(repeat.ok(), repeat.what().c_str());
        QVERIFY(repeat.value->has_value());
        QCOMPARE(repeat.value->value().issuedTicket, QStringLiteral("901"));
        QCOMPARE(backend.requests().size(), 2);
        // The shared ComId is what marks the second request as a repeat. With a fresh one it would
        // look like a new close, as the third request below does.
        QCOMPARE(PosBackendFixture::comId(backend.requests().at(1)), PosBackendFixture::comId(backend.requests().at(0)));
        QCOMPARE(ledger.state().issuedTickets, 1);

        // Acknowledged: settled, so the ticket's next close is a write of its own.
        QVERIFY(PosCloseAttemptStore::outbox(data).all().isEmpty());
        // Still ticket 57, but with another line. It goes through because the outbox is empty
        // again; while a close of this ticket is pending, a call that does not match it is
        // refused, as the next test shows.
        const auto next = awaitTask(partialTestClose(data, {partialTestLine(QStringLiteral("2"), QStringLiteral("78"), 1)}));
        QVERIFY2(next.ok(), next.what().c_str());
        QCOMPARE(backend.requests().size(), 3);
        QVERIFY(PosBackendFixture::comId(backend.requests().at(2)) != PosBackendFixture::comId(backend.requests().at(0)));
        QCOMPARE(ledger.state().issuedTickets, 2);
    }

    // Signed in again after a lost reply: the pending close no longer matches, but it is
    // offered with what it asked, and sent again it is the same request under the new session.
    void pendingCloseIsResentAsItWasUnderTheNewSession()
    {
        FakeBackend backend;
        PosBackendFixture::PosWriteLedger ledger(backend);
        ledger.loseNextReplies(1);
        GlobalData data = partialTestData(backend);
        const QList<PosPartialCloseLine> lines{partialTestLine(QStringLiteral("1"), QStringLiteral("77"), 1.5)};
        // The call fails for want of a reply and leaves its record in the outbox, which the rest
        // of the test builds on.
        QVERIFY(!awaitTask(partialTestClose(data, lines)).ok());
        const QString oldSession = data.sessao;

        // Nothing but the session changes. The amount, the lines and the ticket are those of the
        // first call, so the mismatch comes from the session alone.
        data.sessao = QStringLiteral("11111111-2222-3333-4444-555555555555");
        const auto refused = awaitTask(partialTestClose(data, lines));
        // The exception carries the identifier and the stored request as JSON. The caller needs
        // both to offer the old close again without having kept anything itself.
        const auto pending = refused.errorAs<PosClosePendingException>();
        QVERIFY(pending.has_value());
        QCOMPARE(pending->comId(), PosBackendFixture::comId(backend.requests().at(0)));
        const std::optional<PosPartialCloseRequest> request = PosPartialCloseRequest::fromJson(pending->request());
        QVERIFY(request.has_value());
        QCOMPARE(request->lines, lines);
        QCOMPARE(request->amount, QStringLiteral("12,50"));
        QCOMPARE(request->taxId, QStringLiteral("501234567"));
        QCOMPARE(request->table, QStringLiteral("007"));
        QCOMPARE(request->ticket, QStringLiteral("57"));
        // Still one request: the refusal came from the local record, before anything was sent.
        QCOMPARE(backend.requests().size(), 1);

        // Takes the identifier and the request out of the pending record, and the session out of
        // the new data. Passing a fresh identifier here would turn the repeat into a second close.
        const auto resent = awaitTask(PosService::resendPartialClose(data, pending->comId(), *request));
        QVERIFY2(resent.ok(), resent.what().c_str());
        QCOMPARE(backend.requests().size(), 2);
        // Compares the whole bodies, with the old session swapped for the new one in the expected
        // text. A field lost or reformatted on its way through the stored JSON would show up here.
        QCOMPARE(backend.requests().at(1).bodyText(),
                 backend.requests().at(0).bodyText().replace(oldSession, data.sessao));
        QCOMPARE(ledger.state().issuedTickets, 1);
        // The resend returns the reply text and not a parsed acknowledgement, so it is parsed
        // here, against the pending identifier. Ticket 901 with a count of one shows that no
        // second document was made.
        QCOMPARE(PosPartialCloseContract::parseAck(*resent.value, pending->comId()).issuedTicket, QStringLiteral("901"));
    }

    // A pending close may be sent long after it was written, so its stored form must give back
    // exactly what went in. The values are picked to be awkward: accents, quotes, a line break, a
    // semicolon, empty strings and an inexact double.
    void pendingRequestReadsBackAsWritten()
    {
        PosPartialCloseRequest request;
        request.amount = QStringLiteral("3,10");
        request.taxId = QStringLiteral("501234567");
        request.documentType = QStringLiteral("NC");
        request.email = QStringLiteral("ana@example.pt");
        // In double arithmetic 0.1 + 0.2 is 0.30000000000000004 and not 0.3, so a writer that
        // rounds to a few digits would fail the comparison.
        PosPartialCloseLine line = partialTestLine(QStringLiteral("2"), QStringLiteral("78"), 0.1 + 0.2);
        line.description = QStringLiteral("Café \"duplo\"\nsem açúcar");
        line.ticketQuantity = 3;
        line.unitValue = QStringLiteral("1,55");
        line.lineTotal = QStringLiteral("4,65");
        line.vatRate = QStringLiteral("23");
        line.details = QStringLiteral("quente;curto");
        line.law = QStringLiteral("M99");
        // The whole quantity 1 of the second line is written as 1.0, and one of the broken samples
        // below looks for exactly that text.
        request.lines = {line, partialTestLine(QStringLiteral("3"), QStringLiteral("79"), 1)};
        request.table = QStringLiteral("12");
        request.name = QStringLiteral("Ana");
        request.sourceNumber = QStringLiteral("7");
        request.sourceDocumentType = QStringLiteral("VB");
        request.paymentType = QStringLiteral("MB");
        // The parts add up to the amount, 1.10 + 2.00 = 3.10, but use a point where the amount has
        // a comma; both spellings must survive. The second part has no name, which covers an empty
        // string inside the array.
        request.paymentParts = {PosInvoicePaymentPart{QStringLiteral("MB"), QStringLiteral("Multibanco"), QStringLiteral("1.10")},
                                PosInvoicePaymentPart{QStringLiteral("N"), QString(), QStringLiteral("2.00")}};
        request.reason = QStringLiteral("Devolução");
        request.sourceSeries = QStringLiteral("A");
        request.series = QStringLiteral("B");
        request.ticket = QStringLiteral("57");
        // Both sides are optionals, so a request that fails to read back shows as a mismatch and
        // an empty result is never dereferenced.
        QCOMPARE(PosPartialCloseRequest::fromJson(request.toJson()), std::optional<PosPartialCloseRequest>(request));

        // Only what was written reads: anything else gives nothing, never a half request.
        QString text = request.toJson();
        // In order: JSON that is no object, text that is no JSON, a ticket written as a number, a
        // quantity written as a string, a renamed key, and a bare number in front of the payment
        // parts. QString::replace changes the string it is called on, so the later samples each
        // start from a fresh toJson().
        const QStringList broken{QStringLiteral("[]"), QStringLiteral("not json"),
                                 text.replace(QStringLiteral("\"ticket\":\"57\""), QStringLiteral("\"ticket\":57")),
                                 request.toJson().replace(QStringLiteral("\"quantity\":1.0"), QStringLiteral("\"quantity\":\"1\"")),
                                 request.toJson().replace(QStringLiteral("\"amount\":\"2.00\""), QStringLiteral("\"sum\":\"2.00\"")),
                                 request.toJson().replace(QStringLiteral("\"paymentParts\":["), QStringLiteral("\"paymentParts\":[1,"))};
        for (const QString &item : broken) {
            // Guards the samples themselves. If the written form changed, say from 1.0 to 1, a
            // replace would find nothing and leave a valid request, and this check names the
            // cause.
            QVERIFY2(item != request.toJson(), qPrintable(item));
            QVERIFY2(!PosPartialCloseRequest::fromJson(item), qPrintable(item));
        }
    }

    // The back end may have issued the document before it found the session ended: the
    // pending record must stay, so the close cannot be made again under another identifier.
    void expiredSessionKeepsThePendingRecord()
    {
        FakeBackend backend;
        // Answers whatever request arrives with the session fault, so the close gets a definite
        // reply but no acknowledgement.
        backend.setFallback([](const FakeBackend::Request &) {
            return FakeBackend::fault(QStringLiteral("POS_SESSION_EXPIRED"));
        });
        const GlobalData data = partialTestData(backend);
        const QList<PosPartialCloseLine> lines{partialTestLine(QStringLiteral("1"), QStringLiteral("77"), 1)};
        const auto outcome = awaitTask(partialTestClose(data, lines));
        QVERIFY(outcome.errorAs<PosSessionExpiredException>().has_value());
        // One request only: the close is not repeated on its own after the fault.
        QCOMPARE(backend.requests().size(), 1);
        // The record is found by action and by a name made from the ticket number, so the lookup
        // needs no identifier. That is how a later close of ticket 57 can meet it.
        const std::optional<OutboxWrite> record = PosCloseAttemptStore::outbox(data).forRecord(
            PosCloseAttemptStore::partialAction, PosCloseAttemptStore::recordName(QStringLiteral("57")));
        QVERIFY(record);
        QCOMPARE(record->comId, PosBackendFixture::comId(backend.requests().at(0)));
        // The stored request holds the same identifier as the record and as the request that was
        // sent.
        QVERIFY2(record->request.contains(QStringLiteral("\"comId\":\"") + record->comId), qPrintable(record->request));
        QVERIFY(record->stamp.isEmpty()); // no acknowledgement kept
    }

    // Each row breaks one rule and keeps the rest valid, so the expected message can come only
    // from that rule.
    void refusalsSendNothingAndStoreNothing_data()
    {
        QTest::addColumn<QString>("taxId");
        QTest::addColumn<int>("lineCase"); // 0 good, 1 none, 2 no document line, 3 zero quantity
        QTest::addColumn<QString>("message");
        QTest::newRow("generic tax id") << "999999990" << 0 << "TAX_ID_REQUIRED";
        QTest::newRow("no lines") << "501234567" << 1 << "POS.PartialClose exige pelo menos uma linha.";
        // A missing document line and a zero quantity give the same message. The test tells the
        // first apart by the argument name in the error.
        QTest::newRow("no document line") << "501234567" << 2
                                          << "Cada linha parcial exige Numero_Linha, Numero_Linha_Documento e quantidade positiva.";
        QTest::newRow("zero quantity") << "501234567" << 3
                                       << "Cada linha parcial exige Numero_Linha, Numero_Linha_Documento e quantidade positiva.";
    }

    // A close refused for its arguments must leave no trace: no request and no outbox record. A
    // record left behind would stand in the way of the corrected close of the same ticket.
    void refusalsSendNothingAndStoreNothing()
    {
        QFETCH(QString, taxId);
        QFETCH(int, lineCase);
        QFETCH(QString, message);
        FakeBackend backend;
        PosBackendFixture::PosWriteLedger ledger(backend);
        QList<PosPartialCloseLine> lines{partialTestLine(QStringLiteral("1"), QStringLiteral("77"), 1)};
        if (lineCase == 1) {
            lines.clear();
        } else if (lineCase == 2) {
            // Two spaces and not an empty string, so the row also shows that blank text counts as
            // missing.
            lines[0].documentLineNumber = QStringLiteral("  ");
        } else if (lineCase == 3) {
            // The rule asks for a positive quantity, and zero is the nearest value that breaks it.
            lines[0].quantity = 0;
        }
        const auto outcome = awaitTask(partialTestClose(partialTestData(backend), lines, taxId));
        QVERIFY(!outcome.ok());
        QCOMPARE(QString::fromStdString(outcome.what()), message);
        if (lineCase == 2) {
            QCOMPARE(outcome.errorAs<ArgumentError>()->name(), QStringLiteral("Numero_Linha_Documento"));
            // The error keeps the value as it was given, spaces included. If it carried none,
            // value_or would give an empty string, which differs from two spaces and fails.
            QCOMPARE(outcome.errorAs<ArgumentError>()->invalidValue().value_or(QString()), QStringLiteral("  "));
        }
        // Gives a request sent by mistake time to arrive; checked at once, the empty list could be
        // empty just because it was too early.
        QTest::qWait(50);
        QVERIFY(backend.requests().isEmpty());
        QVERIFY(PosCloseAttemptStore::outbox(partialTestData(backend)).all().isEmpty());
    }

    // The written form is what the fingerprint covers: it must not change between releases.
    void envelopeIsPinned()
    {
        PosPartialCloseLine line = partialTestLine(QStringLiteral("1"), QStringLiteral("77"), 1.5);
        // The ampersand must come out as &amp; in the Reference element, which pins the escaping
        // of field texts.
        line.reference = QStringLiteral("R&1");
        // The inputs show what is normalised and what is not. The document type " nc " keeps its
        // spaces and case, while the source type " vb " becomes VB. The amount stays 12,50 in the
        // header but is 12.50 in the payment, and the quantity 1.5 gets three decimals. Series A
        // goes to Serial, as part of the source, and B to Serie.
        const QString built = PosPartialCloseContract::buildSoapEnvelope(
            QStringLiteral("12,50"), QString(), QStringLiteral(" nc "), QStringLiteral("a@b.pt"), {line},
            QStringLiteral("Ana"), QStringLiteral("123"), QStringLiteral(" vb "), QStringLiteral("NU"),
            {PosInvoicePaymentPart{QStringLiteral("MB"), QStringLiteral("Multibanco"), QStringLiteral("12,50")}},
            QStringLiteral("Devolução"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("S1"),
            QStringLiteral("7"), QStringLiteral("501234567"), QStringLiteral("57"));
        // Written out in full, so a change in element order, spacing or number format fails here.
        // Only the service namespace is taken from the deployment settings, so the pin holds for
        // any value of it. The ticket appears twice, as Query and as Talao, and the empty ComId is
        // still written as an attribute.
        const QString expected =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><Mob xmlns=\"")
            + QString::fromUtf8(Deployment::serviceNamespace)
            + QStringLiteral("\"><Session>S1</Session><job><xml ComId=\"\"><Action>POS.PartialClose</Action>"
                             "<Version>1.0</Version><Query>57</Query><Table>7</Table><Talao>57</Talao>"
                             "<Doc_Type> nc </Doc_Type><Serie>B</Serie><Payment_Type>NU</Payment_Type>"
                             "<Amount>12,50</Amount><Contribuinte>501234567</Contribuinte><Nome>Ana</Nome>"
                             "<Telefone></Telefone><Email>a@b.pt</Email><Original_Doc_Type>VB</Original_Doc_Type>"
                             "<Serial>A</Serial><Number>123</Number><Raison>Devolução</Raison><Linhas><Linha>"
                             "<Numero_Linha>1</Numero_Linha><Numero_Linha_Documento>77</Numero_Linha_Documento>"
                             "<Reference>R&amp;1</Reference><Quantity>1.500</Quantity></Linha></Linhas>"
                             "<Pagamentos><Pagamento><Payment_Type>MB</Payment_Type><Amount>12.50</Amount>"
                             "</Pagamento></Pagamentos></xml></job></Mob></soap:Body></soap:Envelope>");
        QCOMPARE(built, expected);
    }

    // With an empty list of parts the builder still writes one payment, made from the payment type
    // and the full amount of the close.
    void withoutPaymentPartsOnePaymentCarriesTheClose()
    {
        const QString built = PosPartialCloseContract::buildSoapEnvelope(
            QStringLiteral("12,50"), QStringLiteral("C1"), QStringLiteral("FT"), QString(),
            {partialTestLine(QStringLiteral("1"), QStringLiteral("77"), 2)}, QString(), QString(), QString(),
            QStringLiteral("NU"), {}, QString(), QString(), QStringLiteral("A"), QStringLiteral("S1"),
            QStringLiteral("7"), QStringLiteral("501234567"), QStringLiteral("57"));
        QVERIFY(built.contains(QStringLiteral("<Pagamentos><Pagamento><Payment_Type>NU</Payment_Type><Amount>12.50"
                                              "</Amount></Pagamento></Pagamentos>")));
        // The header amount keeps the comma it was given, although the payment in the same
        // envelope has a point. Using one form for both would change the written request.
        QVERIFY(built.contains(QStringLiteral("<Amount>12,50</Amount><Contribuinte>")));
        QVERIFY(built.contains(QStringLiteral("<Email></Email><Linhas>"))); // no credit-note block
        QVERIFY(built.contains(QStringLiteral("<Quantity>2.000</Quantity>")));
    }

    // No source field is blank here: number 1, type FT, series A and reason x are given. The
    // builder refuses all the same, so filling the fields in is not enough for a DB document.
    void creditNoteNeedsItsSource()
    {
        try {
            PosPartialCloseContract::buildSoapEnvelope(
                QStringLiteral("1"), QString(), QStringLiteral("DB"), QString(),
                {partialTestLine(QStringLiteral("1"), QStringLiteral("77"), 1)}, QString(), QStringLiteral("1"),
                QStringLiteral("FT"), QStringLiteral("NU"), {}, QStringLiteral("x"), QStringLiteral("A"),
                QStringLiteral("B"), QStringLiteral("S1"), QStringLiteral("7"), QStringLiteral("501234567"),
                QStringLiteral("57"));
            // Reached only if the builder throws nothing; without it a missing refusal would pass
            // unnoticed.
            QFAIL("accepted");
        } catch (const FormatError &error) {
            QCOMPARE(error.message(), QStringLiteral("CREDIT_NOTE_REFERENCE_REQUIRED"));
        }
    }

    // The expected identifier is C1 throughout. Rows with an empty error must parse and give the
    // issued ticket; the others must fail with exactly the message listed.
    void parseAck_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("error"); // empty: accepted
        QTest::addColumn<QString>("issued");
        QTest::newRow("status in lower case")
            << partialTestReply("<Status>ok</Status><ComId>C1</ComId><Talao_Emitido>901</Talao_Emitido>"
                                "<Talao_Restante>57</Talao_Restante>")
            << "" << "901";
        // Field names match without regard to case, hyphens or underscores, and CommandId is
        // accepted for ComId: talao-emitido and TalaoRestante are read like Talao_Emitido and
        // Talao_Restante.
        QTest::newRow("names written differently")
            << partialTestReply("<status>OK</status><CommandId>C1</CommandId><talao-emitido>902</talao-emitido>"
                                "<TalaoRestante>57</TalaoRestante>")
            << "" << "902";
        // The result leaf holds a whole document as text, with a root R of its own. It has to be
        // parsed a second time before any field can be found.
        QTest::newRow("escaped inside the result")
            << partialTestReply("&lt;R&gt;&lt;Status&gt;OK&lt;/Status&gt;&lt;ComId&gt;C1&lt;/ComId&gt;"
                                "&lt;NovoTalao&gt;903&lt;/NovoTalao&gt;&lt;Talao_Restante&gt;57&lt;/Talao_Restante&gt;"
                                "&lt;/R&gt;")
            << "" << "903";
        // The status the server sent is copied into the message, so ERRO shows up in it.
        QTest::newRow("refused") << partialTestReply("<Status>ERRO</Status><ComId>C1</ComId>")
                                 << "POS.PartialClose retornou ERRO." << "";
        QTest::newRow("no status") << partialTestReply("<ComId>C1</ComId>") << "POS.PartialClose sem Status=OK." << "";
        // Everything but the identifier is valid, so an OK meant for another request is not taken
        // for this one.
        QTest::newRow("other request")
            << partialTestReply("<Status>OK</Status><ComId>C2</ComId><Talao_Emitido>9</Talao_Emitido>"
                                "<Talao_Restante>57</Talao_Restante>")
            << "ComId da resposta POS.PartialClose não corresponde ao pedido." << "";
        QTest::newRow("no issued ticket")
            << partialTestReply("<Status>OK</Status><ComId>C1</ComId><Talao_Restante>57</Talao_Restante>")
            << "Resposta POS.PartialClose sem Talao_Emitido." << "";
        QTest::newRow("no remaining ticket")
            << partialTestReply("<Status>OK</Status><ComId>C1</ComId><Talao_Emitido>9</Talao_Emitido>")
            << "Resposta POS.PartialClose sem Talao_Restante." << "";
        // The first field of the reply wins, whichever listed name it carries.
        QTest::newRow("refusal before an OK")
            << partialTestReply("<STATUS>ERRO</STATUS><Status>OK</Status><ComId>C1</ComId>"
                                "<Talao_Emitido>9</Talao_Emitido><Talao_Restante>57</Talao_Restante>")
            << "POS.PartialClose retornou ERRO." << "";
        QTest::newRow("other request before this one")
            << partialTestReply("<Status>OK</Status><CommandId>C2</CommandId><ComId>C1</ComId>"
                                "<Talao_Emitido>9</Talao_Emitido><Talao_Restante>57</Talao_Restante>")
            << "ComId da resposta POS.PartialClose não corresponde ao pedido." << "";
        // Both names mean the issued ticket. The reply has NovoTalao first, so 905 wins over 906
        // whichever name the parser lists first.
        QTest::newRow("issued ticket by reply order")
            << partialTestReply("<Status>OK</Status><ComId>C1</ComId><NovoTalao>905</NovoTalao>"
                                "<Talao_Emitido>906</Talao_Emitido><Talao_Restante>57</Talao_Restante>")
            << "" << "905";
        QTest::newRow("blank") << "  " << "POS.PartialClose sem resposta." << "";
        // Text that cannot be parsed also surfaces as a FormatError, with a message of its own, so
        // the caller handles one error type.
        QTest::newRow("not XML") << "Erro interno <" << "Resposta POS.PartialClose inválida." << "";
    }

    // Both outcomes are covered in either direction: a bad reply that is accepted fails on the
    // empty-error check, and a good one that throws fails because its message is compared with an
    // empty string.
    void parseAck()
    {
        QFETCH(QString, reply);
        QFETCH(QString, error);
        QFETCH(QString, issued);
        try {
            const PosPartialCloseAck ack = PosPartialCloseContract::parseAck(reply, QStringLiteral("C1"));
            QVERIFY2(error.isEmpty(), "accepted");
            QCOMPARE(ack.issuedTicket, issued);
            // The acknowledgement keeps the reply text unchanged, even where the fields came from
            // an escaped document inside it.
            QCOMPARE(ack.reply, reply);
        } catch (const FormatError &e) {
            QCOMPARE(e.message(), error);
        }
    }

    // In the replies {id} stands for the identifier of the request, put in by the test. A row
    // without it has an identifier that cannot match, or none.
    void editTicketConfirmation_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("ticket");
        QTest::addColumn<QString>("reply"); // "<ledger>": the stateful back end
        QTest::addColumn<QString>("error");
        const QString copyRefused = QStringLiteral("O servidor não confirmou a operação. Atualize o talão antes de repetir.");
        QTest::newRow("discount") << "POS.Discount" << "57" << "<ledger>" << "";
        // Ticket 0 asks for a copy into a new ticket. The reply must then name a real one, which
        // is why the next row, answered with 0, counts as unconfirmed.
        QTest::newRow("copy into a new ticket") << "POS.Copy" << "0" << "<ledger>" << "";
        QTest::newRow("copy answered with ticket 0")
            << "POS.Copy" << "0" << "<Status>OK</Status><ComId>{id}</ComId><Talao>0</Talao>" << copyRefused;
        QTest::newRow("copy answered without ticket") << "POS.Copy" << "0" << "<Status>OK</Status><ComId>{id}</ComId>"
                                                      << copyRefused;
        QTest::newRow("other ticket") << "POS.Discount" << "57"
                                      << "<Status>OK</Status><ComId>{id}</ComId><Talao>58</Talao>"
                                      << "O servidor não confirmou a operação. Atualize o talão antes de repetir.";
        QTest::newRow("other request") << "POS.Copy" << "57" << "<Status>OK</Status><ComId>X</ComId><Talao>57</Talao>"
                                       << copyRefused;
        // When the reply gives a reason, the caller sees that text in place of the general
        // message.
        QTest::newRow("the back end's reason") << "POS.Copy" << "57" << "<Error>Documento anulado</Error>"
                                               << "Documento anulado";
        QTest::newRow("no answer") << "POS.Discount" << "57" << ""
                                   << "O servidor não confirmou a operação. Atualize o talão antes de repetir.";
    }

    // An edit counts as done only if the reply confirms it for this request and ticket. The rows
    // marked <ledger> also check the fields that were sent.
    void editTicketConfirmation()
    {
        QFETCH(QString, action);
        QFETCH(QString, ticket);
        QFETCH(QString, reply);
        QFETCH(QString, error);
        FakeBackend backend;
        PosBackendFixture::PosWriteLedger ledger(backend);
        const QString requestId = QStringLiteral("REQ-1");
        if (reply != u"<ledger>") {
            const QString content = QString(reply).replace(QStringLiteral("{id}"), requestId);
            // The content is captured by value because the handler runs later, inside awaitTask,
            // when the local string is gone. Empty content becomes a 404, so the row without an
            // answer gets no usable reply.
            backend.on(QStringLiteral("Mob"), action, [content](const FakeBackend::Request &) {
                return content.isEmpty() ? FakeBackend::Reply{404, QByteArray()}
                                         : PosBackendFixture::mobReply(content.toUtf8());
            });
        }
        const auto outcome = awaitTask(PosService::editTicket(action, requestId, partialTestData(backend),
                                                              QStringLiteral("007"), ticket, QStringLiteral("FT"),
                                                              QStringLiteral("A"), QStringLiteral("12"), 10, 0));
        // Checked before the error rows return, so it holds for them too: an unconfirmed edit is
        // not sent again.
        QCOMPARE(backend.requests().size(), 1);
        if (!error.isEmpty()) {
            QCOMPARE(QString::fromStdString(outcome.what()), error);
            return;
        }
        QVERIFY2(outcome.ok(), outcome.what().c_str());
        const FakeBackend::Request &seen = backend.requests().constFirst();
        QVERIFY(!seen.bodyText().startsWith(QStringLiteral("<?xml"))); // short form
        QCOMPARE(PosBackendFixture::requestElementNames(seen),
                 (QStringList{"Action", "Version", "Query", "Table", "Doc_Type", "Serie", "Number", "Discount", "Amount"}));
        const Row fields = PosBackendFixture::requestFields(seen);
        // The caller's own identifier goes out as the ComId; the service does not make one up for
        // an edit.
        QCOMPARE(PosBackendFixture::comId(seen), requestId);
        // Table 007 is sent as 7, the discount 10 with five decimals and the amount 0 with two.
        QCOMPARE(fields.value(QStringLiteral("Table")), QStringLiteral("7"));
        QCOMPARE(fields.value(QStringLiteral("Discount")), QStringLiteral("10.00000"));
        QCOMPARE(fields.value(QStringLiteral("Amount")), QStringLiteral("0.00"));
        QCOMPARE(ledger.applied(action), 1);
    }

    // editTicket takes an action name as text, so a name it does not handle, here POS.Close, must
    // be stopped before anything is sent.
    void editTicketRefusesOtherActions()
    {
        FakeBackend backend;
        const auto outcome = awaitTask(PosService::editTicket(QStringLiteral("POS.Close"), QStringLiteral("R"),
                                                              partialTestData(backend), QStringLiteral("1"),
                                                              QStringLiteral("57")));
        QCOMPARE(outcome.errorAs<ArgumentError>()->name(), QStringLiteral("action"));
        QTest::qWait(50);
        QVERIFY(backend.requests().isEmpty());
    }

    void joinTables_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<QString>("reply"); // "<ledger>", or a reply's content; "-": nothing sent
        QTest::addColumn<QString>("error");
        QTest::newRow("joined") << "57" << QStringList{"58", "59"} << "<ledger>" << "";
        // The spaces around 57 are deliberate. Sources must be trimmed before they are compared
        // with the destination, or a ticket could be joined to itself.
        QTest::newRow("destination among sources") << "57" << QStringList{"58", " 57 "} << "-" << "Invalid tickets";
        QTest::newRow("no sources") << "57" << QStringList{} << "-" << "Invalid tickets";
        QTest::newRow("source not a number") << "57" << QStringList{"5a"} << "-" << "Invalid tickets";
        QTest::newRow("destination not a number") << "x" << QStringList{"58"} << "-" << "Invalid tickets";
        // Status is OK and the destination is right, but the reply has no ComId, and that is not
        // accepted as a confirmation.
        QTest::newRow("status without OK") << "57" << QStringList{"58"} << "<Status>OK</Status><Talao_Destino>57</Talao_Destino>"
                                           << "POS.JoinTables: no confirmation";
        QTest::newRow("fault") << "57" << QStringList{"58"} << "<faultstring>Mesa fechada</faultstring>" << "Mesa fechada";
    }

    // Rows marked "-" must fail on their arguments with nothing sent; the others send exactly one
    // request, whatever the reply.
    void joinTables()
    {
        QFETCH(QString, destination);
        QFETCH(QStringList, sources);
        QFETCH(QString, reply);
        QFETCH(QString, error);
        FakeBackend backend;
        PosBackendFixture::PosWriteLedger ledger(backend);
        if (reply != u"<ledger>" && reply != u"-") {
            backend.on(QStringLiteral("Mob"), QStringLiteral("POS.JoinTables"), [reply](const FakeBackend::Request &) {
                return PosBackendFixture::mobReply(reply.toUtf8());
            });
        }
        const auto outcome = awaitTask(
            PosService::joinTables(QStringLiteral("REQ-2"), partialTestData(backend), destination, sources));
        // Only the rows that expect no request need the wait; for the others the reply has already
        // been awaited.
        QTest::qWait(reply == u"-" ? 50 : 0);
        QCOMPARE(backend.requests().size(), reply == u"-" ? 0 : 1);
        if (!error.isEmpty()) {
            QCOMPARE(QString::fromStdString(outcome.what()), error);
            if (reply == u"-") {
                QVERIFY(outcome.errorAs<ArgumentError>().has_value());
            }
            return;
        }
        QVERIFY2(outcome.ok(), outcome.what().c_str());
        QCOMPARE(PosBackendFixture::requestElementNames(backend.requests().constFirst()),
                 (QStringList{"Action", "Version", "DestinationTicket", "SourceTickets"}));
        // The sources travel in one element, joined by commas in the order given: 58 and 59 become
        // 58,59.
        QCOMPARE(PosBackendFixture::requestFields(backend.requests().constFirst()).value(QStringLiteral("SourceTickets")),
                 QStringLiteral("58,59"));
        QCOMPARE(ledger.applied(QStringLiteral("POS.JoinTables")), 1);
    }
};

// Runs the tests with a QCoreApplication, which gives the event loop without a GUI. The moc file
// is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestPosPartialClose)
#include "tst_pos_partial_close.moc"
