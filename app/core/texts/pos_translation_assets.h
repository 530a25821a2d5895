#pragma once

#include "platform/app_export.h"

#include <QByteArray>
#include <QString>

#include <QCoroTask>

#include <optional>
#include <stdexcept>

// A translation asset that is missing or cannot be decoded.
class APP_EXPORT PosTranslationAssetsError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
    ~PosTranslationAssetsError() override;
};

// The translation files shipped among the assets. Until a load completes every lookup finds
// nothing and the built-in tables answer.
class APP_EXPORT PosTranslationAssets
{
public:
    static inline const QString translationsPath = QStringLiteral(":/assets/pos_translations.json");
    static inline const QString languageNamesPath = QStringLiteral(":/assets/pos_language_names.json");

    // Reads both shipped files. A missing or malformed file is logged in one line and the
    // built-in tables go on answering: start-up never stops on a translation file.
    static QCoro::Task<> load();
    // Reads both files in parallel and replaces the maps; throws PosTranslationAssetsError.
    // When either file cannot be read, or the translations fail to decode, nothing is
    // replaced; when only the names fail to decode, the translations are already in place.
    static QCoro::Task<> loadFrom(QString translationsFile, QString languageNamesFile);

    static std::optional<QString> text(const QString &code, const QString &section, const QString &key);
    static std::optional<QString> languageName(const QString &displayCode, const QString &optionCode);
};
