#pragma once

#include "platform/app_export.h"

#include <QFrame>

class BusySpinner;
class JqValueList;
class QLineEdit;
class QPushButton;
class SearchDateField;
class WorkspaceScreenState;
struct DocumentSearchFilters;

// The filters of the document search: period, currency, customer, document type and a
// document number, with "Pesquisar". Writes the state's filters as the user edits them;
// choosing a value never searches.
class APP_EXPORT DocumentSearchPanel : public QFrame
{
    Q_OBJECT
public:
    // `filters` are its module's, which outlives it.
    DocumentSearchPanel(WorkspaceScreenState *state, DocumentSearchFilters *filters, QWidget *parent = nullptr);

    // Follows the state: value lists, dates written back, the button while loading.
    void refresh();

    SearchDateField *startField() const { return m_start; }
    SearchDateField *endField() const { return m_end; }
    JqValueList *currencyList() const { return m_currency; }
    JqValueList *customerList() const { return m_customer; }
    JqValueList *typeList() const { return m_type; }
    QLineEdit *numberField() const { return m_number; }
    QPushButton *searchButton() const { return m_search; }

Q_SIGNALS:
    void searchRequested();

private:
    WorkspaceScreenState *m_state = nullptr;
    DocumentSearchFilters *m_filters = nullptr;
    SearchDateField *m_start = nullptr;
    SearchDateField *m_end = nullptr;
    JqValueList *m_currency = nullptr;
    JqValueList *m_customer = nullptr;
    JqValueList *m_type = nullptr;
    QLineEdit *m_number = nullptr;
    QPushButton *m_search = nullptr;
    BusySpinner *m_spinner = nullptr;
};
