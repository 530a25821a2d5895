#include "core/texts/field_rule_text.h"

#include "core/texts/office_texts.h"
#include "core/texts/pos_text.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>

namespace {

// The refusal's values as the reader's language writes them: a date in its short form with the
// whole year, a bound with its decimal mark (0,5 in Portuguese, 0.5 in English).
FieldRules::Values fieldRuleShownValues(const FieldRules::Checked &checked, const PosText &texts)
{
    // The chosen language with its country (en-GB writes 04/03/2026, en-US 3/4/2026).
    const QLocale locale(texts.configuredCode().value_or(texts.translationCode()));
    FieldRules::Values shown;
    for (const auto &[name, value] : checked.values) {
        if (value.typeId() == QMetaType::QDate) {
            static const QRegularExpression year(QStringLiteral("y+"));
            QString form = locale.dateFormat(QLocale::ShortFormat);
            form.replace(year, QStringLiteral("yyyy"));
            shown.append({name, locale.toString(value.toDate(), form)});
        } else if (name == u"minimum" || name == u"maximum") {
            shown.append({name, value.toString().replace(QLatin1Char('.'), locale.decimalPoint())});
        } else {
            shown.append({name, value});
        }
    }
    return shown;
}

} // namespace

QString FieldRuleText::sentence(const FieldRules::Checked &checked, const PosText &texts)
{
    return checked.ok() ? QString() : texts.ui(checked.refusal, fieldRuleShownValues(checked, texts));
}

QString FieldRuleText::office(const FieldRules::Checked &checked)
{
    return sentence(checked, officeTexts());
}
