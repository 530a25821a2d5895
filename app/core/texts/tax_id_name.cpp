#include "core/texts/tax_id_name.h"

#include "core/texts/pos_text.h"

namespace TaxIdName {

QString of(const PosText &texts, const QString &companyCountry)
{
    const QString key = QStringLiteral("taxId");
    const QString country = companyCountry.trimmed().toUpper();
    const bool brazilianReader = texts.translationCode().toLower().replace(u'_', u'-') == u"pt-br";
    if (country == u"BR") {
        return PosText::fromCode(QStringLiteral("pt-BR")).ui(key);
    }
    // Brazilian Portuguese words only Brazil's number; another country's reads in Portuguese.
    if (brazilianReader) {
        return PosText::fromCode(QStringLiteral("pt-PT")).ui(key);
    }
    return texts.ui(key);
}

QString invalid(const PosText &texts, const QString &companyCountry)
{
    const QString name = of(texts, companyCountry);
    // The language's own sentence names its own word; a borrowed name needs the pattern.
    if (name == texts.ui(QStringLiteral("taxId"))) {
        return texts.ui(QStringLiteral("taxIdInvalid"));
    }
    return texts.ui(QStringLiteral("taxIdNamedInvalid"), {{QStringLiteral("name"), name}});
}

QString sentence(const PosText &texts, const QString &companyCountry, const QString &key)
{
    QString text = texts.ui(key);
    const QString own = texts.ui(QStringLiteral("taxId"));
    const QString name = of(texts, companyCountry);
    // The language's sentences name its own word; a borrowed name takes its place.
    if (!own.isEmpty() && name != own) {
        text.replace(own, name);
    }
    return text;
}

} // namespace TaxIdName
