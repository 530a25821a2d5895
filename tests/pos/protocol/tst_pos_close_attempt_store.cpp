/*
 * Checks that the close of a ticket keeps its ComId until it is answered, so that a repeat after a
 * lost reply or a restart cannot issue a second document. A test sends a close through
 * closeTestAttempt, which makes a new store each time, so whatever links two attempts has to come
 * from the outbox or from state outside the object. The back end, often with a PosWriteLedger that
 * delays or loses replies, shows what was sent and how many tickets were issued. keptRecord reads
 * the row left behind, and keepCloseRow plants one.
 */
#include "platform/data/ordered_json.h"
#include "pos/protocol/close/pos_close_attempt_record.h"
#include "pos/protocol/close/pos_close_attempt_store.h"
#include "pos/protocol/close/pos_close_record_unavailable_exception.h"
#include "pos/protocol/close/pos_close_pending_exception.h"
#include "pos/protocol/close/pos_close_uncertain_exception.h"
#include "pos/protocol/pos_service.h"
#include "pos/protocol/shared_functions.h"

#include "await_task.h"
#include "fake_backend.h"
#include "fake_plugins.h"
#include "pos_backend_fixture.h"
#include "pos_test_environment.h"

#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {
// The request id is the one thing left open, so the store can build the same close again under any
// id. The session goes into the envelope, which is why signing in again makes a different close.
// Everything is captured by value, as the builder outlives this call.
PosCloseAttemptStore::BodyBuilder closeTestBody(QString sessionId, QString ticket, QString selection)
{
    return [sessionId, ticket, selection](const QString &requestId) {
        PosElements elements;
        elements.append({QStringLiteral("Action"), QStringLiteral("POS.PartialClose")});
        elements.append({QStringLiteral("Version"), QStringLiteral("1.0")});
        elements.append({QStringLiteral("Query"), ticket});
        elements.append({QStringLiteral("Talao"), ticket});
        elements.append({QStringLiteral("Linhas"), selection});
        return PosService::fullEnvelope(sessionId, requestId, elements);
    };
}

// A reply counts only if it says OK and names the ComId that was sent. An OK carrying the id of
// another request, as in unacceptedReplyIsNotStored, is not an acknowledgement of this one.
bool closeTestAccepted(const QString &reply, const QString &requestId)
{
    return reply.contains(QStringLiteral("<Status>OK</Status>"))
        && reply.contains(QStringLiteral("<ComId>") + requestId + QStringLiteral("</ComId>"));
}

// The endpoint is worked out here, once, and captured by value, so the sender does not need data
// to stay alive.
PosCloseAttemptStore::Sender closeTestSender(const GlobalData &data)
{
    const std::optional<QUrl> endpoint = PosService::apiOverride(data);
    return [endpoint](QString body) {
        return SharedFunctions::soapPost(PosService::soapAction(), std::move(body), endpoint);
    };
}

// Company and session are fixed, so two calls with the same back end describe the same till. Tests
// that need a new sign-in change sessao afterwards.
GlobalData closeTestData(const FakeBackend &backend)
{
    GlobalData data;
    data.empresa = QStringLiteral("EMP1");
    data.sessao = QStringLiteral("0f8fa1c2-9d3e-4b7a-8c6d-112233445566");
    data.apiUrl = backend.url().toString();
    return data;
}

// One partial close of `ticket` for the chosen `selection`, sent to the session's back end;
// `request` is what its record keeps to send it again.
QCoro::Task<QString> closeTestAttempt(GlobalData data, QString ticket, QString selection, QString request = QString())
{
    PosCloseAttemptStore store; // a new object each time: nothing is kept in it
    PosCloseAttemptStore::Attempt attempt;
    attempt.buildBody = closeTestBody(data.sessao, ticket, selection);
    attempt.isValid = closeTestAccepted;
    // The selection appears in the snapshot as well as in the body, so 1:1 in place of 1:2 changes
    // both.
    attempt.snapshot = QStringLiteral("snapshot:") + selection;
    attempt.session = data;
    // A function and not an id, since the store may have to go on with an id it already holds: a
    // repeat after a lost reply must not get a new one.
    attempt.newComId = [data]() { return PosService::newComId(data); };
    attempt.ticket = ticket;
    attempt.sender = closeTestSender(data);
    attempt.request = request;
    co_return co_await store.send(std::move(attempt));
}

