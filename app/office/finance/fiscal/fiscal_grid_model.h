#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"
#include "platform/ui/record_table_model.h"

#include <QStringList>

#include <functional>

// The fiscal documents grid: check box, print button, number, name, state, dates, the
// rejection flag, the e-mail mark and the ATCUD. Ticks go back to the view, which owns the
// selection; ticked rows are drawn selected.
class APP_EXPORT FiscalGridModel : public RecordTableModel<Row>
{
    Q_OBJECT
public:
    enum Column { checkColumn, printColumn, numberColumn, nameColumn, stateColumn, registeredColumn, sentColumn,
                  errorColumn, mailColumn, atcudColumn, columnCount_ };

    using Translate = std::function<QString(const QString &)>;

    explicit FiscalGridModel(Translate translate, QObject *parent = nullptr);

    // The view's selection and busy flag, then a repaint of every row.
    void setSelection(const QStringList *selection, bool busy);
    void touchAll();

    std::function<void(const QString &document, bool ticked)> onTicked;

    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    int columns() const override { return columnCount_; }
    QVariant cell(const Row &record, int column, int role) const override;

private:
    Translate m_t;
    const QStringList *m_selection = nullptr;
    bool m_busy = false;
};
