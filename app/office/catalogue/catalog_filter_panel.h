#pragma once

#include "platform/app_export.h"

#include <QFrame>

class BusySpinner;
class JqValueList;
class QLineEdit;
class QToolButton;
class WorkspaceScreenState;
struct CatalogFilters;

// The catalogue's filters: its search field, the "Categoria" value list with its refresh,
// "Pesquisar" and "NOVO". Follows the state; the owner acts on its signals.
class APP_EXPORT CatalogFilterPanel : public QFrame
{
    Q_OBJECT
public:
    // `filters` are its module's, which outlives it.
    CatalogFilterPanel(WorkspaceScreenState *state, CatalogFilters *filters, QWidget *parent = nullptr);

    void refresh();
    QLineEdit *searchField() const { return m_search; }
    JqValueList *categoryList() const { return m_categories; }

Q_SIGNALS:
    void searchEdited();
    void searchRequested();
    // A category was chosen ("" for none).
    void categoryChosen(const QString &code);
    void categoriesRefreshRequested();
    void newRequested();

private:
    WorkspaceScreenState *m_state = nullptr;
    CatalogFilters *m_filters = nullptr;
    QLineEdit *m_search = nullptr;
    JqValueList *m_categories = nullptr;
    BusySpinner *m_spinner = nullptr;
    QToolButton *m_refresh = nullptr;
};