// The ticket's pending close sent again under `data`'s session.
QCoro::Task<QString> closeTestResend(GlobalData data, QString ticket, QString selection, QString comId)
{
    PosCloseAttemptStore store;
    // Unlike an attempt, a resend has no snapshot and no way to make an id. It can only go on with
    // the pending close whose comId it names.
    PosCloseAttemptStore::Resend resend;
    // Built with the session of data as it is now, so the envelope differs from the one sent
    // first, although ticket and selection are the same.
    resend.buildBody = closeTestBody(data.sessao, ticket, selection);
    resend.isValid = closeTestAccepted;
    resend.session = data;
    resend.ticket = ticket;
    resend.comId = comId;
    resend.sender = closeTestSender(data);
    co_return co_await store.resend(std::move(resend));
}

// Has to be valid JSON, because the record stores it as an object and not as a string, as
// storedFormsArePinned shows.
const QString closeTestRequest = QStringLiteral("{\"lines\":[\"1:2\"]}");

// Shared between a test and a close running in the background. done is set last, so the outcome is
// complete once it is true.
struct CloseTestPending
{
    bool done = false;
    TaskOutcome<QString> outcome;
};

// The ticket's partial-close row as the outbox holds it, read back as a record (its
// acknowledged reply included); empty when there is none.
QString keptRecord(const GlobalData &data, const QString &ticket)
{
    // Looks up partial closes only. A whole close of the same ticket is kept under another action
    // and would not be found here.
    const std::optional<OutboxWrite> row = PosCloseAttemptStore::outbox(data).forRecord(
        PosCloseAttemptStore::partialAction, PosCloseAttemptStore::recordName(ticket));
    if (!row) {
        return QString();
    }
    PosCloseAttemptRecord record = PosCloseAttemptRecord::read(row->request);
    // The row holds an acknowledged reply in its stamp and not in the request text. It is put back
    // into the record so that tests can look for "response" in one place.
    if (!row->stamp.isEmpty()) {
        record.response = row->stamp;
    }
    return record.text();
}

// A row put in the outbox as an earlier program would have left it.
void keepCloseRow(const GlobalData &data, const QString &action, const QString &ticket, const QString &comId,
                  const QString &text)
{
    OutboxWrite row;
    row.record = PosCloseAttemptStore::recordName(ticket);
    row.action = action;
    // The id is stored in a column of its own as well as inside the text, and the two are expected
    // to agree.
    row.comId = comId;
    row.request = text;
    row.stamp = QStringLiteral(""); // the outbox binds a null text as NULL
    // On failure QCOMPARE returns from this helper only. The test is marked as failed, but its
    // remaining lines still run.
    QCOMPARE(PosCloseAttemptStore::outbox(data).keep(row), WriteOutbox::Kept::kept);
}

// While it lives, the outbox cannot be opened (a folder that cannot be made).
class UnusableOutbox
{
public:
    // The path in use is saved before it is replaced, so the destructor can put it back.
    UnusableOutbox()
        : m_path(WriteOutbox::filePath())
    {
        // Nothing can create a folder under /proc on Linux, whatever the user's rights, so opening
        // the outbox fails there.
        WriteOutbox::useFileForTesting(QStringLiteral("/proc/kivo-no-outbox/outbox.sqlite"));
    }
    ~UnusableOutbox() { WriteOutbox::useFileForTesting(m_path); }
    // A copy would restore the path a second time, possibly while another instance still relies on
    // the unusable one.
    UnusableOutbox(const UnusableOutbox &) = delete;
    UnusableOutbox &operator=(const UnusableOutbox &) = delete;

private:
    QString m_path;
};

// Returns the id that a whole close is to use. Neither a body nor a sender is passed, so nothing
// can be sent from here. content is what tells one close from another: "close-a" asked twice gives
// one id, while "close-b" gives a new one.
QCoro::Task<QString> wholeTestId(GlobalData data, QString ticket, QString content, QString request = QString())
{
    PosCloseAttemptStore::WholeClose close;
    close.session = data;
    close.ticket = ticket;
    close.content = content;
    close.request = request;
    close.newComId = [data]() { return PosService::newComId(data); };
    PosCloseAttemptStore store;
    co_return co_await store.wholeCloseId(std::move(close));
}

// Lets a test start a close and go on while it runs. Exceptions are stored, since no one awaits
// the task to receive them, and the shared pointer keeps the result alive even if the test returns
// first.
QCoro::Task<void> closeTestCollect(GlobalData data, QString ticket, QString selection,
                                   std::shared_ptr<CloseTestPending> out)
{
    try {
        out->outcome.value = co_await closeTestAttempt(data, ticket, selection);
    } catch (...) {
        out->outcome.error = std::current_exception();
    }
    // Reached on success and on failure alike, so a test waiting for done does not hang when the
    // close fails.
    out->done = true;
}
} // namespace

