/*
 * Tests what happens to a write that was kept in the outbox because its outcome is unknown: it is
 * sent again under its id, and the answer decides whether it leaves the outbox. The send and the
 * read after it are passed in as callbacks, so each test scripts the back end and records what was
 * sent. The outbox works on a file in a temporary folder that is set before the first test. The
 * tests share that file and one owner, so each one settles what it kept before it ends.
 */
#include "core/client/kept_write_rule.h"
#include "core/errors/quenzor_exception.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

namespace {

// The rows are taken by value, so the coroutine owns what it returns and nothing depends on the
// caller's copy.
QCoro::Task<Rows> rowsAsRead(Rows rows)
{
    co_return rows;
}

// The co_return is never reached, but it makes this function a coroutine. The exception is then
// stored in the task and comes out where the task is awaited, as with a real failed read, instead
// of at the call.
QCoro::Task<Rows> readThatFails(OutboxWrite)
{
    throw std::runtime_error("no connection");
    co_return Rows();
}

// The same four values each time, so that each WriteOutbox built from them finds the same kept
// writes.
WriteOutbox::Owner office()
{
    return {QStringLiteral("office"), QStringLiteral("https://127.0.0.1:8443/service.asmx"), QStringLiteral("x"),
            QStringLiteral("ana")};
}

// The record path ends in the write's own id, below "Document/FT A 4", which lets the tests look
// up writes by their document. Two payments made here differ only in that id; their requests are
// alike.
OutboxWrite paymentWrite(const QString &comId)
{
    return {QStringLiteral("Document/FT A 4/new/") + comId, QStringLiteral("Document.Payment.Save"), comId,
            OutboxWrite::officeRequest(QStringLiteral("FT A 4"), Row{{QStringLiteral("Pagamento_Valor"),
                                                                      QStringLiteral("1,00")},
                                                                     {QStringLiteral("Pagamento_Forma"),
                                                                      QStringLiteral("NU")}}),
            QString(), 0};
}

// How the back end answers a kept write sent again under its id.
enum class ResendAnswer
{
    applied,
    refusedInWords,
    noConnection,
    sessionExpired,
};

// Plays the back end for one resend. The write is recorded before the answer is chosen, so a send
// whose answer is lost still counts as sent. `sent` belongs to the calling test, which stays
// blocked in waitFor until the task has finished.
QCoro::Task<Rows> answerTo(ResendAnswer answer, QStringList *sent, OutboxWrite write)
{
    sent->append(write.comId + QLatin1Char(' ') + write.request);
    switch (answer) {
    case ResendAnswer::applied:
        co_return Rows{Row{{QStringLiteral("Success"), QStringLiteral("1")}, {QStringLiteral("Linha"), QStringLiteral("2")}}};
    case ResendAnswer::refusedInWords:
        throw QuenzorException(QStringLiteral("O documento já está fechado."), QStringLiteral("Erro_Doc_Fechado"), true);
    case ResendAnswer::noConnection:
        throw QuenzorException(QStringLiteral("Sem ligação."), QStringLiteral("CONNECTION"));
    case ResendAnswer::sessionExpired:
        // Carries the same server flag as the refusal above, yet it must not count as one: the
        // back end turned the session away and said nothing about the write.
        throw QuenzorException(QStringLiteral("SESSION_INVALID"), QStringLiteral("SESSION_INVALID"), true);
    }
    co_return Rows();
}

// A read that works but finds no row, which the rule must keep apart from a read that fails.
QCoro::Task<Rows> readThatShowsNothing(OutboxWrite)
{
    co_return Rows();
}

} // namespace

