/*
 * Drives a ConfigurationPinService against fake preferences, a fake secure store and a clock that
 * the tests move by hand. Before each test init() swaps in new fakes and resets the time, while
 * the service object itself stays the same for the whole run. Tests change state through the
 * service, then read the fakes' maps directly to check what was stored, or seed those maps to set
 * up a situation the service must cope with. Salt and hash are looked up in the secure store; the
 * failure count, the end of the lock and the mark that a PIN was set here are looked up in the
 * preferences.
 */
#include "core/errors/failure_text.h"
#include "core/texts/pos_text.h"
#include "platform/seams.h"
#include "settings/configuration_pin_service.h"

#include "await_task.h"
#include "fake_plugins.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTest>

#include <stdexcept>

using std::chrono::milliseconds;

// Refuses writes under one key only, so a write sequence can fail halfway.
class KeyRefusingSecureStorage : public FakeSecureStorage
{
public:
    // While this is empty, writes under the service's own keys go through. A test sets it just
    // before the call that has to fail.
    QString refusedKey;
    // Key and value are taken by value because a coroutine may suspend, and references could then
    // outlive the caller's strings. A refused write throws before the base class is reached, so
    // the entries keep their earlier content, and the error comes out where the task is awaited.
    QCoro::Task<void> write(QString key, QString value) override
    {
        if (key == refusedKey) {
            throw PluginError(QStringLiteral("refused"));
        }
        co_await FakeSecureStorage::write(key, value);
    }
};

class TestConfigurationPinService : public QObject
{
    Q_OBJECT

private:
    // Swaps the plain secure store for the refusing one and leaves the other fakes as they are.
    struct Fakes : FakePlugins
    {
        // Hides the base member of the same name, so that tests reach refusedKey without a cast.
        // The two pointers are separate until install() joins them.
        std::shared_ptr<KeyRefusingSecureStorage> secureStorage = std::make_shared<KeyRefusingSecureStorage>();
        void install()
        {
            // Has to come before the base install. Otherwise the service would be given the base's
            // own store, while the tests looked into this one.
            FakePlugins::secureStorage = secureStorage;
            FakePlugins::install();
        }
    };
    Fakes m_fakes;
    // Current test time in milliseconds. Adding to it is how a test lets time pass without
    // waiting.
    qint64 m_nowMillis = 0;
    ConfigurationPinService m_service;

    // Unwraps the result for tests that expect an answer. QVERIFY cannot be used here because it
    // returns without a value, so an unexpected exception ends the whole run through qFatal. Tests
    // that expect a failure await the service directly instead.
    ConfigurationPinResult verify(const QString &pin)
    {
        auto outcome = awaitTask(m_service.verify(pin));
        if (!outcome.ok()) {
            qFatal("verify failed: %s", outcome.what().c_str());
        }
        return *outcome.value;
    }
    // A failed QVERIFY leaves only this helper: the test is marked as failed, but the calling
    // function runs on.
    void setPin(const QString &pin) { QVERIFY(awaitTask(m_service.setPin(pin)).ok()); }
    // Gives the live map, not a copy, so an insert or remove here changes what the service reads
    // next.
    QMap<QString, QString> &prefs() { return m_fakes.preferences->values; }
    QMap<QString, QString> &secrets() { return m_fakes.secureStorage->entries; }

private Q_SLOTS:
    void init()
    {
        // New fakes drop whatever the previous test stored. They must be installed again at once,
        // since the assignment creates new objects that the service has not been given yet.
        m_fakes = Fakes();
        m_fakes.install();
        m_nowMillis = 1'700'000'000'000;
        // The clock hook delivers microseconds, hence the factor of 1000. The lambda reads the
        // member on each call, so a later change to m_nowMillis takes effect immediately.
        Clock::setForTesting([this] { return m_nowMillis * 1000; });
    }
    // Removes the lambda, which holds a pointer to this object and must not be called after the
    // object is gone.
    void cleanup() { Clock::setForTesting({}); }