class TestPosCloseAttemptStore : public QObject
{
    Q_OBJECT

private:
    // Handed to resetPosTestEnvironment before each test, so the keyring failures that
    // noKeyringNeeded switches on are meant for that test alone.
    FakePlugins m_fakes;

    // The id inside the stored text, or an empty string when there is no record or it has no
    // comId. Text that is not JSON makes the parse throw.
    static QString storedComId(const GlobalData &data, const QString &ticket)
    {
        const QString text = keptRecord(data, ticket);
        return text.isEmpty() ? QString()
                              : QString::fromStdString(OrderedJson::parse(text.toStdString()).value("comId", std::string()));
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    void init()
    {
        // Tests count on starting without rows from an earlier one: several use ticket 57, and
        // some expect the whole outbox to be empty at the end.
        resetPosTestEnvironment(m_fakes);
    }

    // A second close of a ticket must be refused while the first is still under way, not queued
    // behind it and not sent.
    void twoClosesOfOneTicketAtOnce()
    {
        FakeBackend backend;
        PosBackendFixture::PosWriteLedger ledger(backend);
        // Keeps the first close waiting for its reply long enough for the second to run into it.
        ledger.delayReplies(300);
        const GlobalData data = closeTestData(backend);
        auto first = std::make_shared<CloseTestPending>();
        // The task runs up to its first wait as soon as it is called, so the first close is
        // already under way when the next line starts the second.
        QCoro::Task<void> running = closeTestCollect(data, QStringLiteral("57"), QStringLiteral("1:2"), first);
        const auto second = awaitTask(closeTestAttempt(data, QStringLiteral("57"), QStringLiteral("1:2")));
        QVERIFY(second.errorAs<PosCloseUncertainException>().has_value());
        // The second was refused while the first was still open, which shows that it did not wait
        // for the first to finish.
        QVERIFY(!first->done);
        QVERIFY(KivoTest::waitFor([&] { return first->done; }, 5000));
        QVERIFY2(first->outcome.ok(), first->outcome.what().c_str());
        QCOMPARE(backend.requests().size(), 1);
        QCOMPARE(ledger.state().issuedTickets, 1);

        // Another ticket is not held up by this one.
        ledger.delayReplies(0);
        // The hold is on the ticket: 58 goes through at once, although it has the same selection.
        QVERIFY(awaitTask(closeTestAttempt(data, QStringLiteral("58"), QStringLiteral("1:2"))).ok());
    }

    void lostReplyIsRepeatedWithTheSameComIdAfterARestart()
    {
        FakeBackend backend;
        PosBackendFixture::PosWriteLedger ledger(backend);
        // The ledger applies the write but the reply gets lost: in the end there are two requests
        // under one id and a single issued ticket.
        ledger.loseNextReplies(1);
        const GlobalData data = closeTestData(backend);
        const auto lost = awaitTask(closeTestAttempt(data, QStringLiteral("57"), QStringLiteral("1:2")));
        QVERIFY(lost.errorAs<PosCloseUncertainException>().has_value());
        QCOMPARE(QString::fromStdString(lost.what()),
                 QStringLiteral("Fecho pendente de confirmação. Consulte o histórico: só é possível reenviar este "
                                "mesmo fecho, tal como foi pedido."));
        QCOMPARE(backend.requests().size(), 1); // the transport did not repeat it either
        const QString firstId = PosBackendFixture::comId(backend.requests().at(0));
        QCOMPARE(storedComId(data, QStringLiteral("57")), firstId);

        // Same close again after a restart: the outbox file read anew.
        WriteOutbox::closeForTesting();
        const auto repeat = awaitTask(closeTestAttempt(data, QStringLiteral("57"), QStringLiteral("1:2")));
        QVERIFY2(repeat.ok(), repeat.what().c_str());
        QCOMPARE(backend.requests().size(), 2);
        // The heart of the test. With a new id here the back end would take the repeat for another
        // close, and the count below would be 2.
        QCOMPARE(PosBackendFixture::comId(backend.requests().at(1)), firstId);
        QCOMPARE(ledger.state().issuedTickets, 1);
        QVERIFY(repeat.value->contains(QStringLiteral("<Talao_Emitido>901</Talao_Emitido>")));

        // Acknowledged: the acknowledgement settled it.
        QVERIFY(PosCloseAttemptStore::outbox(data).all().isEmpty());
    }

    // While the outcome of a close is unknown, only that very close may be sent again. A different
    // selection or a different session makes another body, and sending it could close the ticket
    // twice.
    void anotherCloseOfAPendingTicketIsRefused()
    {
        FakeBackend backend;
        PosBackendFixture::PosWriteLedger ledger(backend);
        ledger.loseNextReplies(1);
        GlobalData data = closeTestData(backend);
        QVERIFY(!awaitTask(closeTestAttempt(data, QStringLiteral("57"), QStringLiteral("1:2"))).ok());
        // Kept to compare at the end: a refused attempt must leave the record as it was and not
        // put its own in its place.
        const QString pending = keptRecord(data, QStringLiteral("57"));
        QVERIFY(!pending.isEmpty());

        const auto otherLines = awaitTask(closeTestAttempt(data, QStringLiteral("57"), QStringLiteral("1:1")));
        QVERIFY(otherLines.errorAs<PosCloseUncertainException>().has_value());
        // Signed in again: the session id is part of what was sent.
        data.sessao = QStringLiteral("11111111-2222-3333-4444-555555555555");
        const auto newSession = awaitTask(closeTestAttempt(data, QStringLiteral("57"), QStringLiteral("1:2")));
        QVERIFY(newSession.errorAs<PosCloseUncertainException>().has_value());

        // Still the first request alone, so both refusals came before anything was sent.
        QCOMPARE(backend.requests().size(), 1);
        QCOMPARE(keptRecord(data, QStringLiteral("57")), pending);
    }

    // A pending record that kept its request offers that close; one written without it
    // (by an earlier release) refuses as it always did.
    void pendingRecordThatNoLongerMatchesOffersItsRequest()
    {
        FakeBackend backend;
        PosBackendFixture::PosWriteLedger ledger(backend);
        // Two replies are lost, one for ticket 57, whose record keeps its request, and one for
        // ticket 58, whose record does not.
        ledger.loseNextReplies(2);
        GlobalData data = closeTestData(backend);
        QVERIFY(!awaitTask(closeTestAttempt(data, QStringLiteral("57"), QStringLiteral("1:2"), closeTestRequest)).ok());
        QVERIFY(!awaitTask(closeTestAttempt(data, QStringLiteral("58"), QStringLiteral("1:2"))).ok());
        const QString firstId = PosBackendFixture::comId(backend.requests().at(0));

        const auto otherLines = awaitTask(closeTestAttempt(data, QStringLiteral("57"), QStringLiteral("1:1")));
        // The exception carries what is needed to offer the pending close again: its ComId and the
        // request as it was stored.
        const auto pending = otherLines.errorAs<PosClosePendingException>();
        QVERIFY(pending.has_value());
        QCOMPARE(pending->comId(), firstId);
        QCOMPARE(pending->request(), closeTestRequest);
        // Both exceptions show the user the same text; the difference is only in what the program
        // can do next.
        QCOMPARE(QString::fromUtf8(pending->what()), QString::fromUtf8(PosCloseUncertainException().what()));

        data.sessao = QStringLiteral("11111111-2222-3333-4444-555555555555");
        // A new session alone, with the same lines, is enough for the offer.
        QVERIFY(awaitTask(closeTestAttempt(data, QStringLiteral("57"), QStringLiteral("1:2")))
                    .errorAs<PosClosePendingException>()
                    .has_value());
        const auto older = awaitTask(closeTestAttempt(data, QStringLiteral("58"), QStringLiteral("1:2")));
        QVERIFY(older.errorAs<PosCloseUncertainException>().has_value());
        // Checked apart from the line above, as an exception that offers a resend would be of no
        // use here: no request was kept to offer.
        QVERIFY(!older.errorAs<PosClosePendingException>().has_value());
        QCOMPARE(backend.requests().size(), 2);
    }

    // Sent again under the new session with its own ComId: the back end applies it once,
    // so a close it had applied is acknowledged and nothing new is issued.
    void resendSendsThePendingCloseUnderItsComId()
    {
        FakeBackend backend;
        PosBackendFixture::PosWriteLedger ledger(backend);
        ledger.loseNextReplies(1);
        GlobalData data = closeTestData(backend);
        QVERIFY(!awaitTask(closeTestAttempt(data, QStringLiteral("57"), QStringLiteral("1:2"), closeTestRequest)).ok());
        const QString firstId = PosBackendFixture::comId(backend.requests().at(0));
        // Read before the resend, because the acknowledgement removes the row.
        const QString fingerprint = QString::fromStdString(
            OrderedJson::parse(keptRecord(data, QStringLiteral("57")).toStdString()).value("fingerprint", std::string()));

        data.sessao = QStringLiteral("11111111-2222-3333-4444-555555555555");
        const auto resent = awaitTask(closeTestResend(data, QStringLiteral("57"), QStringLiteral("1:2"), firstId));
        QVERIFY2(resent.ok(), resent.what().c_str());
        QCOMPARE(backend.requests().size(), 2);
        QCOMPARE(PosBackendFixture::comId(backend.requests().at(1)), firstId);
        // The id is the old one but the session is the new one, so the body was built again and
        // not replayed as first sent.
        QCOMPARE(backend.requests().at(1).session, data.sessao);
        QCOMPARE(ledger.state().issuedTickets, 1);
        QVERIFY(!fingerprint.isEmpty());
        // Acknowledged now: settled, and a repeat of the offer sends nothing.
        QCOMPARE(keptRecord(data, QStringLiteral("57")), QString());
        // The id is the same as before, but its row is gone. A resend without a pending row must
        // be refused, or a stale offer could close the ticket again.
        const auto again = awaitTask(closeTestResend(data, QStringLiteral("57"), QStringLiteral("1:2"), firstId));
        QVERIFY(again.errorAs<PosCloseUncertainException>().has_value());
        QCOMPARE(backend.requests().size(), 2);
    }

    // The offer is for C1 in each row, and each row breaks one condition: there must be a record,
    // with that id, with its request kept, and it must be a partial close.
    void resendOfAnotherCloseSendsNothing_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("offered");
        QTest::newRow("confirmed meanwhile") << QString() << QString() << "C1";
        // The record is complete and can be sent again, but it belongs to C2, a later close than
        // the one offered.
        QTest::newRow("another close pending")
            << PosCloseAttemptStore::recordText("ab", "C2", closeTestRequest) << PosCloseAttemptStore::partialAction << "C1";
        QTest::newRow("kept no request") << PosCloseAttemptStore::recordText("ab", "C1") << PosCloseAttemptStore::partialAction
                                         << "C1";
        // Id and request both fit; only the action differs. A resend builds the body of a partial
        // close, so it must not pick up a whole one.
        QTest::newRow("a whole close under that id")
            << PosCloseAttemptStore::recordText("whole-close|ab", "C1", closeTestRequest) << PosCloseAttemptStore::wholeAction
            << "C1";
    }

