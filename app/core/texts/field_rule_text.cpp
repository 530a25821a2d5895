#include "core/texts/field_rule_text.h"

#include "core/texts/office_texts.h"
#include "core/texts/pos_text.h"

QString FieldRuleText::sentence(const FieldRules::Checked &checked, const PosText &texts)
{
    return checked.ok() ? QString() : texts.ui(checked.refusal, checked.values);
}

QString FieldRuleText::office(const FieldRules::Checked &checked)
{
    return sentence(checked, officeTexts());
}
