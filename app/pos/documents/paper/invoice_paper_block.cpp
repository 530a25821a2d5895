/*
 * Builds the blocks of a document paper, each factory filling its own fields and leaving the
 * others at their defaults. The factories do not set flags such as partOfAbove; a caller sets
 * those on the returned block.
 */
#include "pos/documents/paper/invoice_paper_block.h"

#include <QStringList>

#include <utility>

InvoicePaperBlock InvoicePaperBlock::text(InvoicePaperStyle style, const QString &text, Qt::Alignment alignment)
{
    InvoicePaperBlock block;
    block.kind = Kind::text;
    block.style = style;
    block.cells = {InvoicePaperCell{text, alignment}};
    return block;
}

InvoicePaperBlock InvoicePaperBlock::labelRow(InvoicePaperStyle style, const QString &label, const QString &value,
                                              bool money)
{
    InvoicePaperBlock block;
    block.kind = Kind::labelRow;
    block.style = style;
    // Only the value cell carries the money flag, so the currency sign never follows the label.
    block.cells = {InvoicePaperCell{label, Qt::AlignLeft}, InvoicePaperCell{value, Qt::AlignRight, money}};
    return block;
}

InvoicePaperBlock InvoicePaperBlock::columns(InvoicePaperStyle style, QList<InvoicePaperCell> cells)
{
    InvoicePaperBlock block;
    block.kind = Kind::columns;
    block.style = style;
    block.cells = std::move(cells);
    return block;
}

InvoicePaperBlock InvoicePaperBlock::gap(double pdf, double screen)
{
    InvoicePaperBlock block;
    block.kind = Kind::gap;
    block.pdfGap = pdf;
    block.screenGap = screen;
    return block;
}

// Meant for kinds without cells, such as the rules. The kind is not checked, and the cells stay
// empty.
InvoicePaperBlock InvoicePaperBlock::line(Kind kind)
{
    InvoicePaperBlock block;
    block.kind = kind;
    return block;
}

QString InvoicePaperBlock::describe() const
{
    QStringList texts;
    for (const InvoicePaperCell &cell : cells) {
        texts.append(cell.text);
    }
    // A row with partOfAbove set and cells "Cash" and "5,00" reads "  Cash | 5,00".
    return (partOfAbove ? QStringLiteral("  ") : QString()) + texts.join(QStringLiteral(" | "));
}
