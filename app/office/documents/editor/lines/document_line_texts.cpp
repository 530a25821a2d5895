/*
 * Finds the wording for a language in a table read from the application's resources, going from
 * the code to its base language, through the aliases, and to the fallback language when no texts
 * match.
 */
#include "office/documents/editor/lines/document_line_texts.h"

#include "platform/data/language_text_file.h"

namespace {
struct DocumentLineTextTable
{
    LanguageTexts texts;
    QHash<QString, QString> aliases; // code -> language
    QString fallback;
};

const DocumentLineTextTable &documentLineTextTable()
{
    // Filled on the first call and kept for the life of the process, so the file is parsed once.
    static const DocumentLineTextTable table = [] {
        DocumentLineTextTable out;
        const LanguageTextFile file = readLanguageTextFile(documentLineTextsPath);
        out.texts = file.texts;
        const QJsonObject &root = file.root;
        const QJsonObject aliases = root.value(QStringLiteral("aliases")).toObject();
        for (auto alias = aliases.begin(); alias != aliases.end(); ++alias) {
            out.aliases.insert(alias.key(), alias.value().toString());
        }
        out.fallback = root.value(QStringLiteral("fallback")).toString();
        return out;
    }();
    return table;
}

QString documentLineText(const QString &languageCode, const QString &key)
{
    const DocumentLineTextTable &table = documentLineTextTable();
    // "pt_BR" becomes "pt-br" and then "pt"; a base language without an alias stands for itself.
    QString language = languageCode.toLower().replace(QLatin1Char('_'), QLatin1Char('-')).section(QLatin1Char('-'), 0, 0);
    language = table.aliases.value(language, language);
    const auto found = table.texts.constFind(language);
    // Fallback applies to a whole language, not to a single key: a key absent from a found
    // language gives an empty text.
    const QHash<QString, QString> texts = found != table.texts.cend() ? found.value() : table.texts.value(table.fallback);
    return texts.value(key);
}
} // namespace

QString documentLineProductTitle(const QString &languageCode)
{
    return documentLineText(languageCode, QStringLiteral("productTitle"));
}

QString documentLineDeleteTooltip(const QString &languageCode)
{
    return documentLineText(languageCode, QStringLiteral("deleteLine"));
}
