/*
 * Loads two JSON files into process-wide tables and answers text and language-name lookups from
 * them. The files are read on pool threads; after both reads are awaited, loadFrom decodes them
 * and replaces the tables. Until a load succeeds the lookups find nothing, and PosText goes on to
 * its built-in texts. The tables have no lock, so loading and lookups must not run at the same
 * time on different threads.
 */
#include "core/texts/pos_translation_assets.h"

#include "core/texts/pos_locale_catalog.h"

#include <nlohmann/json.hpp>

#include <QCoroFuture>
#include <QFile>
#include <QFuture>
#include <QHash>
#include <QPromise>
#include <QThreadPool>

#include <memory>

PosTranslationAssetsError::~PosTranslationAssetsError() = default;

namespace {

using PosAssetSection = QHash<QString, QString>;
using PosAssetLanguage = QHash<QString, PosAssetSection>;

// Language code to section to key to text. The reference is writable because loadFrom replaces the
// whole table through it.
QHash<QString, PosAssetLanguage> &posAssetTranslations()
{
    static QHash<QString, PosAssetLanguage> translations;
    return translations;
}

// Display language to option code to the option's name in that language.
QHash<QString, PosAssetSection> &posAssetLanguageNames()
{
    static QHash<QString, PosAssetSection> names;
    return names;
}

// Reads a file on a pool thread; nullopt when it cannot be read.
QFuture<std::optional<QByteArray>> posAssetRead(const QString &path)
{
    // QPromise can only be moved, while the pool's task must be copyable, hence the shared
    // pointer, which also keeps the promise alive until the task has run.
    auto promise = std::make_shared<QPromise<std::optional<QByteArray>>>();
    QFuture<std::optional<QByteArray>> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, path] {
        QFile file(path);
        std::optional<QByteArray> bytes;
        // An unreadable file leaves `bytes` without a value. An empty file gives an empty array
        // instead, and is rejected later as not being a JSON object.
        if (file.open(QIODevice::ReadOnly)) {
            bytes = file.readAll();
        }
        promise->addResult(std::move(bytes));
        // The awaiting coroutine resumes only when the future finishes, so this must be reached on
        // failure too.
        promise->finish();
    });
    return future;
}

// Strings are taken without their JSON quotes, and other values as their JSON text, so 5 becomes
// "5" and true becomes "true". Null becomes an empty text that still counts as present, which
// stops any fallback for that key.
QString posAssetLeaf(const nlohmann::json &value)
{
    if (value.is_string()) {
        return QString::fromStdString(value.get<std::string>());
    }
    if (value.is_null()) {
        return QString();
    }
    return QString::fromStdString(value.dump());
}

nlohmann::json posAssetParse(const QByteArray &bytes, const char *what)
{
    // Exceptions are off in the parser, so broken JSON comes back as discarded and is reported
    // with the file's name.
    nlohmann::json doc = nlohmann::json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        throw PosTranslationAssetsError(std::string(what) + " is not a JSON object");
    }
    return doc;
}

PosAssetSection posAssetFlat(const nlohmann::json &object, const char *what)
{
    if (!object.is_object()) {
        throw PosTranslationAssetsError(std::string(what) + ": a member is not an object");
    }
    PosAssetSection out;
    for (const auto &[key, value] : object.items()) {
        out.insert(QString::fromStdString(key), posAssetLeaf(value));
    }
    return out;
}

QHash<QString, PosAssetLanguage> posAssetDecodeTranslations(const QByteArray &bytes)
{
    const nlohmann::json doc = posAssetParse(bytes, "pos_translations.json");
    QHash<QString, PosAssetLanguage> out;
    for (const auto &[code, sections] : doc.items()) {
        // One malformed language rejects the whole file; nothing is taken over in part.
        if (!sections.is_object()) {
            throw PosTranslationAssetsError("pos_translations.json: a language is not an object");
        }
        PosAssetLanguage language;
        for (const auto &[section, texts] : sections.items()) {
            language.insert(QString::fromStdString(section), posAssetFlat(texts, "pos_translations.json"));
        }
        // Codes are stored as the file writes them. Lookups pass theirs through translationCode
        // first, so the file must use that same form.
        out.insert(QString::fromStdString(code), language);
    }
    return out;
}

