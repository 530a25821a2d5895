/*
 * Translates a Portuguese fiscal text through a table that is read from a JSON file on first need
 * and then kept. The language code is first narrowed to a bare language; Portuguese skips the
 * table. Other languages try their own entry, then the English one, then fall back to the text
 * itself.
 */
#include "services/fiscal_text.h"

#include "pos/functions/i18n/pos_locale_catalog.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using FiscalTextTable = QHash<QString, QHash<QString, QString>>; // language -> Portuguese -> text

const FiscalTextTable &fiscalTexts()
{
    // Built once, on the first call. If the file cannot be opened, the empty table stays for the
    // whole run and lookups give back their input.
    static const FiscalTextTable table = [] {
        FiscalTextTable out;
        QFile file(fiscalTextsPath);
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning("Fiscal texts missing");
            return out;
        }
        const QJsonObject languages =
            QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("texts")).toObject();
        for (auto language = languages.begin(); language != languages.end(); ++language) {
            const QJsonObject texts = language.value().toObject();
            for (auto text = texts.begin(); text != texts.end(); ++text) {
                out[language.key()].insert(text.key(), text.value().toString());
            }
        }
        return out;
    }();
    return table;
}

} // namespace

QString fiscalText(const QString &text, const QString &languageCode)
{
    // Upper-casing first lets "gb" and "GB" both become "en-GB".
    QString code = languageCode.toUpper();
    if (code == u"GB") {
        code = QStringLiteral("en-GB");
    } else if (code == u"BR") {
        code = QStringLiteral("pt-BR");
    }
    // The catalogue answers Portuguese (Portugal) for a blank or unknown code.
    const QString language = QLocale::languageToCode(PosLocaleCatalog::resolve(code).locale.language());
    if (language == u"pt") {
        return text;
    }
    const FiscalTextTable &table = fiscalTexts();
    const auto own = table.constFind(language);
    if (own != table.cend() && own->contains(text)) {
        return own->value(text);
    }
    // A missing English table yields an empty one here, so the default is still the original text.
    return table.value(QStringLiteral("en")).value(text, text);
}
