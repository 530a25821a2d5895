/*
 * Translates the fiscal view's texts from a table keyed by language and then by the Portuguese
 * text.
 */
#include "office/finance/fiscal/fiscal_text.h"

#include "core/texts/pos_locale_catalog.h"
#include "platform/data/language_text_file.h"

#include <QLocale>

namespace {

// Keyed by the Portuguese text itself.
const LanguageTexts &fiscalTexts()
{
    // Read once, on the first text that needs a translation, then kept for the whole run.
    static const LanguageTexts table = readLanguageTextFile(fiscalTextsPath).texts;
    return table;
}

} // namespace

QString fiscalText(const QString &text, const QString &languageCode)
{
    QString code = languageCode.toUpper();
    if (code == u"GB") {
        code = QStringLiteral("en-GB");
    } else if (code == u"BR") {
        code = QStringLiteral("pt-BR");
    }
    // The catalogue answers Portuguese (Portugal) for a blank or unknown code.
    const QString language = QLocale::languageToCode(PosLocaleCatalog::resolve(code).locale.language());
    // Portuguese never touches the table, and this includes "BR", which becomes "pt-BR" and then
    // "pt".
    if (language == u"pt") {
        return text;
    }
    const LanguageTexts &table = fiscalTexts();
    const auto own = table.constFind(language);
    if (own != table.cend() && own->contains(text)) {
        return own->value(text);
    }
    // English stands in for a missing entry, and the Portuguese text for a missing English one.
    return table.value(QStringLiteral("en")).value(text, text);
}
