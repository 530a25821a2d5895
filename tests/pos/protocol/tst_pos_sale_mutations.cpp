/*
 * Checks the PosService calls that change a sale, such as inserting a line, adding a payment or
 * closing a ticket, against a FakeBackend that records each request. Table rows name an operation
 * and its arguments, mutationTestRun turns them into a call, and awaitTask returns an outcome
 * holding either a value or an error. A PosWriteLedger attached to the backend counts what was
 * applied, and can lose or delay replies. The later tests use that to pin down how a close behaves
 * when no answer comes: what the caller gets, which request id a repeat carries and how long it
 * waits.
 */
#include "platform/errors/format_error.h"
#include "pos/protocol/pos_service.h"
#include "pos/protocol/shared_functions.h"

#include "await_task.h"
#include "fake_backend.h"
#include "fake_plugins.h"
#include "pos_backend_fixture.h"
#include "pos_test_environment.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

using namespace std::chrono_literals;

namespace {
// The user name stays unset here; the test with a second cashier fills it in. Pointing apiUrl at
// the caller's own backend keeps each test's requests apart.
GlobalData mutationTestData(const FakeBackend &backend)
{
    GlobalData data;
    data.empresa = QStringLiteral("EMP1");
    data.sessao = QStringLiteral("0f8fa1c2-9d3e-4b7a-8c6d-112233445566");
    data.apiUrl = backend.url().toString();
    return data;
}

// Runs one mutation by name with its inputs after the session record.
QCoro::Task<std::optional<QString>> mutationTestRun(QString operation, GlobalData data, QStringList a)
{
    // QStringList::value() gives an empty string past the end of the list, so a row may leave out
    // trailing arguments. Price and discount fall back to "0" instead: the six-argument insert row
    // ends up sending Price=0 and Discount=0.
    if (operation == u"insertPOS") {
        return PosService::insertPOS(a.value(0), data, a.value(1), a.value(2), a.value(3).toInt(), a.value(4),
                                     a.value(5), a.value(6, QStringLiteral("0")), a.value(7, QStringLiteral("0")));
    }
    if (operation == u"posVat") {
        return PosService::posVat(data, a.value(0), a.value(1), a.value(2), a.value(3), a.value(4));
    }
    if (operation == u"clearTalaoPaymentsPOS") {
        return PosService::clearTalaoPaymentsPOS(data, a.value(0));
    }
    // The payment part takes its first three arguments in the order type, method, amount: "MB",
    // "Multibanco", "12,50" go out as Payment_Type, Method and Amount. The ticket number comes
    // last.
    if (operation == u"addTalaoPaymentPOS") {
        return PosService::addTalaoPaymentPOS(data, PosInvoicePaymentPart{a.value(0), a.value(1), a.value(2)},
                                              a.value(3));
    }
    if (operation == u"closePOS") {
        // amount, tax id, type, e-mail, name, source number, source type, payment, reason, source series, series, ticket
        return PosService::closePOS(a.value(0), a.value(1), data, a.value(2), a.value(3), a.value(4), a.value(5),
                                    a.value(6), a.value(7), a.value(8), a.value(9), a.value(10), a.value(11));
    }
    // Stops the whole test program, so a mistyped operation name in a row cannot pass unnoticed.
    qFatal("unknown operation");
}

// Reads the id from the raw request text. Without a match the result is an empty string, and two
// empty strings compare equal, so a test that expects equal ids must first check that one is not
// empty.
QString closeRequestComId(const FakeBackend::Request &request)
{
    static const QRegularExpression pattern(QStringLiteral("ComId=\"([^\"]*)\""));
    return pattern.match(request.bodyText()).captured(1);
}

// Fixes every input of the close except the session and the payment. Two calls with the same
// payment therefore ask for the same close, and a different payment makes it another one, which is
// the distinction the lost-reply tests rely on.
QCoro::Task<std::optional<QString>> closeTicket57(GlobalData data, QString payment)
{
    return PosService::closePOS(QStringLiteral("10,00"), QStringLiteral("501234567"), std::move(data),
                                QStringLiteral("FT"), QString(), QString(), QString(), QString(), std::move(payment),
                                QString(), QString(), QStringLiteral("A"), QStringLiteral("57"));
}
} // namespace

