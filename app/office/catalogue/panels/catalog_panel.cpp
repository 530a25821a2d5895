/*
 * Passes the parent to QWidget and stores the tab number.
 */
#include "office/catalogue/panels/catalog_panel.h"

CatalogPanel::CatalogPanel(int tab, QWidget *parent)
    : QWidget(parent)
    , m_tab(tab)
{
}
