#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"
#include "platform/ui/record_table_model.h"

#include <functional>

struct DebtReceiptState;

// The debt grid over the rows of the view's selection: the check box, dates, description,
// the document value, the editable amount, the running debt, "Ver Documento" and the class
// mark. Ticks and typed amounts go back to the view, which owns the state.
class APP_EXPORT DebtGridModel : public RecordTableModel<Row>
{
    Q_OBJECT
public:
    enum Column { checkColumn, dueColumn, dateColumn, descriptionColumn, valueColumn, amountColumn, subtotalColumn,
                  printColumn, classColumn, columnCount_ };
    // Extra role: true when the cell shows the error "Valor inválido".
    static constexpr int invalidRole = Qt::UserRole + 1;

    explicit DebtGridModel(const DebtReceiptState *state, QObject *parent = nullptr);

    // Rebuilds from the state's selection (a new search or a cleared result).
    void reload();
    // Repaints every row after a change of amounts, ticks or the loading flag.
    void touchAll();

    std::function<void(int row, bool ticked)> onTicked;
    std::function<void(int row, QString text)> onAmountEdited;

    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Owing and due before the present moment: a date without a time counts from its first
    // instant, so a document due today is late, on the home page too.
    static bool overdue(const Row &row);

protected:
    int columns() const override { return columnCount_; }
    QVariant cell(const Row &record, int column, int role) const override;

private:
    int rowOf(const Row &record) const;

    const DebtReceiptState *m_state = nullptr;
    QStringList m_subtotals;
};
