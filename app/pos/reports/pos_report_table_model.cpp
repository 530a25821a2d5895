/*
 * Turns report rows into the text cells of a table. A column lists the reply fields that can fill
 * it and the kind of value it holds; the value is looked up by those names and, for document and
 * payment types, reworded. Nothing is cached, so a cell is worked out whenever a view asks for it.
 */
#include "pos/reports/pos_report_table_model.h"

#include "pos/reports/pos_report_reader.h"
#include "pos/reports/pos_report_wording.h"

#include <utility>

PosReportTableModel::PosReportTableModel(QList<PosReportColumn> columns, PosText texts, QObject *parent)
    : RecordTableModel<PosReportRow>(parent)
    , m_columns(std::move(columns))
    , m_texts(std::move(texts))
{
}

QString PosReportTableModel::cellText(const PosReportRow &row, int column) const
{
    const PosReportColumn &spec = m_columns.at(column);
    const QString value = PosReportReader::reportValue(row, spec.fieldNames);
    switch (spec.kind) {
    case PosReportValueKind::documentType:
        return PosReportWording::localizedDocumentText(value, m_texts);
    case PosReportValueKind::paymentType:
        return PosReportWording::localizedPaymentText(value, m_texts);
    case PosReportValueKind::normal:
        break;
    }
    return value;
}

QVariant PosReportTableModel::cell(const PosReportRow &row, int column, int role) const
{
    // cellText() indexes the columns unchecked, so the range is tested here first.
    if (column < 0 || column >= m_columns.size()) {
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        return cellText(row, column);
    }
    return {};
}

QVariant PosReportTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size()) {
        return m_columns.at(section).label;
    }
    return {};
}
