#pragma once

#include "platform/app_export.h"

#include <QObject>
#include <QString>

#include <optional>

// The application-wide chosen language. None means "follow the screen or device locale".
// Starts as none and is never stored here: the device settings keep the choice.
class APP_EXPORT PosLocaleController : public QObject
{
    Q_OBJECT
public:
    static PosLocaleController &instance();

    static std::optional<QString> configuredCode();
    static void useConfiguredCode(const std::optional<QString> &code);
    // Applies the language text of a back-end session ("PT", "BR", "ES" ...).
    static void useAccessLanguageCode(const QString &sessionLanguage);
    // The catalogue's code for a session's language text; English (UK) when it names none.
    static QString accessLanguageCode(const QString &sessionLanguage);
    static void followDevice();

Q_SIGNALS:
    void changed();

private:
    PosLocaleController() = default;
    void set(std::optional<QString> code);
    std::optional<QString> m_configuredCode;
};
