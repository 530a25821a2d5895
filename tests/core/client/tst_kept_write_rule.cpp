#include "core/client/kept_write_rule.h"
#include "core/errors/quenzor_exception.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

namespace {

Row payment(const QString &number, const QString &amount, const QString &method)
{
    return Row{{QStringLiteral("Numero"), number}, {QStringLiteral("Valor"), amount},
               {QStringLiteral("Forma"), method}};
}

// A payment sent as Pagamento_Valor / Pagamento_Forma is listed as Valor / Forma; amounts are
// compared as numbers written either way.
SentRowShape paymentShape()
{
    SentRowShape shape;
    shape.keyColumns = {QStringLiteral("Numero")};
    shape.sentToColumn = {{QStringLiteral("Pagamento_Valor"), QStringLiteral("Valor")},
                          {QStringLiteral("Pagamento_Forma"), QStringLiteral("Forma")}};
    shape.comparable = [](const QString &column, const QString &value) {
        QString text = value.trimmed();
        if (column == u"Valor") {
            text.replace(QLatin1Char(','), QLatin1Char('.'));
            return QString::number(text.toDouble(), 'f', 2);
        }
        return text;
    };
    return shape;
}

QCoro::Task<Rows> rowsAsRead(Rows rows)
{
    co_return rows;
}

QCoro::Task<Rows> readThatFails(OutboxWrite)
{
    throw std::runtime_error("no connection");
    co_return Rows();
}

WriteOutbox::Owner office()
{
    return {QStringLiteral("office"), QStringLiteral("https://127.0.0.1:8443/service.asmx"), QStringLiteral("x"),
            QStringLiteral("ana")};
}

OutboxWrite paymentWrite(const QString &comId)
{
    return {QStringLiteral("Document/FT A 4/new/") + comId, QStringLiteral("Document.Payment.Save"), comId,
            OutboxWrite::officeRequest(QStringLiteral("FT A 4"), Row{{QStringLiteral("Pagamento_Valor"),
                                                                      QStringLiteral("1,00")},
                                                                     {QStringLiteral("Pagamento_Forma"),
                                                                      QStringLiteral("NU")}}),
            QString(), 0, SentRows::baselineOf({payment(QStringLiteral("1"), QStringLiteral("5.00"),
                                                        QStringLiteral("NU"))},
                                               {QStringLiteral("Numero")})};
}

// How the back end answers a kept write sent again under its id.
enum class ResendAnswer
{
    applied,
    refusedInWords,
    noConnection,
    sessionExpired,
};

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
        throw QuenzorException(QStringLiteral("SESSION_INVALID"), QStringLiteral("SESSION_INVALID"), true);
    }
    co_return Rows();
}

QCoro::Task<Rows> readThatShowsNothing(OutboxWrite)
{
    co_return Rows();
}

const Row sentPayment{{QStringLiteral("Pagamento_Valor"), QStringLiteral("1,00")},
                      {QStringLiteral("Pagamento_Forma"), QStringLiteral("NU")}};

} // namespace

