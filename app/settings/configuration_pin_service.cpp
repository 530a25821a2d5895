/*
 * Stores, checks and removes a four-digit PIN whose salted hash lives in the secure store, while
 * the failure count, the lock end and a protected marker live in the preferences. A check passes
 * the lock first, then compares the hash, and only then touches the count. Setting or disabling
 * the PIN moves the marker along with the keyring entries, because the settings page falls back on
 * that marker when the keyring cannot be read.
 */
#include "settings/configuration_pin_service.h"

#include "core/texts/pos_text.h"
#include "platform/plugins/plugin_registry.h"
#include "platform/plugins/preferences_store.h"
#include "platform/plugins/secure_storage.h"
#include "platform/seams.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace {

// A missing entry and text that is not a number both read as 0, which verify() takes as no lock
// and no earlier failures.
qint64 pinServiceStoredInteger(const std::optional<QString> &text)
{
    if (!text) {
        return 0;
    }
    bool ok = false;
    const qint64 value = text->trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

// Compares every character pair without stopping at the first difference.
bool pinServiceSameHash(const QString &a, const QString &b)
{
    // Leaving early here tells nothing about the PIN: hashPin() gives 64 characters for any input.
    if (a.size() != b.size()) {
        return false;
    }
    // Each differing pair leaves bits set that later pairs cannot clear: 'a' (0x61) against 'b'
    // (0x62) adds 0x03, so the result stays non-zero to the end.
    char16_t difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        difference |= char16_t(a.at(i).unicode() ^ b.at(i).unicode());
    }
    return difference == 0;
}

// Best effort: a marker that cannot be written only leaves the cautious reading in force.
QCoro::Task<void> pinServiceMark(bool isProtected)
{
    try {
        co_await plugin<PreferencesStore>().setString(ConfigurationPinService::protectedKey,
                                                      isProtected ? QStringLiteral("1") : QStringLiteral("0"));
    } catch (...) {
    }
}

QString pinServiceNewSalt()
{
    // Six 32-bit words make 24 random bytes; as 24 divides by 3, the Base64 text is 32 characters
    // without padding.
    std::array<quint32, 6> words{};
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    const QByteArray bytes(reinterpret_cast<const char *>(words.data()), qsizetype(sizeof(words)));
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding));
}
} // namespace

PinFormatError::PinFormatError()
    : ArgumentError(PosText::fromCode(QStringLiteral("pt")).config(QStringLiteral("pinFourDigits")), QStringLiteral("pin"))
{
}

PinFormatError::~PinFormatError() = default;

QString PinFormatError::userText(const PosText &texts) const
{
    return texts.config(QStringLiteral("pinFourDigits"));
}

bool ConfigurationPinService::isValidPin(const QString &pin)
{
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    // QRegularExpression's $ also matches before a final newline; the size check closes that.
    return pin.size() == 4 && fourDigits.match(pin).hasMatch();
}

QString ConfigurationPinService::hashPin(const QString &salt, const QString &pin)
{
    // Changing the separator, the order or the encoding would make every stored hash stop matching
    // its PIN.
    const QByteArray input = (salt + QLatin1Char(':') + pin).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(input, QCryptographicHash::Sha256).toHex());
}

QCoro::Task<void> ConfigurationPinService::setPin(QString pin)
{
    if (!isValidPin(pin)) {
        throw PinFormatError();
    }
    SecureStorage &storage = plugin<SecureStorage>();
    const QString salt = pinServiceNewSalt();
    const QString hash = hashPin(salt, pin);
    // Read before anything is changed, so a keyring that fails here leaves the old PIN, the marker
    // and the failure count as they were.
    const std::optional<QString> previousSalt = co_await storage.read(saltKey);

    // Marked before the keyring is written: a PIN may never be in the keyring unmarked.
    co_await pinServiceMark(true);
    co_await storage.write(saltKey, salt);
    // The exception is kept and handled after the try block because a coroutine may not co_await
    // inside a catch handler, and the rollback has to await the store.
    std::exception_ptr failure;
    try {
        co_await storage.write(hashKey, hash);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Never leave the new salt beside the old hash: that would lock out the
        // previous PIN with nothing able to open the settings again.
        try {
            if (previousSalt) {
                co_await storage.write(saltKey, *previousSalt);
            } else {
                co_await storage.remove(saltKey);
            }
        } catch (...) {
            // The first failure is the one to report.
        }
        // With an earlier salt put back, the marker stays "1"; it returns to "0" only when there
        // was none before.
        if (!previousSalt) {
            co_await pinServiceMark(false);
        }
        std::rethrow_exception(failure);
    }
    co_await clearFailures();
}