    void isValidPin_data()
    {
        QTest::addColumn<QString>("pin");
        QTest::addColumn<bool>("valid");
        QTest::newRow("four digits") << "0123" << true;
        QTest::newRow("three digits") << "123" << false;
        QTest::newRow("five digits") << "12345" << false;
        QTest::newRow("letter") << "12a4" << false;
        QTest::newRow("leading blank") << " 1234" << false;
        // A regular expression ending in $ also matches just before a final newline, so a check
        // written that way would wrongly accept this row.
        QTest::newRow("trailing newline") << "1234\n" << false;
        // These are digits by Unicode's rules, and QChar::isDigit() accepts them. Only 0 to 9 may
        // count.
        QTest::newRow("non-ASCII digits") << QStringLiteral("١٢٣٤") << false;
        QTest::newRow("empty") << "" << false;
    }
    void isValidPin()
    {
        QFETCH(QString, pin);
        QFETCH(bool, valid);
        QCOMPARE(ConfigurationPinService::isValidPin(pin), valid);
    }

    void setPinStoresSaltedSha256AndClearsFailures()
    {
        // Seeded by hand, so that their absence at the end proves setPin() removed them.
        prefs().insert(ConfigurationPinService::failedKey, QStringLiteral("3"));
        prefs().insert(ConfigurationPinService::lockUntilKey, QStringLiteral("5"));
        setPin(QStringLiteral("4321"));
        const QString salt = secrets().value(ConfigurationPinService::saltKey);
        const QString hash = secrets().value(ConfigurationPinService::hashKey);
        // 24 random-looking bytes become 24 / 3 * 4 = 32 Base64 characters with no padding. The
        // URL alphabet uses - and _ in place of + and /.
        QCOMPARE(salt.size(), 32);
        QVERIFY(QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]{32}$")).match(salt).hasMatch());
        QCOMPARE(QByteArray::fromBase64(salt.toLatin1(), QByteArray::Base64UrlEncoding).size(), 24);
        // The digest covers the salt as text, its 32 characters and not the 24 decoded bytes, then
        // a colon and the PIN. Any change to this layout would make PINs that are already stored
        // fail to verify.
        const QByteArray expected =
            QCryptographicHash::hash((salt + QStringLiteral(":4321")).toUtf8(), QCryptographicHash::Sha256).toHex();
        QCOMPARE(hash, QString::fromLatin1(expected));
        QVERIFY(!prefs().contains(ConfigurationPinService::failedKey));
        QVERIFY(!prefs().contains(ConfigurationPinService::lockUntilKey));
        QCOMPARE(verify(QStringLiteral("4321")).status, ConfigurationPinStatus::valid);
    }

    // A new salt has to be drawn on each call, even for an unchanged PIN, or equal PINs would show
    // as equal hashes.
    void samePinTwiceGivesDifferentHashes()
    {
        setPin(QStringLiteral("1111"));
        const QString firstSalt = secrets().value(ConfigurationPinService::saltKey);
        const QString firstHash = secrets().value(ConfigurationPinService::hashKey);
        setPin(QStringLiteral("1111"));
        QVERIFY(secrets().value(ConfigurationPinService::saltKey) != firstSalt);
        QVERIFY(secrets().value(ConfigurationPinService::hashKey) != firstHash);
        QCOMPARE(verify(QStringLiteral("1111")).status, ConfigurationPinStatus::valid);
    }

