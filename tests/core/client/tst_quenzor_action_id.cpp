/*
 * Exercises the id that ties a write to the action behind it, so that a retry after a lost reply
 * can be matched with the first attempt. One group of checks asks for ids by operation and fields
 * and follows when the id stays, when it changes and when an edit is noticed. The other takes an
 * id, settles it with a failure and looks at whether it is still held. The ids come from a time
 * and a count that goes on between calls, so the form is tested with a frozen clock and by the
 * difference between two counts.
 */
#include "core/client/quenzor_action_id.h"
#include "core/errors/quenzor_exception.h"
#include "platform/seams.h"

#include <QRegularExpression>
#include <QTest>

#include <stdexcept>

class TestQuenzorActionId : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oneIdPerActionWhateverIsEditedUntilAnswered()
    {
        QuenzorActionId id;
        const Row fields{{QStringLiteral("Nome"), QStringLiteral("Ana")}};
        const QString first = id.forFields(QStringLiteral("Entity.Create"), fields);
        QVERIFY(!first.isEmpty());
        QVERIFY(!id.edited());
        // Pressed again before an answer (a double click, a retry): the same action.
        QCOMPARE(id.forFields(QStringLiteral("Entity.Create"), fields), first);
        QVERIFY(!id.edited());
        // Edited after a lost reply: still the same action, which may already have been applied.
        const Row edited{{QStringLiteral("Nome"), QStringLiteral("Ana Sá")}};
        QCOMPARE(id.forFields(QStringLiteral("Entity.Create"), edited), first);
        QVERIFY(id.edited());
        // Keys and values are told apart: "a=bc" is not "ab=c".
        QuenzorActionId other;
        other.forFields(QStringLiteral("X"), Row{{QStringLiteral("a"), QStringLiteral("bc")}});
        other.forFields(QStringLiteral("X"), Row{{QStringLiteral("ab"), QStringLiteral("c")}});
        // Joined without a separator both pairs would read "abc"; the edit is seen because key and
        // value are compared apart.
        QVERIFY(other.edited());
        // Another record or operation is another action.
        const QString elsewhere = id.forFields(QStringLiteral("Entity.Update C0001"), edited);
        QVERIFY(elsewhere != first);
        // The edited mark belongs to the action: moving to another operation clears it, even with
        // fields that the earlier action had as an edit.
        QVERIFY(!id.edited());
        id.confirm();
        QVERIFY(!id.held());
        // After confirm() the same operation with the same fields is a new action, so a second
        // deliberate save is not taken for a repeat of the first.
        QVERIFY(id.forFields(QStringLiteral("Entity.Update C0001"), edited) != elsewhere);
    }

    // The time in microseconds, a hyphen-minus and a count raised for each id; never twice the
    // same, even within one microsecond.
    void idsHaveTheTimeAndCountForm()
    {
        // With the time frozen, the count is the one part that can tell the two ids apart.
        Clock::setForTesting([] { return qint64(1781234567890123); });
        const QString a = QuenzorActionId::make();
        const QString b = QuenzorActionId::make();
        // Undone before the checks, because a failing QVERIFY2 leaves the function at once and
        // would skip it.
        Clock::setForTesting({});
        const QRegularExpression form(QStringLiteral("^1781234567890123-([1-9][0-9]*)$"));
        const QRegularExpressionMatch first = form.match(a);
        const QRegularExpressionMatch second = form.match(b);
        QVERIFY2(first.hasMatch(), qPrintable(a));
        QVERIFY2(second.hasMatch(), qPrintable(b));
        // The count is not reset for a test, so its absolute value depends on ids made earlier;
        // the step of one is what can be relied on.
        QCOMPARE(second.captured(1).toLongLong(), first.captured(1).toLongLong() + 1);
    }

    void failuresKeepTheIdOnlyWhenTheWriteMayHaveBeenApplied_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("fromServer");
        QTest::addColumn<bool>("kept");
        QTest::newRow("no connection") << "CONNECTION" << false << true;
        QTest::newRow("timeout") << "TIMEOUT" << false << true;
        // This row and the next have the same code; fromServer alone decides between keeping the
        // id and dropping it.
        QTest::newRow("a proxy's error page") << "SERVICE_ERROR" << false << true;
        QTest::newRow("refused in words") << "SERVICE_ERROR" << true << false;
        QTest::newRow("refused with a code") << "Erro_Preco" << true << false;
        QTest::newRow("ended session") << "SESSION_INVALID" << false << false;
        QTest::newRow("refused before sending") << "INVALID_REQUEST" << false << false;
    }

    void failuresKeepTheIdOnlyWhenTheWriteMayHaveBeenApplied()
    {
        QFETCH(QString, code);
        QFETCH(bool, fromServer);
        QFETCH(bool, kept);
        QuenzorActionId id;
        const QString taken = id.take();
        QCOMPARE(id.take(), taken);
        id.settle(QuenzorException(QStringLiteral("x"), code, fromServer));
        QCOMPARE(id.held(), kept);
        // When the id was let go, take() makes a new one, so equality with the old id must hold
        // exactly when kept is true.
        QCOMPARE(id.take() == taken, kept);
    }

    void anUnknownFailureKeepsTheId()
    {
        QuenzorActionId id;
        const QString taken = id.take();
        // A plain standard exception has no code to judge by, so the write may have been applied
        // and the id stays for the retry.
        id.settle(std::runtime_error("reply unreadable"));
        QCOMPARE(id.take(), taken);
    }
};

QTEST_MAIN(TestQuenzorActionId)
#include "tst_quenzor_action_id.moc"