QCoro::Task<ConfigurationPinResult> ConfigurationPinService::verify(QString pin)
{
    PreferencesStore &preferences = plugin<PreferencesStore>();
    qint64 lockUntil = pinServiceStoredInteger(co_await preferences.getString(lockUntilKey));
    const qint64 now = Clock::nowMillis();
    // With now = 1000000 and a stored end of 5000000, the end becomes 1030000. Without this cap a
    // clock set back could keep the PIN locked far longer than 30 seconds.
    if (lockUntil > now + lockDuration.count()) {
        // A lock end further ahead than a whole lock (the clock was moved back): wait one
        // lock from now, and store that so the wait shown is the wait applied.
        lockUntil = now + lockDuration.count();
        co_await preferences.setString(lockUntilKey, QString::number(lockUntil));
    }
    if (lockUntil > now) {
        co_return ConfigurationPinResult{ConfigurationPinStatus::locked,
                                         std::chrono::milliseconds(lockUntil - now)};
    }
    // A lock that has run out is removed together with the count, so the next attempts start from
    // a clean slate.
    if (lockUntil > 0) {
        co_await clearFailures(&preferences);
    }

    SecureStorage &storage = plugin<SecureStorage>();
    const QString storedHash = (co_await storage.read(hashKey)).value_or(QString());
    const QString salt = (co_await storage.read(saltKey)).value_or(QString());
    // A missing or empty half gives notConfigured before any comparison, so such a call does not
    // count as a failure.
    if (storedHash.isEmpty() || salt.isEmpty()) {
        co_return ConfigurationPinResult{ConfigurationPinStatus::notConfigured, {}};
    }
    if (pinServiceSameHash(hashPin(salt, pin), storedHash)) {
        co_await clearFailures(&preferences);
        co_return ConfigurationPinResult{ConfigurationPinStatus::valid, {}};
    }

    // A stored "3" becomes 4 and the answer is invalid; the next wrong PIN makes 5, which reaches
    // maxFailures and starts the lock.
    const qint64 failures = pinServiceStoredInteger(co_await preferences.getString(failedKey)) + 1;
    if (failures < maxFailures) {
        co_await preferences.setString(failedKey, QString::number(failures));
        co_return ConfigurationPinResult{ConfigurationPinStatus::invalid, {}};
    }
    // The clock is read again because the keyring reads above may have taken a while; the lock
    // then runs its full length from here.
    const qint64 lockEnd = Clock::nowMillis() + lockDuration.count();
    co_await preferences.setString(failedKey, QStringLiteral("0"));
    co_await preferences.setString(lockUntilKey, QString::number(lockEnd));
    co_return ConfigurationPinResult{ConfigurationPinStatus::locked, lockDuration};
}

QCoro::Task<ConfigurationPinState> ConfigurationPinService::state()
{
    SecureStorage &storage = plugin<SecureStorage>();
    const bool hasHash = !(co_await storage.read(hashKey)).value_or(QString()).isEmpty();
    const bool hasSalt = !(co_await storage.read(saltKey)).value_or(QString()).isEmpty();
    if (hasHash && hasSalt) {
        co_return ConfigurationPinState::set;
    }
    co_return (hasHash || hasSalt) ? ConfigurationPinState::halfWritten : ConfigurationPinState::none;
}

QCoro::Task<bool> ConfigurationPinService::isEnabled()
{
    // A half-written pair counts as enabled too, although verify() answers notConfigured for it.
    co_return (co_await state()) != ConfigurationPinState::none;
}

QCoro::Task<void> ConfigurationPinService::disable()
{
    SecureStorage &storage = plugin<SecureStorage>();
    // If either removal throws, the steps after it are skipped, so the marker and the failure
    // entries stay as they were.
    co_await storage.remove(hashKey);
    co_await storage.remove(saltKey);
    co_await pinServiceMark(false);
    co_await clearFailures();
}

QCoro::Task<ConfigurationPinReading> ConfigurationPinService::readForPage()
{
    // Set in the handlers and acted on after them, since the marker cannot be awaited inside a
    // catch block.
    ConfigurationPinProblem problem = ConfigurationPinProblem::none;
    try {
        const ConfigurationPinState read = co_await state();
        // Only a whole pair writes "1". The helper swallows its own errors, so a preferences
        // failure cannot turn a good keyring read into a problem.
        co_await pinServiceMark(read == ConfigurationPinState::set);
        co_return ConfigurationPinReading{read, ConfigurationPinProblem::none};
    } catch (const PluginMissingError &) {
        problem = ConfigurationPinProblem::noKeyring;
    } catch (...) {
        problem = ConfigurationPinProblem::refused;
    }
    std::optional<QString> marked;
    try {
        marked = co_await plugin<PreferencesStore>().getString(protectedKey);
    } catch (...) {
        marked.reset();
    }
    // This default holds only when the marker is absent, unreadable or some other text. A refused
    // keyring with marker "0" gives none, and a missing keyring with marker "1" gives set; the
    // problem is reported either way.
    bool locked = problem == ConfigurationPinProblem::refused;
    if (marked && marked->trimmed() == u"1") {
        locked = true;
    } else if (marked && marked->trimmed() == u"0") {
        locked = false;
    }
    co_return ConfigurationPinReading{locked ? ConfigurationPinState::set : ConfigurationPinState::none, problem};
}

QCoro::Task<void> ConfigurationPinService::clearFailures(PreferencesStore *store)
{
    // Callers that already hold the store pass it in; null looks it up.
    PreferencesStore &preferences = store ? *store : plugin<PreferencesStore>();
    co_await preferences.remove(failedKey);
    co_await preferences.remove(lockUntilKey);
}