    void resendOfAnotherCloseSendsNothing()
    {
        QFETCH(QString, stored);
        QFETCH(QString, action);
        QFETCH(QString, offered);
        FakeBackend backend;
        PosBackendFixture::PosWriteLedger ledger(backend);
        const GlobalData data = closeTestData(backend);
        // An empty text stands for no row at all, which is the state after the close was
        // confirmed.
        if (!stored.isEmpty()) {
            // The id column is filled from the text, so the row is consistent and the refusal
            // cannot come from a mismatch between the two.
            keepCloseRow(data, action, QStringLiteral("57"),
                         QString::fromStdString(OrderedJson::parse(stored.toStdString()).value("comId", std::string())),
                         stored);
        }
        const auto outcome = awaitTask(closeTestResend(data, QStringLiteral("57"), QStringLiteral("1:2"), offered));
        QVERIFY(outcome.errorAs<PosCloseUncertainException>().has_value());
        QVERIFY(backend.requests().isEmpty());
    }

    // Once a close is confirmed, the same selection is a new close and not a repeat: two requests,
    // two ids and two tickets issued.
    void confirmGivesTheNextCloseANewComId()
    {
        FakeBackend backend;
        PosBackendFixture::PosWriteLedger ledger(backend);
        const GlobalData data = closeTestData(backend);
        QVERIFY(awaitTask(closeTestAttempt(data, QStringLiteral("57"), QStringLiteral("1:2"))).ok());
        // The accepted reply has already settled the row, so confirm must also succeed when
        // nothing is left to remove.
        QVERIFY(awaitTask(PosCloseAttemptStore().confirm(data, QStringLiteral("57"))).ok());
        QVERIFY(PosCloseAttemptStore::outbox(data).all().isEmpty());
        QVERIFY(awaitTask(closeTestAttempt(data, QStringLiteral("57"), QStringLiteral("1:2"))).ok());
        QCOMPARE(backend.requests().size(), 2);
        QVERIFY(PosBackendFixture::comId(backend.requests().at(0)) != PosBackendFixture::comId(backend.requests().at(1)));
        QCOMPARE(ledger.state().issuedTickets, 2);
    }

