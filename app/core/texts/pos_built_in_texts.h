#pragma once

#include "core/texts/pos_text_table.h"
#include "platform/app_export.h"

// The four built-in text tables, read from the compiled-in data files on first use.
class APP_EXPORT PosBuiltInTexts
{
public:
    static const PosTextTable &login();
    static const PosTextTable &config();
    static const PosTextTable &ui();
    // Display language ("pt", "es" ... bare only) -> back-end style code ("en-uk") -> label.
    static const PosTextTable &localeLabels();

    // The table of a data file as shipped, before deployment values are put in; for checks
    // over the data itself.
    static PosTextTable rawTable(const QString &name);
};
