#pragma once

#include "core/errors/user_readable_failure.h"
#include "platform/app_export.h"
#include "platform/argument_error.h"
#include "settings/configuration_pin_result.h"

#include <QCoroTask>
#include <QString>

#include <chrono>

class PreferencesStore;

// A PIN that is not four digits. Its message is the Portuguese text, for logs; a reader gets
// the settings' sentence in their language.
class APP_EXPORT PinFormatError : public ArgumentError, public UserReadableFailure
{
public:
    PinFormatError();
    ~PinFormatError() override;
    QString userText(const PosText &texts) const override;
};

// The optional PIN that protects the settings screen: a salted SHA-256 in the secure
// store, consecutive failures and a timed lock in the preferences store. Holds no state,
// so a copy is as good as the original.
class APP_EXPORT ConfigurationPinService
{
public:
    static inline const QString saltKey = QStringLiteral("pos.config.pin.salt.v1");
    static inline const QString hashKey = QStringLiteral("pos.config.pin.hash.v1");
    static inline const QString failedKey = QStringLiteral("pos.config.pin.failed.v1");
    static inline const QString lockUntilKey = QStringLiteral("pos.config.pin.lock_until.v1");
    // In the preferences, not the keyring: "1" once a PIN was set, "0" once none is. Not a
    // secret, only what lets the page decide when the keyring cannot be read.
    static inline const QString protectedKey = QStringLiteral("pos.config.pin.protected.v1");
    static constexpr int maxFailures = 5;
    static constexpr std::chrono::milliseconds lockDuration{30000};

    // Exactly four decimal digits.
    static bool isValidPin(const QString &pin);
    // Lower-case hexadecimal SHA-256 of "<salt>:<pin>".
    static QString hashPin(const QString &salt, const QString &pin);

    // Stores a new salt and hash and clears the failures. Throws PinFormatError
    // for a PIN that is not four digits (nothing is stored). When the hash cannot be
    // written, the previous salt is put back so the previous PIN keeps working.
    QCoro::Task<void> setPin(QString pin);
    QCoro::Task<ConfigurationPinResult> verify(QString pin);
    // True when either the hash or the salt is stored.
    QCoro::Task<bool> isEnabled();
    QCoro::Task<ConfigurationPinState> state();
    // state() for the settings page, which must open or stay locked even when the keyring
    // cannot be read. A state that reads is taken as it is (and remembered in the
    // preferences). One that does not read: locked when a PIN was set here, open when none
    // was; never asked before, open only without any keyring (nothing can be stored
    // then), locked when a keyring is there but refused (a PIN may be stored in it).
    QCoro::Task<ConfigurationPinReading> readForPage();
    // Deletes the hash, then the salt, then clears the failures.
    QCoro::Task<void> disable();
    // Removes the failure count and the lock end.
    static QCoro::Task<void> clearFailures(PreferencesStore *store = nullptr);
};
