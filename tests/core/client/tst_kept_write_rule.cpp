#include "core/client/kept_write_rule.h"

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

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestKeptWriteRule)
#include "tst_kept_write_rule.moc"
