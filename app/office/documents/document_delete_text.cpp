/*
 * Finds the wording for document deletion and recognises refusal markers in an error text. The two
 * public functions meet in the key: one turns a marker into a key, the other turns a key into a
 * sentence. The table is read on first use and then kept.
 */
#include "office/documents/document_delete_text.h"

#include "platform/data/language_text_file.h"

namespace {

const LanguageTexts &deleteTexts()
{
    static const LanguageTexts table = readLanguageTextFile(documentDeleteTextsPath).texts;
    return table;
}

QString deleteTextLanguage(const QString &code)
{
    // Only the part before the first separator counts: "pt_BR" becomes "pt-br", then "pt".
    QString language = code.toLower().replace(QLatin1Char('_'), QLatin1Char('-')).section(QLatin1Char('-'), 0, 0);
    if (language == u"gb" || language == u"us") {
        return QStringLiteral("en");
    }
    if (language == u"br" || language == u"ptm") {
        return QStringLiteral("pt");
    }
    return language;
}

} // namespace

std::optional<QString> documentDeleteErrorKey(const QString &text)
{
    // A list rather than a hash, because the first match wins when a text holds several markers.
    static const QList<std::pair<QString, QString>> markers{
        {QStringLiteral("DOCUMENT_DELETE_HAS_PAYMENTS"), QStringLiteral("hasPayments")},
        {QStringLiteral("DOCUMENT_DELETE_NOT_FOUND"), QStringLiteral("notFound")},
        {QStringLiteral("DOCUMENT_DELETE_CLOSED"), QStringLiteral("closed")},
        {QStringLiteral("DOCUMENT_DELETE_CHANGED"), QStringLiteral("changed")},
        {QStringLiteral("DOCUMENT_DELETE_NOT_CONFIRMED"), QStringLiteral("notConfirmed")},
        {QStringLiteral("DOCUMENT_DELETE_INVALID"), QStringLiteral("invalid")},
    };
    for (const auto &[marker, key] : markers) {
        if (text.contains(marker)) {
            return key;
        }
    }
    return std::nullopt;
}

QString documentDeleteText(const QString &key, const QString &languageCode, const QString &document)
{
    const LanguageTexts &table = deleteTexts();
    const auto found = table.constFind(deleteTextLanguage(languageCode));
    const QHash<QString, QString> texts = found != table.cend() ? found.value() : table.value(QStringLiteral("en"));
    // The fallback stays within the chosen language: a key missing there is not looked up in
    // English.
    QString text = texts.value(key, texts.value(QStringLiteral("notConfirmed")));
    return text.replace(QStringLiteral("{document}"), document);
}
