#pragma once

#include "platform/app_export.h"

// Paging of an article panel's table, worked out on the rows that pass its filter. A page
// size of -1 ("Todos") puts every passing row on one page.
struct APP_EXPORT CatalogPanelPager
{
    static constexpr int all = -1;

    int pageSize = 10;
    int pageIndex = 0;

    // Rows per page for `passing` rows: the chosen size, or all of them (at least 1).
    int effectiveSize(int passing) const;
    // 0 with no passing row, else (passing - 1) div size.
    int lastPage(int passing) const;
    // The page index clamped to 0 ... lastPage.
    int shownPage(int passing) const;
    // The first passing row shown and how many are shown.
    int firstRow(int passing) const;
    int rowsShown(int passing) const;
    bool canGoBack(int passing) const { return shownPage(passing) > 0; }
    bool canGoForward(int passing) const { return shownPage(passing) < lastPage(passing); }
};
