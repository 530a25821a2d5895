/*
 * Answers every question about a document's second language from one table row per choice. The
 * label and code are read straight from the row, while the locale is built from its language and
 * country. The locale key and e-mail language code are then derived from that locale through
 * PosLocaleCatalog. The "none" choice has no locale, so these lookups return nullopt for it.
 */
#include "pos/documents/pos_document_language.h"

#include "core/texts/pos_locale_catalog.h"

namespace {

struct PosDocumentLanguageRow
{
    const char *label;
    const char *language;
    const char *country;
    const char *code;
};

const PosDocumentLanguageRow &posDocumentLanguageRow(PosDocumentLanguage::Value value)
{
    // Rows are indexed by the enum value without a range check, so their order must match the enum
    // exactly.
    static const PosDocumentLanguageRow rows[] = {
        {"Nenhuma", nullptr, nullptr, nullptr},
        {"Português (Portugal)", "pt", "PT", "PT"},
        {"Português (Brasil)", "pt", "BR", "BR"},
        {"Castelhano (Espanha)", "es", "ES", "ES"},
        {"Galego (Espanha)", "gl", "ES", "GL"},
        {"Catalão (Espanha)", "ca", "ES", "CA"},
        {"Basco (Espanha)", "eu", "ES", "EU"},
        {"Francês (França)", "fr", "FR", "FR"},
        {"Italiano (Itália)", "it", "IT", "IT"},
        {"Alemão (Alemanha)", "de", "DE", "DE"},
        {"Inglês (Reino Unido)", "en", "GB", "GB"},
        {"Inglês (Estados Unidos)", "en", "US", "GB"},
        {"Italiano (Suíça)", "it", "CH", "IT"},
        {"Alemão (Suíça)", "de", "CH", "DE"},
        {"Francês (Suíça)", "fr", "CH", "FR"},
        {"Holandês (Países Baixos)", "nl", "NL", "NL"},
        {"Francês (Bélgica)", "fr", "BE", "FR"},
        {"Holandês (Bélgica)", "nl", "BE", "NL"},
        {"Irlandês (Irlanda)", "ga", "IE", "GA"},
        {"Alemão (Áustria)", "de", "AT", "DE"},
    };
    return rows[value];
}

} // namespace

QList<PosDocumentLanguage> PosDocumentLanguage::values()
{
    QList<PosDocumentLanguage> out;
    // Relies on none being the first value and deAt the last, with no holes between them. A
    // language added after deAt would be missed.
    for (int v = none; v <= deAt; ++v) {
        out.append(PosDocumentLanguage(static_cast<Value>(v)));
    }
    return out;
}

QString PosDocumentLanguage::label() const
{
    return QString::fromUtf8(posDocumentLanguageRow(m_value).label);
}

std::optional<QLocale> PosDocumentLanguage::locale() const
{
    const PosDocumentLanguageRow &row = posDocumentLanguageRow(m_value);
    if (!row.language) {
        return std::nullopt;
    }
    return QLocale(QLocale::codeToLanguage(QString::fromLatin1(row.language)),
                   QLocale::codeToTerritory(QString::fromLatin1(row.country)));
}

std::optional<QString> PosDocumentLanguage::code() const
{
    const PosDocumentLanguageRow &row = posDocumentLanguageRow(m_value);
    if (!row.code) {
        return std::nullopt;
    }
    return QString::fromLatin1(row.code);
}

std::optional<QString> PosDocumentLanguage::localeKey() const
{
    const std::optional<QLocale> l = locale();
    if (!l) {
        return std::nullopt;
    }
    const PosLocaleCatalog::Parts parts = PosLocaleCatalog::partsOf(*l);
    return PosLocaleCatalog::localeKeyOf(parts.language, QString(), parts.country);
}

std::optional<QString> PosDocumentLanguage::emailLanguageCode() const
{
    const std::optional<QLocale> l = locale();
    if (!l) {
        return std::nullopt;
    }
    return PosLocaleCatalog::normalizeLookupLanguageCode(PosLocaleCatalog::resolveLocale(*l).speechCode);
}

QString PosDocumentLanguage::resolveEmailLanguageCode(const QString &fallback) const
{
    // The fallback is used, trimmed, when there is no locale: " pt " with "none" gives "pt".
    return emailLanguageCode().value_or(fallback.trimmed());
}
