#pragma once

#include "platform/app_export.h"
#include "platform/field_rules.h"

#include <QString>

class PosText;

// The sentence of a field rule's refusal (FieldRules::Checked), worded from the interface texts.
namespace FieldRuleText {
// In `texts`' language; empty when the value was accepted.
APP_EXPORT QString sentence(const FieldRules::Checked &checked, const PosText &texts);
// In the language of the office's and service desk's editors (officeTexts()).
APP_EXPORT QString office(const FieldRules::Checked &checked);
} // namespace FieldRuleText