    void setPinRefusesABadPinAndStoresNothing()
    {
        // Awaits the service directly, because the setPin() helper treats a refusal as a test
        // failure.
        auto outcome = awaitTask(m_service.setPin(QStringLiteral("123")));
        QVERIFY(!outcome.ok());
        const auto error = outcome.errorAs<std::invalid_argument>();
        QVERIFY(error.has_value());
        QCOMPARE(QString::fromUtf8(error->what()), QStringLiteral("O PIN deve ter exatamente 4 dígitos."));
        // A reader gets the sentence in the screen's language, not the message's own words.
        QCOMPARE(FailureText::describe(outcome.error, PosText::fromCode(QStringLiteral("de"))),
                 QStringLiteral("Die PIN muss genau 4 Ziffern haben."));
        QCOMPARE(FailureText::describe(outcome.error, PosText::fromCode(QStringLiteral("ga"))),
                 QStringLiteral("Caithfidh 4 dhigit go díreach a bheith sa PIN."));
        QVERIFY(secrets().isEmpty());
        // An empty store could also mean written and then removed. The count shows that the PIN is
        // checked before the first write.
        QCOMPARE(m_fakes.secureStorage->writeCount, 0);
    }

    void fifthFailureLocksAndCountRestartsAfterTheLock()
    {
        setPin(QStringLiteral("2468"));
        // Failures one to four are answered as invalid, and the running count is stored as decimal
        // text after each one.
        for (int i = 1; i <= 4; ++i) {
            const auto result = verify(QStringLiteral("0000"));
            QCOMPARE(result.status, ConfigurationPinStatus::invalid);
            QCOMPARE(prefs().value(ConfigurationPinService::failedKey), QString::number(i));
        }
        // The fifth failure is itself answered as locked. The count goes back to 0 at that moment,
        // and the end of the lock is stored as an absolute time, now + 30000.
        auto fifth = verify(QStringLiteral("0000"));
        QCOMPARE(fifth.status, ConfigurationPinStatus::locked);
        QCOMPARE(fifth.remaining, milliseconds(30000));
        QCOMPARE(prefs().value(ConfigurationPinService::failedKey), QStringLiteral("0"));
        QCOMPARE(prefs().value(ConfigurationPinService::lockUntilKey), QString::number(m_nowMillis + 30000));

        // The right PIN during the lock is not even looked at.
        m_nowMillis += 10500;
        auto during = verify(QStringLiteral("2468"));
        QCOMPARE(during.status, ConfigurationPinStatus::locked);
        QCOMPARE(during.remaining, milliseconds(19500));

        // 10500 + 19500 = 30000, exactly the stored end, and the lock is already over at that
        // instant. The wrong PIN is therefore checked again and counts as failure 1, not 6.
        m_nowMillis += 19500;
        auto wrongAfter = verify(QStringLiteral("9999"));
        QCOMPARE(wrongAfter.status, ConfigurationPinStatus::invalid);
        QCOMPARE(prefs().value(ConfigurationPinService::failedKey), QStringLiteral("1"));
        QVERIFY(!prefs().contains(ConfigurationPinService::lockUntilKey));
    }

    // Success removes both keys instead of writing 0, so the preferences look as they do right
    // after setPin().
    void rightPinClearsTheCounters()
    {
        setPin(QStringLiteral("2468"));
        verify(QStringLiteral("0000"));
        verify(QStringLiteral("0000"));
        QCOMPARE(verify(QStringLiteral("2468")).status, ConfigurationPinStatus::valid);
        QVERIFY(!prefs().contains(ConfigurationPinService::failedKey));
        QVERIFY(!prefs().contains(ConfigurationPinService::lockUntilKey));
    }

    void lockEndFarAheadWaitsOneLockFromNow()
    {
        setPin(QStringLiteral("2468"));
        // The clock was moved back by an hour after the lock began.
        prefs().insert(ConfigurationPinService::lockUntilKey, QString::number(m_nowMillis + 3'600'000));
        auto result = verify(QStringLiteral("2468"));
        QCOMPARE(result.status, ConfigurationPinStatus::locked);
        QCOMPARE(result.remaining, milliseconds(30000));
        // By the seeded end, 3,570,000 ms would still be left here. The right PIN is accepted all
        // the same, so capping the reported time is not enough: the wait itself has to shrink to
        // one lock.
        m_nowMillis += 30000;
        QCOMPARE(verify(QStringLiteral("2468")).status, ConfigurationPinStatus::valid);
    }

