#pragma once

#include "platform/app_export.h"

#include <QFrame>

class BusySpinner;
class JqValueList;
class QLineEdit;
class QPushButton;
class QToolButton;
class WorkspaceScreenState;
struct DocumentFilters;

// The documents module's filters: its search field, the "Cliente" list of customers with
// open documents (refresh, "Pesquisar outro cliente", "Limpar cliente"), the "Tipo de
// documento" list with its refresh, and "NOVO". Follows the state; the owner acts on its
// signals. A list cannot be changed while it loads.
class APP_EXPORT DocumentFilterPanel : public QFrame
{
    Q_OBJECT
public:
    // `filters` are its module's, which outlives it.
    DocumentFilterPanel(WorkspaceScreenState *state, DocumentFilters *filters, QWidget *parent = nullptr);

    void refresh();
    QLineEdit *searchField() const { return m_search; }
    JqValueList *entityList() const { return m_entities; }
    JqValueList *typeList() const { return m_types; }
    QToolButton *otherEntityButton() const { return m_other; }
    QToolButton *clearEntityButton() const { return m_clear; }
    QToolButton *entitiesRefreshButton() const { return m_refreshEntities; }
    QToolButton *typesRefreshButton() const { return m_refreshTypes; }
    QPushButton *newButton() const { return m_new; }

Q_SIGNALS:
    void searchEdited();
    void entityChosen(const QString &code);
    void entitiesRefreshRequested();
    void otherEntityRequested();
    void entityCleared();
    // A type was chosen ("" for none).
    void typeChosen(const QString &code);
    void typesRefreshRequested();
    void newRequested();

private:
    WorkspaceScreenState *m_state = nullptr;
    DocumentFilters *m_filters = nullptr;
    QLineEdit *m_search = nullptr;
    JqValueList *m_entities = nullptr;
    BusySpinner *m_entitiesSpinner = nullptr;
    QToolButton *m_refreshEntities = nullptr;
    QToolButton *m_other = nullptr;
    QToolButton *m_clear = nullptr;
    JqValueList *m_types = nullptr;
    BusySpinner *m_typesSpinner = nullptr;
    QToolButton *m_refreshTypes = nullptr;
    QPushButton *m_new = nullptr;
};
