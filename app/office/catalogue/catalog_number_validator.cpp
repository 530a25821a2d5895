/*
 * Limits what can be typed in a number field by its precision and scale: accepts() judges the
 * whole new text, and validate() first lets through texts holding foreign characters.
 */
#include "office/catalogue/catalog_number_validator.h"

CatalogNumberValidator::CatalogNumberValidator(CatalogNumericSpec spec, QObject *parent)
    : QValidator(parent)
    , m_spec(spec)
{
}

bool CatalogNumberValidator::accepts(const CatalogNumericSpec &spec, const QString &text)
{
    if (text.isEmpty() || text == u"-") {
        return true;
    }
    qsizetype at = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    const auto digitsFrom = [&text](qsizetype start) {
        qsizetype end = start;
        while (end < text.size() && text.at(end) >= u'0' && text.at(end) <= u'9') {
            ++end;
        }
        return end - start;
    };
    const qsizetype whole = digitsFrom(at);
    // Precision counts all digits. With precision 5 and scale 2, three whole digits fit: "123,45"
    // passes and "1234" is refused.
    const int wholeLimit = spec.scale > 0 ? spec.precision - spec.scale : spec.precision;
    if (whole > wholeLimit) {
        return false;
    }
    at += whole;
    if (at == text.size()) {
        return true;
    }
    if (spec.scale <= 0 || (text.at(at) != u',' && text.at(at) != u'.')) {
        return false;
    }
    ++at;
    const qsizetype decimals = digitsFrom(at);
    // Zero decimals are allowed, so "12," stands while the user is still typing. Anything after
    // the decimals, such as a second mark, fails the length test.
    return decimals <= spec.scale && at + decimals == text.size();
}

bool CatalogNumberValidator::holdsForeign(const QString &text)
{
    for (const QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || c == u',' || c == u'.' || c == u'-')) {
            return true;
        }
    }
    return false;
}

QValidator::State CatalogNumberValidator::validate(QString &input, int &) const
{
    if (holdsForeign(input)) {
        // Intermediate keeps the typed text in the field without counting it as acceptable input;
        // Invalid would refuse the keystroke.
        return Intermediate;
    }
    return accepts(m_spec, input) ? Acceptable : Invalid;
}