    void halfStoredPinIsNotConfigured_data()
    {
        QTest::addColumn<bool>("keepHash");
        QTest::newRow("hash only") << true;
        QTest::newRow("salt only") << false;
    }
    void halfStoredPinIsNotConfigured()
    {
        QFETCH(bool, keepHash);
        setPin(QStringLiteral("2468"));
        // Removes one half of the pair, as if a write had stopped in the middle. There is then
        // nothing to verify against, yet isEnabled() stays true, so a damaged PIN does not count
        // as protection switched off.
        secrets().remove(keepHash ? ConfigurationPinService::saltKey : ConfigurationPinService::hashKey);
        QCOMPARE(verify(QStringLiteral("2468")).status, ConfigurationPinStatus::notConfigured);
        QCOMPARE(*awaitTask(m_service.isEnabled()).value, true);
        QCOMPARE(*awaitTask(m_service.state()).value, ConfigurationPinState::halfWritten);
    }

    void failedHashWriteKeepsThePreviousPin_data()
    {
        QTest::addColumn<bool>("hadPin");
        QTest::newRow("replacing a PIN") << true;
        QTest::newRow("first PIN") << false;
    }
    void failedHashWriteKeepsThePreviousPin()
    {
        QFETCH(bool, hadPin);
        if (hadPin) {
            setPin(QStringLiteral("1357"));
        }
        // A copy, although secrets() returns a reference; otherwise the comparison below would
        // compare the map with itself.
        const auto before = secrets();
        // Only the hash is refused and the salt may still be written. A new salt left beside the
        // old hash would make 1357 fail, so the store must end up exactly as it was before.
        m_fakes.secureStorage->refusedKey = ConfigurationPinService::hashKey;
        auto outcome = awaitTask(m_service.setPin(QStringLiteral("8642")));
        QVERIFY(!outcome.ok());
        QCOMPARE(secrets(), before);
        if (hadPin) {
            QCOMPARE(verify(QStringLiteral("1357")).status, ConfigurationPinStatus::valid);
        } else {
            // Without an earlier PIN no lone salt may remain, as that would read as halfWritten.
            QCOMPARE(*awaitTask(m_service.state()).value, ConfigurationPinState::none);
        }
    }

    void disableRemovesEverything()
    {
        setPin(QStringLiteral("2468"));
        // A wrong PIN first, so that there is a failure count for disable() to remove.
        verify(QStringLiteral("0000"));
        QVERIFY(awaitTask(m_service.disable()).ok());
        QVERIFY(secrets().isEmpty());
        // Only the mark that no PIN is set here stays.
        QCOMPARE(prefs(), (QMap<QString, QString>{{ConfigurationPinService::protectedKey, QStringLiteral("0")}}));
        QCOMPARE(*awaitTask(m_service.isEnabled()).value, false);
        QCOMPARE(verify(QStringLiteral("2468")).status, ConfigurationPinStatus::notConfigured);
    }

