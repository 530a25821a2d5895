/*
 * Exercises two settings helpers without a screen: saved sign-ins go through a fake secure
 * storage, and region codes are turned into one of two test countries. The sign-in test saves
 * under one spelling of an endpoint, loads under another, then overwrites the same entry to see a
 * broken one read as absent. Qt Test calls init() before each test function and each data row, so
 * the fakes are renewed every time.
 */
#include "core/settings/api_connection.h"
#include "core/settings/login_credentials.h"
#include "core/settings/resolve_test_country.h"

#include "await_task.h"
#include "fake_plugins.h"

#include <QTest>

// Saved sign-ins and the test country, without a screen.
class TestLoginCredentials : public QObject
{
    Q_OBJECT

private:
    FakePlugins m_fakes;

private Q_SLOTS:
    void init()
    {
        m_fakes = FakePlugins();
        m_fakes.install();
    }

    void savedSignInsAreFoundAgainOnlyUnderTheSameEndpointText()
    {
        // The two spellings differ in scheme, trailing slash and service file, yet must give one
        // key.
        const ApiConnection a{QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("https://loja.example/")};
        const ApiConnection b{QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("loja.example/service.asmx")};
        QCOMPARE(LoginCredentials::key(a.uri()), LoginCredentials::key(b.uri()));
        // The leading space in the name must survive saving and loading.
        QVERIFY(awaitTask(LoginCredentials::save(a.uri(), QStringLiteral(" ana"), QStringLiteral("pw"))).ok());
        auto found = awaitTask(LoginCredentials::load(b.uri()));
        QVERIFY(found.ok() && found.value->has_value());
        QCOMPARE((*found.value)->first, QStringLiteral(" ana"));
        QCOMPARE((*found.value)->second, QStringLiteral("pw"));
        // Port 444 makes it another endpoint; a missing entry is a successful load with an empty
        // optional.
        auto other = awaitTask(LoginCredentials::load(QUrl(QStringLiteral("https://loja.example:444/service.asmx"))));
        QVERIFY(other.ok() && !other.value->has_value());

        // An entry of another shape is no saved sign-in, never a reason to refuse signing in.
        m_fakes.secureStorage->entries.insert(LoginCredentials::key(a.uri()), QStringLiteral("[1,2]"));
        auto malformed = awaitTask(LoginCredentials::load(a.uri()));
        QVERIFY(malformed.ok() && !malformed.value->has_value());
    }

    void testCountryComesFromTheRegionCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("absent");
        QTest::addColumn<bool>("brazil");
        QTest::newRow("BR") << QStringLiteral("BR") << false << true;
        QTest::newRow("lower case, spaces") << QStringLiteral(" br ") << false << true;
        QTest::newRow("absent") << QString() << true << false;
        QTest::newRow("PT") << QStringLiteral("PT") << false << false;
        QTest::newRow("BRA") << QStringLiteral("BRA") << false << false;
    }

    void testCountryComesFromTheRegionCode()
    {
        QFETCH(QString, code);
        QFETCH(bool, absent);
        QFETCH(bool, brazil);
        // A QString column cannot hold nullopt, so the flag decides and the row's code is then
        // ignored.
        const TestCountry country = resolveTestCountry(absent ? std::nullopt : std::optional<QString>(code));
        QCOMPARE(country, brazil ? TestCountry::brazil : TestCountry::portugal);
    }
};

QTEST_MAIN(TestLoginCredentials)
#include "tst_login_credentials.moc"
