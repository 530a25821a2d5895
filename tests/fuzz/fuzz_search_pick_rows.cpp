// The rows of a document search reply: every grid cell reads, the print test answers, and the
// pick dialog's filter keeps at most 50 rows, never none of a non-empty reply, and prefers one
// of the rows it kept.
#include "fuzz_input.h"

#include "controls/search_pick_rows.h"
#include "office/finance/finance_row_rules.h"
#include "office/finance/search/document_search.h"

#include <QStringList>

namespace {
// Each line is a row of ";"-separated fields under these names, in order.
const QStringList &fieldNames()
{
    static const QStringList names{
        QStringLiteral("Documento"),     QStringLiteral("Sistema"),      QStringLiteral("Descricao"),
        QStringLiteral("Serie"),         QStringLiteral("Numero_Visivel"), QStringLiteral("Data_Documento"),
        QStringLiteral("Valor_Total"),   QStringLiteral("Valor_Divida"), QStringLiteral("Anulado"),
        QStringLiteral("Interno"),       QStringLiteral("Fechado"),      QStringLiteral("Codigo"),
        QStringLiteral("Entidade"),      QStringLiteral("Referencia")};
    return names;
}

Rows rowsOf(const QStringList &lines)
{
    Rows rows;
    for (const QString &line : lines) {
        const QStringList values = line.split(QLatin1Char(';'));
        Row row;
        for (qsizetype i = 0; i < fieldNames().size() && i < values.size(); ++i) {
            row.insert(fieldNames().at(i), values.at(i));
        }
        rows.append(row);
    }
    return rows;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList lines = FuzzInput::text(data, size).split(QLatin1Char('\n'));
    // The first line is the searched text and the codes to prefer; the others are the rows.
    const QStringList head = lines.value(0).split(QLatin1Char(';'));
    const Rows rows = rowsOf(lines.mid(1));

    for (const Row &row : rows) {
        for (const TableColumn &column : documentSearchColumns()) {
            (void)documentSearchCell(row, column);
            FuzzInput::require(column.value(row) == column.value(row).trimmed(), "a column value is trimmed");
        }
        (void)financeDocumentCanPrint(row);
    }

    const Rows kept = SearchPickRows::filtered(rows, head.value(0));
    FuzzInput::require(kept.size() <= SearchPickRows::maxShown, "at most 50 rows are kept");
    FuzzInput::require(rows.isEmpty() == kept.isEmpty(), "a non-empty reply never filters to nothing");
    for (const Row &row : kept) {
        FuzzInput::require(rows.contains(row), "kept rows come from the reply");
    }
    const int preferred = SearchPickRows::preferredRow(kept, head.value(1), head.value(2));
    FuzzInput::require(kept.isEmpty() ? preferred == -1 : (preferred >= 0 && preferred < kept.size()),
                       "the preferred row is one of the rows");
    return 0;
}
