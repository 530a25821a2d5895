#pragma once

#include "platform/app_export.h"

#include <QString>

// The fiscal view's Portuguese texts in the language of `languageCode` ("GB", "en-US", "BR",
// "fr"): Portuguese as given, English for a language without a table or entry, Portuguese for
// a blank code or one no catalogue entry accepts.
APP_EXPORT QString fiscalText(const QString &text, const QString &languageCode);

// Where the table lives, for the tests that check it.
inline const QString fiscalTextsPath = QStringLiteral(":/assets/texts/fiscal.json");