    // The page's reading when the keyring cannot answer: open only where no PIN can be stored
    // or none was set here; a PIN set here, or a keyring that refuses before this device was ever
    // read, keeps the page locked.
    void readingForThePage_data()
    {
        QTest::addColumn<QString>("before"); // what happened while the keyring worked
        QTest::addColumn<QString>("keyring"); // "works", "missing" or "refuses" now
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("problem");
        QTest::addColumn<QString>("mark");
        // The enums travel as int because the data columns are declared as int; the test casts its
        // results the same way.
        const int none = int(ConfigurationPinState::none);
        const int set = int(ConfigurationPinState::set);
        const int ok = int(ConfigurationPinProblem::none);
        const int noKeyring = int(ConfigurationPinProblem::noKeyring);
        const int refused = int(ConfigurationPinProblem::refused);
        // An empty mark means the key is not in the preferences: value() then gives a null string,
        // which compares equal to "".
        QTest::newRow("never read, no keyring") << "" << "missing" << none << noKeyring << "";
        QTest::newRow("never read, keyring refuses") << "" << "refuses" << set << refused << "";
        QTest::newRow("read without PIN, no keyring") << "read" << "missing" << none << noKeyring << "0";
        QTest::newRow("read without PIN, keyring refuses") << "read" << "refuses" << none << refused << "0";
        QTest::newRow("PIN set, no keyring") << "pin" << "missing" << set << noKeyring << "1";
        QTest::newRow("PIN set, keyring refuses") << "pin" << "refuses" << set << refused << "1";
        QTest::newRow("PIN set then switched off, keyring refuses") << "pin,off" << "refuses" << none << refused << "0";
        QTest::newRow("first PIN not stored, keyring refuses") << "failedPin" << "refuses" << none << refused << "0";
        QTest::newRow("PIN set, keyring works") << "pin" << "works" << set << ok << "1";
        // Here the mark is missing although a PIN is stored. A reading that succeeds has to write
        // it as 1, so that a later keyring failure still finds the page protected.
        QTest::newRow("PIN set by an older version, keyring works") << "oldPin" << "works" << set << ok << "1";
    }
    void readingForThePage()
    {
        QFETCH(QString, before);
        QFETCH(QString, keyring);
        QFETCH(int, state);
        QFETCH(int, problem);
        QFETCH(QString, mark);
        // "pin,off" runs two steps in that order. An empty text gives no steps at all, which
        // stands for a device that was never read.
        const QStringList steps = before.split(u',', Qt::SkipEmptyParts);
        for (const QString &step : steps) {
            if (step == u"read") {
                QVERIFY(awaitTask(m_service.readForPage()).ok());
            } else if (step == u"pin") {
                setPin(QStringLiteral("2468"));
            } else if (step == u"off") {
                QVERIFY(awaitTask(m_service.disable()).ok());
            } else if (step == u"failedPin") {
                m_fakes.secureStorage->refusedKey = ConfigurationPinService::hashKey;
                QVERIFY(!awaitTask(m_service.setPin(QStringLiteral("2468"))).ok());
                // Lifted again, so that from here on the keyring column alone decides what fails.
                m_fakes.secureStorage->refusedKey.clear();
            } else if (step == u"oldPin") {
                setPin(QStringLiteral("2468"));
                prefs().remove(ConfigurationPinService::protectedKey);
            }
        }
        // Set only after the steps, which need a working store to leave their traces.
        m_fakes.secureStorage->missing = keyring == u"missing";
        m_fakes.secureStorage->failReads = keyring == u"refuses";
        const auto reading = awaitTask(m_service.readForPage());
        QVERIFY(reading.ok());
        QCOMPARE(int(reading.value->state), state);
        QCOMPARE(int(reading.value->problem), problem);
        // Checked after the reading, so it also shows that a failed reading leaves the mark as the
        // steps left it.
        QCOMPARE(prefs().value(ConfigurationPinService::protectedKey), mark);
    }

    void storeFailuresReachTheCaller()
    {
        setPin(QStringLiteral("2468"));
        m_fakes.preferences->failReads = true;
        // The error must come through as an exception. Turned into a status such as notConfigured,
        // an unreadable store would look like a device without a PIN.
        QVERIFY(awaitTask(m_service.verify(QStringLiteral("2468"))).errorAs<PluginError>().has_value());
        // Restored first, so that the second failure can come only from the secure store.
        m_fakes.preferences->failReads = false;
        m_fakes.secureStorage->failReads = true;
        QVERIFY(awaitTask(m_service.verify(QStringLiteral("2468"))).errorAs<PluginError>().has_value());
    }
};

// No window system is needed, only an event loop for the awaited tasks. The moc output is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestConfigurationPinService)
#include "tst_configuration_pin_service.moc"
