/*
 * Checks that a login survives a trip through the system keyring and that preferences survive a
 * change of store object. Each storage call returns a task, and awaitTask runs it to its end
 * before the next step starts. The two keyring tests exclude each other through
 * KIVO_EXPECT_NO_KEYRING, so covering both takes two runs, while the preferences test takes part
 * in either.
 */
#include "platform/plugins/linux/keychain_secure_storage.h"
#include "platform/plugins/linux/settings_preferences_store.h"

#include "await_task.h"

#include <QTemporaryDir>
#include <QTest>

// Runs inside a private session bus with an unlocked keyring (scripts/with-keyring).
class TestKeychainSecureStorage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writeReadRemoveRoundTrip()
    {
        // Only the presence of the variable counts; setting it to 0 or to nothing still skips this
        // test.
        if (qEnvironmentVariableIsSet("KIVO_EXPECT_NO_KEYRING")) {
            QSKIP("run without a keyring");
        }
        KeychainSecureStorage storage(QStringLiteral("Quenzor Kivo Test"));
        const QString key = QStringLiteral("quenzor.login.v1.test");
        // The quotes and the non-ASCII characters make a wrong encoding or escaping show up in the
        // comparison below.
        QVERIFY(awaitTask(storage.write(key, QStringLiteral("{\"user\":\"ana\",\"password\":\"çé€\"}"))).ok());
        const auto read = awaitTask(storage.read(key));
        QVERIFY2(read.ok(), read.what().c_str());
        QCOMPARE(read.value->value_or(QString()), QStringLiteral("{\"user\":\"ana\",\"password\":\"çé€\"}"));
        QVERIFY(awaitTask(storage.remove(key)).ok());
        const auto gone = awaitTask(storage.read(key));
        // A key that is not there is a successful read holding an empty optional, not an error.
        // ok() and has_value() therefore answer different questions.
        QVERIFY(gone.ok());
        QVERIFY(!gone.value->has_value());
        // Removing a key that is already gone must succeed too.
        QVERIFY(awaitTask(storage.remove(key)).ok());
    }

    void missingKeyringIsAnErrorNotAPlaintextStore()
    {
        if (!qEnvironmentVariableIsSet("KIVO_EXPECT_NO_KEYRING")) {
            QSKIP("run with a keyring");
        }
        KeychainSecureStorage storage(QStringLiteral("Quenzor Kivo Test"));
        const auto outcome = awaitTask(storage.write(QStringLiteral("k"), QStringLiteral("secret")));
        // Told apart from a failing keyring: the sign-in goes on without remembering.
        QVERIFY2(outcome.errorAs<PluginMissingError>().has_value(), outcome.what().c_str());
    }

    void preferencesWrittenByOneStoreAreReadByTheNext()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.ini"));
        // Each call builds a store of its own on the same path. The temporary lives to the end of
        // the statement, so it outlasts the awaited task.
        QVERIFY(awaitTask(SettingsPreferencesStore(path).setString(QStringLiteral("app_config"), QStringLiteral("{\"a\":1}"))).ok());
        const auto read = awaitTask(SettingsPreferencesStore(path).getString(QStringLiteral("app_config")));
        QCOMPARE(read.value->value_or(QString()), QStringLiteral("{\"a\":1}"));
        const auto missing = awaitTask(SettingsPreferencesStore(path).getString(QStringLiteral("nothing")));
        QVERIFY(!missing.value->has_value());
    }
};

QTEST_MAIN(TestKeychainSecureStorage)
#include "tst_keychain_secure_storage.moc"