    void recordIsWrittenBeforeSending()
    {
        FakeBackend backend;
        const GlobalData data = closeTestData(backend);
        QString atSend;
        // Reads the record at the moment the request arrives. Looking after the attempt could not
        // tell whether the row was written before or after sending.
        backend.setFallback([&](const FakeBackend::Request &) {
            atSend = keptRecord(data, QStringLiteral("57"));
            // The 404 makes the attempt fail, so no reply is accepted during this test.
            return FakeBackend::Reply{404, QByteArray()};
        });
        QVERIFY(!awaitTask(closeTestAttempt(data, QStringLiteral("57"), QStringLiteral("1:2"))).ok());
        QVERIFY(atSend.contains(QStringLiteral("\"comId\"")));
        // At that point the id is kept but no reply can be, which is the state a program stopped
        // in mid-request would leave behind.
        QVERIFY(!atSend.contains(QStringLiteral("\"response\"")));
    }

    void unacceptedReplyIsNotStored()
    {
        FakeBackend backend;
        backend.setFallback([](const FakeBackend::Request &) {
            // Looks like a success, but the ComId is not the one sent, so closeTestAccepted turns
            // it down.
            return PosBackendFixture::mobReply("<Status>OK</Status><ComId>OTHER</ComId>");
        });
        const GlobalData data = closeTestData(backend);
        const auto outcome = awaitTask(closeTestAttempt(data, QStringLiteral("57"), QStringLiteral("1:2")));
        QVERIFY2(outcome.ok(), outcome.what().c_str()); // returned all the same; the caller's reader refuses it
        QVERIFY(!keptRecord(data, QStringLiteral("57")).contains(QStringLiteral("response")));
        // The close is still open after such a reply, so the same attempt is sent again, and under
        // the first id, as the last line checks.
        QVERIFY(awaitTask(closeTestAttempt(data, QStringLiteral("57"), QStringLiteral("1:2"))).ok());
        QCOMPARE(backend.requests().size(), 2);
        QCOMPARE(PosBackendFixture::comId(backend.requests().at(1)), PosBackendFixture::comId(backend.requests().at(0)));
    }

