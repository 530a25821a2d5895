#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QString>

// How the search-and-pick dialog reads the rows of a reply.
namespace SearchPickRows {

// The dialog never shows more rows than this.
inline constexpr int maxShown = 50;

// Lower-cased, with the Portuguese accented vowels and ç folded to their plain letters.
// Nothing else is folded: ñ, å and œ stay as they are.
APP_EXPORT QString fold(const QString &text);
// The rows of which some value holds `text` (case and Portuguese accents ignored), at most
// `maxShown`. An empty text keeps every row; when no row holds it, every row of the reply
// is kept unfiltered.
APP_EXPORT Rows filtered(const Rows &rows, const QString &text);
// The code a row is picked by: the first non-blank of "Codigo", "Entidade", "Referencia".
APP_EXPORT QString rowCode(const Row &row);
// The row to select among `rows`: the one whose code is the code of the row selected now,
// else the one with `givenCode` (trimmed), else the first; -1 for no rows.
APP_EXPORT int preferredRow(const Rows &rows, const QString &currentCode, const QString &givenCode);

} // namespace SearchPickRows
