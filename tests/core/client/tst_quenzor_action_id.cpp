#include "core/client/quenzor_action_id.h"
#include "core/errors/quenzor_exception.h"

#include <QTest>

#include <stdexcept>

class TestQuenzorActionId : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameEditSameIdNewEditNewId()
    {
        QuenzorActionId id;
        const Row fields{{QStringLiteral("Nome"), QStringLiteral("Ana")}};
        const QString first = id.forFields(QStringLiteral("Entity.Create"), fields);
        QVERIFY(!first.isEmpty());
        // Pressed again before an answer (a double click, a retry): the same action.
        QCOMPARE(id.forFields(QStringLiteral("Entity.Create"), fields), first);
        const Row edited{{QStringLiteral("Nome"), QStringLiteral("Ana Sá")}};
        const QString second = id.forFields(QStringLiteral("Entity.Create"), edited);
        QVERIFY(second != first);
        // Keys and values are told apart: "a=bc" is not "ab=c".
        QuenzorActionId other;
        const QString ab = other.forFields(QStringLiteral("X"), Row{{QStringLiteral("a"), QStringLiteral("bc")}});
        QVERIFY(other.forFields(QStringLiteral("X"), Row{{QStringLiteral("ab"), QStringLiteral("c")}}) != ab);
        id.confirm();
        QVERIFY(!id.held());
        QVERIFY(id.forFields(QStringLiteral("Entity.Create"), edited) != second);
        QVERIFY(QuenzorActionId::make() != QuenzorActionId::make());
    }

    void failuresKeepTheIdOnlyWhenTheWriteMayHaveBeenApplied_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("fromServer");
        QTest::addColumn<bool>("kept");
        QTest::newRow("no connection") << "CONNECTION" << false << true;
        QTest::newRow("timeout") << "TIMEOUT" << false << true;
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
        QCOMPARE(id.take() == taken, kept);
    }

    void anUnknownFailureKeepsTheId()
    {
        QuenzorActionId id;
        const QString taken = id.take();
        id.settle(std::runtime_error("reply unreadable"));
        QCOMPARE(id.take(), taken);
    }
};

QTEST_MAIN(TestQuenzorActionId)
#include "tst_quenzor_action_id.moc"
