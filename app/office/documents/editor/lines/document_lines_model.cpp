/*
 * Presents the document's lines as table cells, with the row storage left to RecordTableModel and
 * the wording of each cell to DocumentLineCells. The language code affects just the title of the
 * product column. The line types are set separately from the rows, in either order, because a
 * later change repaints the cells that show them.
 */
#include "office/documents/editor/lines/document_lines_model.h"

#include "office/documents/editor/lines/document_line_texts.h"

namespace {
QString linesKey(const char *latin1)
{
    return QString::fromLatin1(latin1);
}
} // namespace

DocumentLinesModel::DocumentLinesModel(QString languageCode, QObject *parent)
    : RecordTableModel<Row>(parent)
    , m_languageCode(std::move(languageCode))
{
}

void DocumentLinesModel::setLineTypes(QList<LookupValue> lineTypes)
{
    if (lineTypes == m_lineTypes) {
        return;
    }
    m_lineTypes = std::move(lineTypes);
    // An empty model has no last row to name in the signal. With rows, just the type column is
    // announced, so the other cells are not redrawn.
    if (rowCount() > 0) {
        Q_EMIT dataChanged(index(0, DocumentLineCells::type), index(rowCount() - 1, DocumentLineCells::type));
    }
}

QVariant DocumentLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return RecordTableModel<Row>::headerData(section, orientation, role);
    }
    switch (section) {
    case DocumentLineCells::number: return linesKey("#");
    case DocumentLineCells::type: return linesKey("Tipo");
    case DocumentLineCells::reference: return QStringLiteral("Referência");
    case DocumentLineCells::description: return QStringLiteral("Descrição");
    case DocumentLineCells::quantity: return linesKey("Qtd.");
    case DocumentLineCells::price: return QStringLiteral("Preço");
    case DocumentLineCells::discount: return linesKey("Desc.%");
    case DocumentLineCells::vatRate: return linesKey("IVA%");
    case DocumentLineCells::product: return documentLineProductTitle(m_languageCode);
    // The buttons column ends up here and has no title.
    default: return QString();
    }
}

QVariant DocumentLinesModel::cell(const Row &line, int column, int role) const
{
    if (role == Qt::DisplayRole) {
        return DocumentLineCells::text(line, column, m_lineTypes);
    }
    // Relies on quantity to product being consecutive in the column order; a column put between
    // them would be right-aligned too.
    if (role == Qt::TextAlignmentRole && column >= DocumentLineCells::quantity && column <= DocumentLineCells::product) {
        return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    // These two columns hold free text that may be cut off at the column's edge, so the tooltip
    // repeats it in full.
    if (role == Qt::ToolTipRole && (column == DocumentLineCells::reference || column == DocumentLineCells::description)) {
        return DocumentLineCells::text(line, column, m_lineTypes);
    }
    return {};
}