    // Without its record a lost reply could not be repeated under the same identifier: when
    // the outbox cannot keep it nothing is sent, and the ticket is free again.
    void unkeptRecordSendsNothingAndReleasesTheTicket()
    {
        FakeBackend backend;
        PosBackendFixture::PosWriteLedger ledger(backend);
        const GlobalData data = closeTestData(backend);
        {
            // The block limits how long the outbox is unusable: at its end the destructor restores
            // the path, and the repeat below finds it working.
            const UnusableOutbox unusable;
            const auto failed = awaitTask(closeTestAttempt(data, QStringLiteral("57"), QStringLiteral("1:2")));
            QVERIFY(failed.errorAs<PosCloseRecordUnavailableException>().has_value());
            QCOMPARE(QString::fromStdString(failed.what()),
                     QStringLiteral("O fecho não foi enviado: não é possível guardar o seu registo neste computador. "
                                    "Liberte espaço no disco ou verifique a pasta de dados do programa e tente de novo."));
            QVERIFY(backend.requests().isEmpty());
        }
        // Were the ticket still held by the failed attempt, this would end as uncertain, as in
        // twoClosesOfOneTicketAtOnce.
        const auto repeated = awaitTask(closeTestAttempt(data, QStringLiteral("57"), QStringLiteral("1:2")));
        QVERIFY2(repeated.ok(), repeated.what().c_str());
        QCOMPARE(backend.requests().size(), 1);
        QCOMPARE(ledger.state().issuedTickets, 1);
    }

    // The keyring plays no part: without one (missing or refusing every write) a partial
    // close is kept and sent, and after a restart a lost reply is repeated under its id.
    void noKeyringNeeded_data()
    {
        // Chooses between the two ways a keyring can fail: true for none at all, false for one
        // that is there but refuses to write.
        QTest::addColumn<bool>("missing");
        QTest::newRow("no Secret Service") << true;
        QTest::newRow("keyring refuses writes") << false;
    }