class TestKeptWriteRule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        WriteOutbox::useFileForTesting(m_dir.filePath(QStringLiteral("outbox.sqlite")));
    }

    // Only a row that was not there before and holds what was sent is the write; another clerk's
    // payment made meanwhile is not.
    void recognisesARowByWhatWasSent_data()
    {
        QTest::addColumn<Rows>("now");
        QTest::addColumn<KeptWriteFinding>("finding");
        const Row old = payment(QStringLiteral("1"), QStringLiteral("5.00"), QStringLiteral("NU"));
        QTest::newRow("nothing new") << Rows{old} << KeptWriteFinding::notApplied;
        QTest::newRow("another clerk's payment only")
            << Rows{old, payment(QStringLiteral("2"), QStringLiteral("3.00"), QStringLiteral("NU"))}
            << KeptWriteFinding::notApplied;
        QTest::newRow("same amount, another method")
            << Rows{old, payment(QStringLiteral("2"), QStringLiteral("1.00"), QStringLiteral("MB"))}
            << KeptWriteFinding::notApplied;
        QTest::newRow("this payment beside another clerk's")
            << Rows{old, payment(QStringLiteral("2"), QStringLiteral("3.00"), QStringLiteral("NU")),
                    payment(QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("NU"))}
            << KeptWriteFinding::applied;
        QTest::newRow("two rows could be it")
            << Rows{old, payment(QStringLiteral("2"), QStringLiteral("1.00"), QStringLiteral("NU")),
                    payment(QStringLiteral("3"), QStringLiteral("1,00"), QStringLiteral("NU"))}
            << KeptWriteFinding::cannotTell;
        QTest::newRow("an old row with the same values is not it")
            << Rows{old, payment(QStringLiteral("1"), QStringLiteral("1.00"), QStringLiteral("NU"))}
            << KeptWriteFinding::notApplied;
    }
    void recognisesARowByWhatWasSent()
    {
        QFETCH(Rows, now);
        QFETCH(KeptWriteFinding, finding);
        const QString baseline = SentRows::baselineOf(
            {payment(QStringLiteral("1"), QStringLiteral("5.00"), QStringLiteral("NU"))}, {QStringLiteral("Numero")});
        QCOMPARE(SentRows::find(baseline, now, sentPayment, paymentShape()), finding);
    }

    // Without the rows that were there when it went out, a matching row may be older: not a guess.
    void anUnknownBaselineCannotTell()
    {
        const Rows now{payment(QStringLiteral("7"), QStringLiteral("1.00"), QStringLiteral("NU"))};
        QCOMPARE(SentRows::find(QString(), now, sentPayment, paymentShape()), KeptWriteFinding::cannotTell);
        QCOMPARE(SentRows::find(QStringLiteral("[]"), now, sentPayment, paymentShape()), KeptWriteFinding::applied);
        QCOMPARE(SentRows::baselineOf({}, {QStringLiteral("Numero")}), QStringLiteral("[]"));
    }

    // Applied settles the kept write; not applied and a failed read keep it, each with its sentence.
    void decidesAndSettlesOnlyWhatWasApplied_data()
    {
        QTest::addColumn<bool>("readFails");
        QTest::addColumn<Rows>("now");
        QTest::addColumn<KeptWriteFinding>("finding");
        QTest::addColumn<bool>("stillKept");
        const Row old = payment(QStringLiteral("1"), QStringLiteral("5.00"), QStringLiteral("NU"));
        QTest::newRow("applied")
            << false << Rows{old, payment(QStringLiteral("2"), QStringLiteral("1.00"), QStringLiteral("NU"))}
            << KeptWriteFinding::applied << false;
        QTest::newRow("not applied") << false << Rows{old} << KeptWriteFinding::notApplied << true;
        QTest::newRow("read failed") << true << Rows() << KeptWriteFinding::cannotTell << true;
    }
    void decidesAndSettlesOnlyWhatWasApplied()
    {
        QFETCH(bool, readFails);
        QFETCH(Rows, now);
        QFETCH(KeptWriteFinding, finding);
        QFETCH(bool, stillKept);
        const WriteOutbox outbox(office());
        const OutboxWrite write = paymentWrite(QStringLiteral("9-") + QTest::currentDataTag());
        QCOMPARE(outbox.keep(write), WriteOutbox::Kept::kept);
        QCOMPARE(outbox.byComId(write.comId)->baseline, write.baseline);

        KeptWriteRule::Area area;
        if (readFails) {
            area.read = readThatFails;
        } else {
            area.read = [now](OutboxWrite) { return rowsAsRead(now); };
        }
        area.recognise = [](const OutboxWrite &kept, const Rows &rows) {
            return SentRows::find(kept.baseline, rows, OutboxWrite::readOfficeRequest(kept.request)->fields,
                                  paymentShape());
        };
        const QList<KeptWriteRule::Decision> decisions =
            QCoro::waitFor(KeptWriteRule::decideRecord(outbox, QStringLiteral("Document/FT A 4"), area));
        QCOMPARE(decisions.size(), 1);
        QCOMPARE(decisions.constFirst().finding, finding);
        QCOMPARE(decisions.constFirst().readFailed, readFails);
        QCOMPARE(decisions.constFirst().sentence, KeptWriteRule::sentenceFor(finding));
        QCOMPARE(outbox.byComId(write.comId).has_value(), stillKept);
        outbox.settle(write.comId);
    }

    // Only the record and the records under it are decided, not one whose name merely begins alike.
    void keptOnTakesTheRecordAndItsChildren()
    {
        const WriteOutbox outbox(office());
        OutboxWrite mine = paymentWrite(QStringLiteral("10-1"));
        OutboxWrite other = paymentWrite(QStringLiteral("10-2"));
        other.record = QStringLiteral("Document/FT A 41/new/10-2");
        outbox.keep(mine);
        outbox.keep(other);
        const QList<OutboxWrite> kept = KeptWriteRule::keptOn(outbox, QStringLiteral("Document/FT A 4"));
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.constFirst().comId, QStringLiteral("10-1"));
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
        const OutboxWrite write = paymentWrite(QStringLiteral("11-") + QTest::currentDataTag());
        QCOMPARE(outbox.keep(write), WriteOutbox::Kept::kept);
        QStringList sent;
        KeptWriteRule::Resend resend;
        resend.send = [answer, &sent](OutboxWrite kept) { return answerTo(answer, &sent, std::move(kept)); };
        const Rows shown{payment(QStringLiteral("2"), QStringLiteral("1.00"), QStringLiteral("NU"))};
        if (read == 0) {
            resend.show = [shown](OutboxWrite) { return rowsAsRead(shown); };
        } else if (read == 1) {
            resend.show = readThatShowsNothing;
        } else {
            resend.show = readThatFails;
        }
        const KeptWriteRule::Answer out = QCoro::waitFor(KeptWriteRule::settleByItsId(outbox, write, resend));
        // Sent again exactly as first sent, under its own id.
        QCOMPARE(sent, QStringList{write.comId + QLatin1Char(' ') + write.request});
        QCOMPARE(out.answer, expected);
        QCOMPARE(outbox.byComId(write.comId).has_value(), stillKept);
        QCOMPARE(out.readFailed, read == 2);
        QCOMPARE(out.record, read == 0 ? shown : Rows());
        QCOMPARE(out.sentence, KeptWriteRule::sentenceFor(expected, out.refusedText));
        if (expected == KeptWriteAnswer::refused) {
            QCOMPARE(out.refusedText, QStringLiteral("O documento já está fechado."));
            QVERIFY(out.sentence.contains(QStringLiteral("O documento já está fechado.")));
        } else {
            QVERIFY(out.refusedText.isEmpty());
        }
        if (expected == KeptWriteAnswer::applied) {
            QCOMPARE(out.reply.constFirst().value(QStringLiteral("Linha")), QStringLiteral("2"));
        }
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
        elsewhere.record = QStringLiteral("Document/FT A 5/new/12-4");
        for (const OutboxWrite &write : {first, second, third, elsewhere}) {
            QCOMPARE(outbox.keep(write), WriteOutbox::Kept::kept);
        }
        QStringList sent;
        KeptWriteRule::Resend resend;
        resend.send = [&sent](OutboxWrite kept) {
            const bool lost = kept.comId == u"12-2";
            return answerTo(lost ? ResendAnswer::noConnection : ResendAnswer::applied, &sent, std::move(kept));
        };
        const QList<KeptWriteRule::Answer> answers =
            QCoro::waitFor(KeptWriteRule::settleRecord(outbox, QStringLiteral("Document/FT A 4"), resend));
        QCOMPARE(answers.size(), 2);
        QCOMPARE(answers.at(0).answer, KeptWriteAnswer::applied);
        QCOMPARE(answers.at(1).answer, KeptWriteAnswer::unanswered);
        QCOMPARE(sent.size(), 2);
        QVERIFY(sent.at(0).startsWith(QStringLiteral("12-1 ")));
        QVERIFY(sent.at(1).startsWith(QStringLiteral("12-2 ")));
        QVERIFY(!outbox.byComId(QStringLiteral("12-1")));
        QVERIFY(outbox.byComId(QStringLiteral("12-2")));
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
        QTest::newRow("a code of the back end") << QStringLiteral("Erro_Doc_Fechado") << false << true;
        QTest::newRow("an action it does not know") << QStringLiteral("ACTION_UNKNOWN") << false << true;
        QTest::newRow("connection") << QStringLiteral("CONNECTION") << false << false;
        QTest::newRow("deadline") << QStringLiteral("TIMEOUT") << false << false;
        QTest::newRow("a page with an error status") << QStringLiteral("SERVICE_ERROR") << false << false;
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
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestKeptWriteRule)
#include "tst_kept_write_rule.moc"