// Qt Test runs the private slots as tests and feeds each one the rows of the slot with the same
// name plus "_data". Each test creates its own backend and ledger, so request and ticket counts
// start from zero.
class TestPosSaleMutations : public QObject
{
    Q_OBJECT

private:
    FakePlugins m_fakes;

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    void init()
    {
        resetPosTestEnvironment(m_fakes);
        // A failed check returns from its test at once, which would skip the reset at the end of
        // closeWaitsForItsOwnDeadline. Clearing the override here keeps a shortened close timeout
        // out of the next test.
        PosService::setCloseTimeoutForTesting(std::nullopt);
    }

    void mutationSendsItsElements_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("elements"); // name=value after Action and Version, in order
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("version");

        // Surrounding blanks are trimmed and the table loses its leading zeros, so "007" goes out
        // as Table=7, while the position keeps its zero as 01. The decimal comma in "1,5" is sent
        // unchanged. The sixth argument, "2.0", becomes the Version.
        QTest::newRow("insert") << "insertPOS" << QStringList{" I ", "007", " 01 ", "3", " REF ", "2.0", " 1,5 ", " 0 "}
                                << QStringList{"Query=", "Command=I", "Reference=REF", "Quantity=3", "Price=1,5",
                                               "Discount=0", "Table=7", "Position=01"}
                                << "POS.Insert" << "2.0";
        // A position of blanks is sent as 00. A quantity of 0 and an empty reference are accepted
        // and still get their elements.
        QTest::newRow("insert with blank position") << "insertPOS" << QStringList{"R", "5", "  ", "0", "", "1.0"}
                                                    << QStringList{"Query=", "Command=R", "Reference=", "Quantity=0",
                                                                   "Price=0", "Discount=0", "Table=5", "Position=00"}
                                                    << "POS.Insert" << "1.0";
        // The arguments run customer, table, position, ticket, tax id, which differs from the
        // order on the wire. An empty position becomes 00 here too.
        QTest::newRow("vat") << "posVat" << QStringList{" C1 ", "12", "", " 57 ", " 501234567 "}
                             << QStringList{"Query=57", "Table=12", "Position=00", "VatNumber=501234567", "Entity=C1"}
                             << "Pos.Vat" << "2.0";
        // The ticket number travels twice, as Query and as Talao.
        QTest::newRow("clear payments") << "clearTalaoPaymentsPOS" << QStringList{"57"}
                                        << QStringList{"Query=57", "Talao=57"} << "POS.Payment.Clear" << "1.0";
        QTest::newRow("add payment") << "addTalaoPaymentPOS" << QStringList{"MB", "Multibanco", "12,50", "57"}
                                     << QStringList{"Query=57", "Talao=57", "Payment_Type=MB", "Amount=12,50",
                                                    "Method=Multibanco"}
                                     << "POS.Payment.Add" << "1.0";
        // Empty optional values still produce their elements, as Telefone shows. The elements
        // describing a source document are left out altogether for an ordinary close.
        QTest::newRow("close") << "closePOS"
                               << QStringList{"10,00", "501234567", "FT", "a@b.pt", "Ana", "", "", "NU", "", "", "A", "57"}
                               << QStringList{"Query=57", "Doc_Type=FT", "Serie=A", "Payment_Type=NU", "Amount=10,00",
                                              "Contribuinte=501234567", "Nome=Ana", "Telefone=", "Email=a@b.pt"}
                               << "POS.Close" << "1.0";
        // The document type is recognised in lower case but sent as typed, "nc", whereas the
        // source type " vb " is trimmed and raised to VB. Two series are involved: B, for the new
        // document, goes into Serie, and A, from the source document, goes into Serial.
        QTest::newRow("credit note in lower case")
            << "closePOS"
            << QStringList{"5,00", "501234567", "nc", "", "", "123", " vb ", "NU", "Devolução", "A", "B", "57"}
            << QStringList{"Query=57", "Doc_Type=nc", "Serie=B", "Payment_Type=NU", "Amount=5,00",
                           "Contribuinte=501234567", "Nome=", "Telefone=", "Email=", "Original_Doc_Type=VB", "Serial=A",
                           "Number=123", "Raison=Devolução"}
            << "POS.Close" << "1.0";
        // The tax id 999999990 is accepted for a VB; refusalSendsNothing shows the same id refused
        // for an FT.
        QTest::newRow("generic customer on a receipt")
            << "closePOS" << QStringList{"1,00", "999999990", "VB", "", "", "", "", "NU", "", "", "A", "57"}
            << QStringList{"Query=57", "Doc_Type=VB", "Serie=A", "Payment_Type=NU", "Amount=1,00",
                           "Contribuinte=999999990", "Nome=", "Telefone=", "Email="}
            << "POS.Close" << "1.0";
    }

    void mutationSendsItsElements()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, args);
        QFETCH(QStringList, elements);
        QFETCH(QString, action);
        QFETCH(QString, version);
        FakeBackend backend;
        PosBackendFixture::PosWriteLedger ledger(backend);
        const auto outcome = awaitTask(mutationTestRun(operation, mutationTestData(backend), args));
        QVERIFY2(outcome.ok(), outcome.what().c_str());
        QCOMPARE(backend.requests().size(), 1);
        // The size check above has to come first, because constFirst() on an empty list is
        // undefined behaviour.
        const FakeBackend::Request &seen = backend.requests().constFirst();
        // The acknowledgement names this very request.
        QVERIFY(outcome.value->value_or(QString()).contains(PosBackendFixture::comId(seen)));
        // Comparing the complete list of names checks the order and also catches an extra or
        // missing element, which the value checks further down would not notice.
        QStringList names{QStringLiteral("Action"), QStringLiteral("Version")};
        for (const QString &entry : elements) {
            names.append(entry.section(QLatin1Char('='), 0, 0));
        }
        QCOMPARE(PosBackendFixture::requestElementNames(seen), names);
        const Row fields = PosBackendFixture::requestFields(seen);
        QCOMPARE(fields.value(QStringLiteral("Action")), action);
        QCOMPARE(fields.value(QStringLiteral("Version")), version);
        // Splits at the first equals sign only, so a value could itself contain one. An entry such
        // as "Query=" expects an empty value.
        for (const QString &entry : elements) {
            QCOMPARE(fields.value(entry.section(QLatin1Char('='), 0, 0)), entry.section(QLatin1Char('='), 1));
        }
        // Looks at what the backend carried out, not just at what it received: the action must
        // have taken effect exactly once.
        QCOMPARE(ledger.applied(action), 1);
    }

    void refusalSendsNothing_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        const QString mesa = QStringLiteral("Mesa/comanda inválida. Use um número entre 0 e 999999.");
        // The table must consist of digits alone, so "12a" is refused; the next row breaks the
        // upper limit, since 1234567 is above 999999.
        QTest::newRow("insert bad table") << "insertPOS" << QStringList{"I", "12a", "00", "1", "R", "1.0"} << mesa;
        QTest::newRow("vat bad table") << "posVat" << QStringList{"C1", "1234567", "", "57", "501234567"} << mesa;
        QTest::newRow("invoice with generic tax id")
            << "closePOS" << QStringList{"1,00", "999999990", "FT", "", "", "", "", "NU", "", "", "A", "57"}
            << "TAX_ID_REQUIRED";
        // Number, reason and series are all present, so the refusal comes from the source type
        // alone: an FT is not accepted where the lower-case credit note row passes with a VB.
        QTest::newRow("credit note from an invoice")
            << "closePOS" << QStringList{"1,00", "501234567", "NC", "", "", "123", "FT", "NU", "x", "A", "B", "57"}
            << "CREDIT_NOTE_REFERENCE_REQUIRED";
        // A reason made of blanks counts as missing. The row uses type DB, which shows that the
        // source document rule is not limited to NC.
        QTest::newRow("credit note without reason")
            << "closePOS" << QStringList{"1,00", "501234567", "DB", "", "", "123", "RC", "NU", "  ", "A", "B", "57"}
            << "CREDIT_NOTE_REFERENCE_REQUIRED";
        QTest::newRow("credit note without number")
            << "closePOS" << QStringList{"1,00", "501234567", "NC", "", "", "", "VB", "NU", "x", "A", "B", "57"}
            << "CREDIT_NOTE_REFERENCE_REQUIRED";
    }

    void refusalSendsNothing()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        FakeBackend backend;
        PosBackendFixture::PosWriteLedger ledger(backend);
        const auto outcome = awaitTask(mutationTestRun(operation, mutationTestData(backend), args));
        QVERIFY(outcome.errorAs<FormatError>().has_value());
        QCOMPARE(QString::fromStdString(outcome.what()), message);
        // The refusal has already been reported at this point. Waiting while events are processed
        // gives a request that was started anyway the time to reach the backend and be counted.
        QTest::qWait(50);
        QVERIFY(backend.requests().isEmpty());
    }

    // A close whose reply is lost is never posted again by the transport: one document.
    void lostCloseReplyIssuesOneDocument()
    {
        FakeBackend backend;
        PosBackendFixture::PosWriteLedger ledger(backend);
        // Only the reply is dropped; the backend still does the work, which is why one ticket is
        // counted as issued below although the caller gets no answer.
        ledger.loseNextReplies(1);
        const auto outcome = awaitTask(PosService::closePOS(
            QStringLiteral("10,00"), QStringLiteral("501234567"), mutationTestData(backend), QStringLiteral("FT"),
            QString(), QString(), QString(), QString(), QStringLiteral("NU"), QString(), QString(), QStringLiteral("A"),
            QStringLiteral("57")));
        QVERIFY2(outcome.ok(), outcome.what().c_str());
        // A lost reply is not an error: the task succeeds with an empty optional, so a caller has
        // to tell "no answer" apart from both success and failure.
        QVERIFY(!outcome.value->has_value());
        // Leaves time for an automatic second post to show up before the requests are counted.
        QTest::qWait(300);
        QCOMPARE(backend.requests().size(), 1);
        QCOMPARE(ledger.state().issuedTickets, 1);
    }

    // A close whose reply was lost keeps its request id for the next attempt, whoever makes
    // it: the back end answers the repeat with what it did, and issues one document.
    void closeRepeatedAfterALostReplyKeepsItsId_data()
    {
        QTest::addColumn<QString>("retryUser"); // empty: the same cashier
        QTest::newRow("same cashier") << QString();
        QTest::newRow("another cashier signed in") << QStringLiteral("marta");
    }
    void closeRepeatedAfterALostReplyKeepsItsId()
    {
        QFETCH(QString, retryUser);
        FakeBackend backend;
        PosBackendFixture::PosWriteLedger ledger(backend);
        ledger.loseNextReplies(1);
        GlobalData data = mutationTestData(backend);
        const auto lost = awaitTask(closeTicket57(data, QStringLiteral("NU")));
        QVERIFY2(lost.ok(), lost.what().c_str());
        QVERIFY(!lost.value->has_value());
        // The second cashier has another user and another session. An id built by newComId for
        // this session would start with aabbccddeeff instead of 112233445566, so equal ids below
        // show that the first one was kept and not built again.
        if (!retryUser.isEmpty()) {
            data.utilizador = retryUser;
            data.sessao = QStringLiteral("7d1e0b55-3c2a-4f6e-9b8d-aabbccddeeff");
        }
        const auto repeated = awaitTask(closeTicket57(data, QStringLiteral("NU")));
        QVERIFY2(repeated.ok(), repeated.what().c_str());
        QVERIFY(repeated.value->has_value());
        QCOMPARE(backend.requests().size(), 2);
        const QString first = closeRequestComId(backend.requests().at(0));
        QVERIFY(!first.isEmpty());
        QCOMPARE(closeRequestComId(backend.requests().at(1)), first);
        // Two requests arrived but one document was issued: the shared id lets the backend see the
        // second close as a repeat. With a fresh id it would count as a new sale.
        QCOMPARE(ledger.state().issuedTickets, 1);
        QVERIFY(repeated.value->value().contains(first));

        // Answered: the next close of the ticket is a write of its own.
        const auto next = awaitTask(closeTicket57(data, QStringLiteral("NU")));
        QVERIFY2(next.ok(), next.what().c_str());
        QCOMPARE(backend.requests().size(), 3);
        // The inputs are the same as before, yet the id must change. Once a reply has arrived the
        // kept id is given up; holding on to it would make a later close look like a repeat.
        QVERIFY(closeRequestComId(backend.requests().at(2)) != first);
    }

    // Another close asked after a lost reply (another payment) is a write of its own.
    void otherCloseAfterALostReplyHasItsOwnId()
    {
        FakeBackend backend;
        PosBackendFixture::PosWriteLedger ledger(backend);
        ledger.loseNextReplies(1);
        const GlobalData data = mutationTestData(backend);
        QVERIFY(awaitTask(closeTicket57(data, QStringLiteral("NU"))).ok());
        // The kept id belongs to the exact close that went unanswered. Sending it with payment MB
        // would present a different request to the backend as a repeat of the NU one.
        const auto other = awaitTask(closeTicket57(data, QStringLiteral("MB")));
        QVERIFY2(other.ok(), other.what().c_str());
        QVERIFY(other.value->has_value());
        QCOMPARE(backend.requests().size(), 2);
        QVERIFY(closeRequestComId(backend.requests().at(1)) != closeRequestComId(backend.requests().at(0)));
    }

    // Closes wait longer than the transport's default.
    void closeWaitsForItsOwnDeadline()
    {
        FakeBackend backend;
        PosBackendFixture::PosWriteLedger ledger(backend);
        // The delay of 400 ms lies between the two limits set next: longer than the general 150
        // ms, shorter than the 3 s for closes. The same slow backend must therefore answer the
        // close and leave the clearing of payments without a reply.
        ledger.delayReplies(400);
        SharedFunctions::setDefaultTimeoutForTesting(150ms);
        PosService::setCloseTimeoutForTesting(3s);
        const GlobalData data = mutationTestData(backend);
        const auto closed = awaitTask(PosService::closePOS(
            QStringLiteral("10,00"), QStringLiteral("501234567"), data, QStringLiteral("FT"), QString(), QString(),
            QString(), QString(), QStringLiteral("NU"), QString(), QString(), QStringLiteral("A"), QStringLiteral("57")));
        QVERIFY2(closed.ok(), closed.what().c_str());
        QVERIFY(closed.value->has_value());
        const auto cleared = awaitTask(PosService::clearTalaoPaymentsPOS(data, QStringLiteral("57")));
        QVERIFY2(cleared.ok(), cleared.what().c_str());
        // Running out of time gives an empty optional and no error, just as a lost reply does.
        QVERIFY(!cleared.value->has_value());
        QCOMPARE(PosService::closeTimeout(), 3000ms);
        PosService::setCloseTimeoutForTesting(std::nullopt);
        // Passing nullopt removes the override, and the regular close limit of two minutes applies
        // again.
        QCOMPARE(PosService::closeTimeout(), 120000ms);
    }
};

// Starts the tests with a QCoreApplication, which supplies the event loop without needing a
// display. The .moc include that follows is required because the Q_OBJECT class is defined in a
// .cpp file.
QTEST_GUILESS_MAIN(TestPosSaleMutations)
#include "tst_pos_sale_mutations.moc"