    void noKeyringNeeded()
    {
        QFETCH(bool, missing);
        m_fakes.secureStorage->missing = missing;
        // Exactly one of the two failures is on in each row.
        m_fakes.secureStorage->failWrites = !missing;
        FakeBackend backend;
        PosBackendFixture::PosWriteLedger ledger(backend);
        ledger.loseNextReplies(1);
        const GlobalData data = closeTestData(backend);
        const auto lost = awaitTask(closeTestAttempt(data, QStringLiteral("57"), QStringLiteral("1:2"), closeTestRequest));
        QVERIFY(lost.errorAs<PosCloseUncertainException>().has_value());
        QCOMPARE(backend.requests().size(), 1);
        const QString firstId = PosBackendFixture::comId(backend.requests().at(0));

        WriteOutbox::closeForTesting(); // the program restarted
        const auto pending = awaitTask(PosCloseAttemptStore().pending(data, QStringLiteral("57")));
        QVERIFY(pending.ok());
        // There are two layers: the call succeeded, and it found a pending close. With no row the
        // outcome could be fine and the inner value still empty.
        QVERIFY(pending.value->has_value());
        QCOMPARE((*pending.value)->comId, firstId);
        QCOMPARE((*pending.value)->request, closeTestRequest);
        const auto repeat = awaitTask(closeTestAttempt(data, QStringLiteral("57"), QStringLiteral("1:2"), closeTestRequest));
        QVERIFY2(repeat.ok(), repeat.what().c_str());
        QCOMPARE(PosBackendFixture::comId(backend.requests().at(1)), firstId);
        QCOMPARE(ledger.state().issuedTickets, 1);
        // Under "no Secret Service" nothing could be written anyway; together with the other row
        // this shows that the close leaves nothing in the keyring.
        QVERIFY(m_fakes.secureStorage->entries.isEmpty());
    }

    // A whole close keeps one id for the same close across a restart and another cashier's
    // session, with what it asked, until it is answered; another close of the ticket is a
    // write of its own that takes its place.
    void wholeCloseKeepsItsIdUntilAnswered()
    {
        FakeBackend backend;
        GlobalData data = closeTestData(backend);
        const QString request = QStringLiteral("{\"table\":\"12\"}");
        const auto first = awaitTask(wholeTestId(data, QStringLiteral("57"), QStringLiteral("close-a"), request));
        QVERIFY2(first.ok(), first.what().c_str());

        WriteOutbox::closeForTesting();
        data.sessao = QStringLiteral("session-of-marta");
        data.utilizador = QStringLiteral("marta");
        // Session and user have changed but the content has not, so the id must be the same. A
        // partial close would be refused here, because its body contains the session.
        const auto again = awaitTask(wholeTestId(data, QStringLiteral("57"), QStringLiteral("close-a"), request));
        QCOMPARE(*again.value, *first.value);
        // Only closes that kept their request are listed, as the list serves to offer them again.
        const QList<PosCloseAttemptStore::Pending> unanswered = PosCloseAttemptStore::unansweredWholeCloses(data);
        QCOMPARE(unanswered.size(), 1);
        QCOMPARE(unanswered.first().comId, *first.value);
        QCOMPARE(unanswered.first().request, request);

        // Another content for the same ticket gets a new id at once, without being refused for the
        // one still unanswered.
        const auto other = awaitTask(wholeTestId(data, QStringLiteral("57"), QStringLiteral("close-b")));
        QVERIFY(*other.value != *first.value);
        // One row and not two: close-b has replaced close-a under the same ticket and action.
        QCOMPARE(PosCloseAttemptStore::outbox(data).all().size(), 1);
        QVERIFY(PosCloseAttemptStore::unansweredWholeCloses(data).isEmpty()); // kept nothing to offer

        // The answer names the id it belongs to as well as the ticket.
        QVERIFY(awaitTask(PosCloseAttemptStore().wholeCloseAnswered(data, QStringLiteral("57"), *other.value)).ok());
        QVERIFY(PosCloseAttemptStore::outbox(data).all().isEmpty());
        // The same content as before, but its row was settled by the answer, so it counts as a new
        // close and gets a new id.
        const auto next = awaitTask(wholeTestId(data, QStringLiteral("57"), QStringLiteral("close-b")));
        QVERIFY(*next.value != *other.value);
    }

