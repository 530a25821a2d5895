#pragma once

#include "platform/field_rules.h"

#include <QString>

// The back end answers in Portuguese: a field rule's refusal (FieldRules::Checked) in its words,
// the same as the client's Portuguese texts for those keys. Empty when the value was accepted.
QString fieldRuleWords(const FieldRules::Checked &checked);
// `text` trimmed as a refusal quotes it back: a long one by its start and "…", so a sentence
// about a 5 000-character text stays a sentence.
QString quotedValue(const QString &text);
