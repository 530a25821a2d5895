#pragma once

#include "platform/data/row.h"
#include "platform/ui/record_table_model.h"

// The appointments of the list view, one row each; the delegate draws them as tiles.
class AgendaListModel final : public RecordTableModel<Row>
{
public:
    enum Role { titleRole = Qt::UserRole + 1, subtitleRole, colourRole };

    using RecordTableModel<Row>::RecordTableModel;

protected:
    int columns() const override { return 1; }
    QVariant cell(const Row &record, int column, int role) const override;
};
