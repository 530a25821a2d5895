/*
 * Derives the visible slice from the stored size and index, clamping on each call and changing
 * neither.
 */
#include "office/catalogue/panels/catalog_panel_pager.h"

#include <QtGlobal>

int CatalogPanelPager::effectiveSize(int passing) const
{
    // The minimum of 1 keeps lastPage from dividing by zero.
    if (pageSize == all || pageSize <= 0) {
        return qMax(1, passing);
    }
    return pageSize;
}

int CatalogPanelPager::lastPage(int passing) const
{
    // 20 rows in tens end at page 1, 21 at page 2.
    return passing <= 0 ? 0 : (passing - 1) / effectiveSize(passing);
}

int CatalogPanelPager::shownPage(int passing) const
{
    return qBound(0, pageIndex, lastPage(passing));
}

int CatalogPanelPager::firstRow(int passing) const
{
    return shownPage(passing) * effectiveSize(passing);
}

int CatalogPanelPager::rowsShown(int passing) const
{
    return qBound(0, passing - firstRow(passing), effectiveSize(passing));
}