    // A partial close whose outcome is unknown blocks the whole close of its ticket, as both might
    // otherwise be issued. Ticket 58 has nothing pending and gets its id.
    void wholeCloseWithAPartialClosePending()
    {
        FakeBackend backend;
        PosBackendFixture::PosWriteLedger ledger(backend);
        ledger.loseNextReplies(1);
        const GlobalData data = closeTestData(backend);
        QVERIFY(!awaitTask(closeTestAttempt(data, QStringLiteral("57"), QStringLiteral("1:2"))).ok());
        const auto refused = awaitTask(wholeTestId(data, QStringLiteral("57"), QStringLiteral("close-a")));
        QVERIFY(refused.errorAs<PosCloseUncertainException>().has_value());
        QVERIFY(awaitTask(wholeTestId(data, QStringLiteral("58"), QStringLiteral("close-a"))).ok());
    }

    void unreadableRecordFailsAndReleasesTheTicket()
    {
        FakeBackend backend;
        PosBackendFixture::PosWriteLedger ledger(backend);
        const GlobalData data = closeTestData(backend);
        // Valid JSON, but an array where a record has to be an object, so the failure comes from
        // reading the fields and not from parsing.
        keepCloseRow(data, PosCloseAttemptStore::partialAction, QStringLiteral("57"), QStringLiteral("C1"),
                     QStringLiteral("[1,2]"));
        // The second pass shows that the ticket was released: had the first left it held, the
        // error would be the uncertain one and not that of the JSON library.
        for (int i = 0; i < 2; ++i) {
            const auto outcome = awaitTask(closeTestAttempt(data, QStringLiteral("57"), QStringLiteral("1:2")));
            QVERIFY(!outcome.ok());
            QVERIFY2(QString::fromStdString(outcome.what()).contains(QStringLiteral("json.exception")),
                     outcome.what().c_str());
        }
        // A record that cannot be read may hide a close already applied, so nothing is sent until
        // it is dealt with.
        QVERIFY(backend.requests().isEmpty());
    }

    // Stored records and their keys must read the same in every release.
    void storedFormsArePinned()
    {
        // No user is set, and none appears in the owner: a row belongs to the endpoint and the
        // company, so another cashier at the same till finds it.
        GlobalData data;
        data.apiUrl = QStringLiteral("https://loja.example/service.asmx");
        data.empresa = QStringLiteral("EMP1");
        QCOMPARE(PosCloseAttemptStore::recordName(QStringLiteral("57")), QStringLiteral("Ticket/57"));
        const WriteOutbox::Owner owner = PosCloseAttemptStore::outbox(data).owner();
        QCOMPARE(owner.area, QStringLiteral("pos"));
        QCOMPARE(owner.endpoint, data.apiUrl);
        QCOMPARE(owner.company, QStringLiteral("EMP1"));
        QCOMPARE(owner.user, QString()); // any cashier of the till
        // Pinned as a literal because a pending record is recognised by comparing this value. If
        // it were computed differently, a close left by an earlier release would no longer match
        // its own repeat.
        QCOMPARE(PosCloseAttemptStore::fingerprint(QStringLiteral("<xml ComId=\"\">x</xml>"),
                                                   QStringLiteral("{\"lines\":[\"1:2.000\"]}")),
                 QStringLiteral("aace5fa0a29293c3c27bb7bb987368d05273a4cd9bd69537dc3cb9d1cf4d3320"));
        // Fields without a value are left out and not written as empty, so a record with no
        // request and no reply has two keys.
        QCOMPARE(PosCloseAttemptStore::recordText(QStringLiteral("ab"), QStringLiteral("C1")),
                 QStringLiteral("{\"fingerprint\":\"ab\",\"comId\":\"C1\"}"));
        QCOMPARE(PosCloseAttemptStore::recordText(QStringLiteral("ab"), QStringLiteral("C1"), QString(), QStringLiteral("<r>\"é\"</r>")),
                 QStringLiteral("{\"fingerprint\":\"ab\",\"comId\":\"C1\",\"response\":\"<r>\\\"é\\\"</r>\"}"));
        // The request is embedded as JSON and the reply as a string, with its quotes escaped as in
        // the case above. The order of the keys is part of the form, since the whole text is
        // compared.
        QCOMPARE(PosCloseAttemptStore::recordText(QStringLiteral("ab"), QStringLiteral("C1"),
                                                  QStringLiteral("{\"lines\":[1]}"), QStringLiteral("r")),
                 QStringLiteral("{\"fingerprint\":\"ab\",\"comId\":\"C1\",\"request\":{\"lines\":[1]},\"response\":\"r\"}"));
    }
};

// An application without a GUI, whose event loop is enough for the requests and coroutines here.
QTEST_GUILESS_MAIN(TestPosCloseAttemptStore)
#include "test_wait.h"
#include "tst_pos_close_attempt_store.moc"
