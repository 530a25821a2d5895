#pragma once

#include "controls/lookup_value.h"
#include "office/documents/editor/lines/document_line_cells.h"
#include "platform/app_export.h"
#include "platform/data/row.h"
#include "platform/ui/record_table_model.h"

#include <QList>
#include <QString>

// The document's lines under the table's ten columns (DocumentLineCells), the last one
// holding the edit and delete buttons that the table's delegate draws.
class APP_EXPORT DocumentLinesModel final : public RecordTableModel<Row>
{
    Q_OBJECT
public:
    static constexpr int buttons = DocumentLineCells::buttons;
    static constexpr int count = DocumentLineCells::count;

    explicit DocumentLinesModel(QString languageCode, QObject *parent = nullptr);

    void setLineTypes(QList<LookupValue> lineTypes);
    const QList<LookupValue> &lineTypes() const { return m_lineTypes; }
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    int columns() const override { return count; }
    QVariant cell(const Row &line, int column, int role) const override;

private:
    QString m_languageCode;
    QList<LookupValue> m_lineTypes;
};
