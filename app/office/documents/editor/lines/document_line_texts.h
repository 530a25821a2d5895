#pragma once

#include "platform/app_export.h"

#include <QString>

// The two texts of the lines table that follow the session's language: the title of the
// quantity-times-price column and the delete button's tooltip (assets/document_line_texts.json).
// The code is read lower-cased, "_" as "-", by its part before the first "-"; a language
// without a table gets the English text.
APP_EXPORT QString documentLineProductTitle(const QString &languageCode);
APP_EXPORT QString documentLineDeleteTooltip(const QString &languageCode);

// The document editor is Portuguese as a whole, as the office screens around it: its own
// texts do not follow the session's language, so none of them stands in another one.
inline const QString documentEditorLanguage = QStringLiteral("pt");

// Where the table lives, for the tests that check it.
inline const QString documentLineTextsPath = QStringLiteral(":/assets/document_line_texts.json");
