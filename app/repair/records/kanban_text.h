#pragma once

#include "platform/app_export.h"
#include "platform/data/ordered_json_fwd.h"

#include <QColor>
#include <QString>

// How board data reads as text: a text is itself, an integer plain decimal, a decimal its
// shortest exact form (a whole one with ".0"), true/false/null their names. Lists and
// objects read as their compact JSON.
APP_EXPORT QString kanbanValueText(const OrderedJson &value);
// `key` of `object` as text; empty when the key is missing or null, or `object` is no object.
APP_EXPORT QString kanbanKeyText(const OrderedJson &object, const char *key);
// Display text: tags dropped, the four common entities replaced, trimmed.
APP_EXPORT QString kanbanText(const QString &text);
APP_EXPORT QString kanbanText(const OrderedJson &value);
// A "#RRGGBB" or "RRGGBB" text, or a colour name; anything else the board's default colour.
APP_EXPORT QColor kanbanColor(const QString &text);