QHash<QString, PosAssetSection> posAssetDecodeNames(const QByteArray &bytes)
{
    const nlohmann::json doc = posAssetParse(bytes, "pos_language_names.json");
    QHash<QString, PosAssetSection> out;
    for (const auto &[code, names] : doc.items()) {
        out.insert(QString::fromStdString(code), posAssetFlat(names, "pos_language_names.json"));
    }
    return out;
}

} // namespace

QCoro::Task<> PosTranslationAssets::load()
{
    // Failures end here as a warning, since the application can run on the built-in texts. Callers
    // who need to know about a failure await loadFrom instead.
    try {
        co_await loadFrom(translationsPath, languageNamesPath);
    } catch (const std::exception &e) {
        qWarning("Translation assets not loaded (%s); using the built-in texts", e.what());
    }
}

// The paths are taken by value because a coroutine may outlive its caller's arguments once it
// suspends.
QCoro::Task<> PosTranslationAssets::loadFrom(QString translationsFile, QString languageNamesFile)
{
    // Both reads start before either is awaited.
    QFuture<std::optional<QByteArray>> translationsRead = posAssetRead(translationsFile);
    QFuture<std::optional<QByteArray>> namesRead = posAssetRead(languageNamesFile);
    const std::optional<QByteArray> translations = co_await translationsRead;
    const std::optional<QByteArray> names = co_await namesRead;
    if (!translations) {
        throw PosTranslationAssetsError("cannot read " + translationsFile.toStdString());
    }
    if (!names) {
        throw PosTranslationAssetsError("cannot read " + languageNamesFile.toStdString());
    }
    // Decoding finishes, or throws, before the assignment, so a malformed file leaves its own
    // table as it was.
    posAssetTranslations() = posAssetDecodeTranslations(*translations);
    posAssetLanguageNames() = posAssetDecodeNames(*names);
}

std::optional<QString> PosTranslationAssets::text(const QString &code, const QString &section, const QString &key)
{
    const QHash<QString, PosAssetLanguage> &translations = posAssetTranslations();
    const QString c = PosLocaleCatalog::translationCode(code);
    const auto exact = translations.constFind(c);
    if (exact != translations.constEnd()) {
        const auto sectionTexts = exact->constFind(section);
        // The fallback works per key: a "pt-BR" entry may hold just the texts that differ, and the
        // rest come from "pt". English is not tried here, because PosText::lookup puts the
        // built-in texts of the language first.
        if (sectionTexts != exact->constEnd() && sectionTexts->contains(key)) {
            return sectionTexts->value(key);
        }
    }
    // A regional code ("pt-BR") falls back to its language's entry before any built-in table.
    const auto language = translations.constFind(c.section(QLatin1Char('-'), 0, 0));
    if (language != translations.constEnd()) {
        const auto sectionTexts = language->constFind(section);
        if (sectionTexts != language->constEnd()) {
            const auto found = sectionTexts->constFind(key);
            if (found != sectionTexts->constEnd()) {
                return found.value();
            }
        }
    }
    return std::nullopt;
}

std::optional<QString> PosTranslationAssets::languageName(const QString &displayCode, const QString &optionCode)
{
    const QHash<QString, PosAssetSection> &names = posAssetLanguageNames();
    const QString d = PosLocaleCatalog::translationCode(displayCode);
    // The option's code is brought to its configured form, which the inner keys of the names file
    // must match.
    const QString o = PosLocaleCatalog::normalizeConfiguredCode(optionCode);
    // For "pt-BR" the order is "pt-BR", "pt", "en". As English is included, PosText::localeLabel
    // reaches its built-in labels only for options that lack a name here in English too.
    for (const QString &display : {d, d.section(QLatin1Char('-'), 0, 0), QStringLiteral("en")}) {
        const auto map = names.constFind(display);
        if (map != names.constEnd()) {
            const auto found = map->constFind(o);
            if (found != map->constEnd()) {
                return found.value();
            }
        }
    }
    return std::nullopt;
}