class TestKeptWriteRule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Must come before any WriteOutbox is built, so that the tests write to the temporary file and
    // not to the regular one.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        WriteOutbox::useFileForTesting(m_dir.filePath(QStringLiteral("outbox.sqlite")));
    }

    // Only a row that was not there before and holds what was sent is the write; another clerk's
    // payment made meanwhile is not.
    void keptOnTakesTheRecordAndItsChildren()
    {
        const WriteOutbox outbox(office());
        OutboxWrite mine = paymentWrite(QStringLiteral("10-1"));
        OutboxWrite other = paymentWrite(QStringLiteral("10-2"));
        // "FT A 41" starts with the same characters as "FT A 4", so comparing the bare start of
        // the path would take another document's write as well.
        other.record = QStringLiteral("Document/FT A 41/new/10-2");
        outbox.keep(mine);
        outbox.keep(other);
        const QList<OutboxWrite> kept = KeptWriteRule::keptOn(outbox, QStringLiteral("Document/FT A 4"));
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.constFirst().comId, QStringLiteral("10-1"));
        // The outbox file outlives this test, so both writes are removed again.
        outbox.settle(mine.comId);
        outbox.settle(other.comId);
    }

    // Only the answer to the write's own id settles it; the read after it only shows, and a read
    // that fails or shows nothing never settles nor drops it.
    void theAnswerToItsIdSettles_data()
    {
        QTest::addColumn<ResendAnswer>("answer");
        QTest::addColumn<int>("read"); // 0 shows the row, 1 shows nothing, 2 fails
        QTest::addColumn<KeptWriteAnswer>("expected");
        QTest::addColumn<bool>("stillKept");
        // In the three applied rows the write leaves the outbox whatever the read does; in the
        // three rows without an answer it stays, even when the read shows a matching row.
        QTest::newRow("applied, read shows it") << ResendAnswer::applied << 0 << KeptWriteAnswer::applied << false;
        QTest::newRow("applied, read shows nothing") << ResendAnswer::applied << 1 << KeptWriteAnswer::applied << false;
        QTest::newRow("applied, read fails") << ResendAnswer::applied << 2 << KeptWriteAnswer::applied << false;
        QTest::newRow("refused in words") << ResendAnswer::refusedInWords << 0 << KeptWriteAnswer::refused << false;
        QTest::newRow("no answer, read shows it") << ResendAnswer::noConnection << 0 << KeptWriteAnswer::unanswered << true;
        QTest::newRow("no answer, read shows nothing")
            << ResendAnswer::noConnection << 1 << KeptWriteAnswer::unanswered << true;
        QTest::newRow("no answer, read fails") << ResendAnswer::noConnection << 2 << KeptWriteAnswer::unanswered << true;
        QTest::newRow("session expired") << ResendAnswer::sessionExpired << 0 << KeptWriteAnswer::unanswered << true;
    }
    void theAnswerToItsIdSettles()
    {
        QFETCH(ResendAnswer, answer);
        QFETCH(int, read);
        QFETCH(KeptWriteAnswer, expected);
        QFETCH(bool, stillKept);
        const WriteOutbox outbox(office());
        // The name of the data row makes the id unique, for example "11-refused in words", so a
        // write left behind by one failed row cannot be mistaken for the next row's.
        const OutboxWrite write = paymentWrite(QStringLiteral("11-") + QTest::currentDataTag());
        QCOMPARE(outbox.keep(write), WriteOutbox::Kept::kept);
        QStringList sent;
        KeptWriteRule::Resend resend;
        resend.send = [answer, &sent](OutboxWrite kept) { return answerTo(answer, &sent, std::move(kept)); };
        const Rows shown{Row{{QStringLiteral("Numero"), QStringLiteral("2")}, {QStringLiteral("Valor"), QStringLiteral("1.00")},
                             {QStringLiteral("Forma"), QStringLiteral("NU")}}};
        if (read == 0) {
            // The lambda holds its own copy of the rows, and rowsAsRead gets another, so the list
            // compared below is not shared with the running task.
            resend.show = [shown](OutboxWrite) { return rowsAsRead(shown); };
        } else if (read == 1) {
            resend.show = readThatShowsNothing;
        } else {
            resend.show = readThatFails;
        }
        // waitFor runs an event loop until the task is done, so everything below sees the final
        // state.
        const KeptWriteRule::Answer out = QCoro::waitFor(KeptWriteRule::settleByItsId(outbox, write, resend));
        // Sent again exactly as first sent, under its own id.
        QCOMPARE(sent, QStringList{write.comId + QLatin1Char(' ') + write.request});
        QCOMPARE(out.answer, expected);
        QCOMPARE(outbox.byComId(write.comId).has_value(), stillKept);
        // This must also hold when the send got no answer: the read is tried then too, and its
        // failure is reported beside the unanswered result instead of being thrown.
        QCOMPARE(out.readFailed, read == 2);
        QCOMPARE(out.record, read == 0 ? shown : Rows());
        // The sentence depends only on the kind of answer and the refusal's words; a failed read
        // does not change it.
        QCOMPARE(out.sentence, KeptWriteRule::sentenceFor(expected, out.refusedText));
        if (expected == KeptWriteAnswer::refused) {
            QCOMPARE(out.refusedText, QStringLiteral("O documento já está fechado."));
            QVERIFY(out.sentence.contains(QStringLiteral("O documento já está fechado.")));
        } else {
            QVERIFY(out.refusedText.isEmpty());
        }
        if (expected == KeptWriteAnswer::applied) {
            // The reply to the resend itself is handed on, so a caller can take the line number
            // that the back end gave, here 2.
            QCOMPARE(out.reply.constFirst().value(QStringLiteral("Linha")), QStringLiteral("2"));
        }
        // Needed for the unanswered rows, whose write is still kept; for the others it is already
        // gone.
        outbox.settle(write.comId);
    }

    // The writes of a record go again oldest first, and none after the first left unanswered.
    void settleRecordStopsAtTheFirstUnanswered()
    {
        const WriteOutbox outbox(office());
        const OutboxWrite first = paymentWrite(QStringLiteral("12-1"));
        const OutboxWrite second = paymentWrite(QStringLiteral("12-2"));
        const OutboxWrite third = paymentWrite(QStringLiteral("12-3"));
        OutboxWrite elsewhere = paymentWrite(QStringLiteral("12-4"));
        // Another document's write, kept last, to show that settling one record leaves the rest
        // alone.
        elsewhere.record = QStringLiteral("Document/FT A 5/new/12-4");
        for (const OutboxWrite &write : {first, second, third, elsewhere}) {
            QCOMPARE(outbox.keep(write), WriteOutbox::Kept::kept);
        }
        QStringList sent;
        KeptWriteRule::Resend resend;
        resend.send = [&sent](OutboxWrite kept) {
            // Only the second write loses its connection, so the run has one success before the
            // stop and one write waiting behind it.
            const bool lost = kept.comId == u"12-2";
            return answerTo(lost ? ResendAnswer::noConnection : ResendAnswer::applied, &sent, std::move(kept));
        };
        const QList<KeptWriteRule::Answer> answers =
            QCoro::waitFor(KeptWriteRule::settleRecord(outbox, QStringLiteral("Document/FT A 4"), resend));
        // Three writes belong to the record but only two answers come back: 12-1 applied and 12-2
        // unanswered. 12-3 is not tried, as it might build on a write whose outcome is still open.
        QCOMPARE(answers.size(), 2);
        QCOMPARE(answers.at(0).answer, KeptWriteAnswer::applied);
        QCOMPARE(answers.at(1).answer, KeptWriteAnswer::unanswered);
        QCOMPARE(sent.size(), 2);
        QVERIFY(sent.at(0).startsWith(QStringLiteral("12-1 ")));
        QVERIFY(sent.at(1).startsWith(QStringLiteral("12-2 ")));
        QVERIFY(!outbox.byComId(QStringLiteral("12-1")));
        QVERIFY(outbox.byComId(QStringLiteral("12-2")));
        // 12-3 was never sent and so stays kept, just like 12-2, ready for a later run.
        QVERIFY(outbox.byComId(QStringLiteral("12-3")));
        QVERIFY(outbox.byComId(QStringLiteral("12-4")));
        for (const QString &id : {QStringLiteral("12-2"), QStringLiteral("12-3"), QStringLiteral("12-4")}) {
            outbox.settle(id);
        }
    }

    // The back end's own words and a status that refuses are answers; a lost connection, a
    // deadline, a page that is not the service's answer and an expired session are none.
    void whatIsARefusal_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("fromServer");
        QTest::addColumn<bool>("refusal");
        QTest::newRow("words of the back end") << QStringLiteral("Erro_Stock") << true << true;
        QTest::newRow("status that refuses") << QStringLiteral("SERVICE_REFUSED") << false << true;
        // The code alone is enough here: a code of the back end counts as a refusal even without
        // the server flag.
        QTest::newRow("a code of the back end") << QStringLiteral("Erro_Doc_Fechado") << false << true;
        QTest::newRow("an action it does not know") << QStringLiteral("ACTION_UNKNOWN") << false << true;
        QTest::newRow("connection") << QStringLiteral("CONNECTION") << false << false;
        QTest::newRow("deadline") << QStringLiteral("TIMEOUT") << false << false;
        QTest::newRow("a page with an error status") << QStringLiteral("SERVICE_ERROR") << false << false;
        // The opposite case: the server flag is set, yet this code is no refusal, so the flag
        // alone cannot decide. Treating it as one would drop a write that a new session could
        // still send.
        QTest::newRow("session expired") << QStringLiteral("SESSION_INVALID") << true << false;
    }
    void whatIsARefusal()
    {
        QFETCH(QString, code);
        QFETCH(bool, fromServer);
        QFETCH(bool, refusal);
        QCOMPARE(KeptWriteRule::isRefusal(QuenzorException(QStringLiteral("x"), code, fromServer)), refusal);
    }

private:
    // A member rather than a local, because the folder is deleted with this object and the outbox
    // file in it is needed by every test that keeps a write.
    QTemporaryDir m_dir;
};

// No widgets are used, so a core application is enough; it still provides the event loop that
// waitFor needs.
QTEST_GUILESS_MAIN(TestKeptWriteRule)
#include "tst_kept_write_rule.moc"
