/*
 * Lays a sales report out as text lines for a printer with a fixed number of characters per line.
 * buildPrintLines() puts the heading block and the closing rule around the table from
 * buildTablePrintLines(), which picks cells and widths by report number. There each row's values
 * are read by PosReportReader, worded by PosReportWording where they name a document or payment
 * type, and handed as cells to joinCells(), which settles the final widths and wraps. Nothing is
 * kept between calls apart from two constant lists of field names.
 */
#include "pos/reports/pos_report_print_layout.h"

#include "core/texts/pos_text.h"
#include "pos/documents/pos_invoice_builder.h"
#include "pos/documents/receipt/pos_receipt_text_rules.h"
#include "pos/reports/pos_report_reader.h"
#include "pos/reports/pos_report_wording.h"

#include <QtGlobal>

#include <cmath>

namespace {
// Also decides how a cell gives way: a right cell may widen at its neighbours' cost and is never
// wrapped, a left cell may shrink and wrap.
enum class Align { left, right };

struct Cell
{
    QString text;
    Align align = Align::left;
    int width = 0;
};

// Cells joined by one blank. The total (the right-aligned cell) keeps every character:
// what it lacks is taken from the cells to its left, nearest first. A left cell too long for
// its width goes on over the next lines, broken between words (a reference is read whole).
QStringList joinCells(QList<Cell> cells)
{
    // Widths only move between cells, so their sum, and with it the length of the line, stays the
    // same. A total "12345.67" (8 characters) in a cell of 6 takes 2 from the cell before it,
    // which drops from 18 to 16. Each call settles its own widths, so one long total shifts the
    // columns of its own row only.
    for (qsizetype total = 0; total < cells.size(); ++total) {
        if (cells[total].align != Align::right) {
            continue;
        }
        // Measured on the collapsed text, because that is what fitLeft() prints; counting doubled
        // blanks would take width for nothing.
        int need = int(PosReportReader::collapse(cells[total].text).size()) - cells[total].width;
        for (qsizetype left = total - 1; left >= 0 && need > 0; --left) {
            // A cell gives no more than it has and may end at 0; what is still needed is then
            // asked of the next one to the left.
            const int given = qMin(need, cells[left].width);
            cells[left].width -= given;
            cells[total].width += given;
            need -= given;
        }
    }
    // Wrapping has to wait until the widths above are final, or a left cell would be broken for a
    // width it no longer has.
    QList<QStringList> pieces;
    qsizetype height = 1;
    for (const Cell &cell : std::as_const(cells)) {
        const QString clean = PosReportReader::collapse(cell.text);
        // A left cell squeezed to width 0 is not wrapped; its text stays one piece, which fit()
        // then cuts to nothing.
        pieces.append(cell.align == Align::left && cell.width > 0 && clean.size() > cell.width
                          ? PosReceiptTextRules::wrapWords(clean, cell.width)
                          : QStringList{clean});
        height = qMax(height, pieces.constLast().size());
    }
    QStringList lines;
    for (qsizetype line = 0; line < height; ++line) {
        QStringList parts;
        for (qsizetype i = 0; i < cells.size(); ++i) {
            // value() gives an empty string past a cell's last piece, so a shorter cell is filled
            // with blanks and the columns below stay aligned. A total has one piece and so stands
            // on the row's first line.
            const QString text = pieces.at(i).value(line);
            parts.append(cells.at(i).align == Align::left ? PosReportPrintLayout::fit(text, cells.at(i).width)
                                                          : PosReportPrintLayout::fitLeft(text, cells.at(i).width));
        }
        lines.append(parts.join(QLatin1Char(' ')));
    }
    return lines;
}

// Wider than the list PosReportColumn uses for the same column: "Descricao_Documento",
// "Descrição_Tipo_Documento" and "TipoDocumento" are read here too. The first name with a
// non-blank value wins, so the order matters.
const QStringList &printedDocumentFields()
{
    static const QStringList names{QStringLiteral("Descricao_Tipo_Documento"), QStringLiteral("Descricao_Documento"),
                                   QStringLiteral("Descrição_Tipo_Documento"), QStringLiteral("Descricao"),
                                   QStringLiteral("Descrição"), QStringLiteral("Tipo_Documento"),
                                   QStringLiteral("TipoDocumento"), QStringLiteral("Documento")};
    return names;
}

// Adds the two accented "Descrição" spellings to the names PosReportColumn reads. Matching ignores
// case but not accents, so each accented spelling needs its own entry.
const QStringList &printedPaymentFields()
{
    static const QStringList names{QStringLiteral("Descricao_Tipo_Pagamento"), QStringLiteral("Descricao_Pagamento"),
                                   QStringLiteral("Descrição_Tipo_Pagamento"), QStringLiteral("Descrição_Pagamento"),
                                   QStringLiteral("TP"), QStringLiteral("Tipo_Pagamento"),
                                   QStringLiteral("TipoPagamento"), QStringLiteral("Payment_Type")};
    return names;
}
} // namespace

QStringList PosReportPrintLayout::buildPrintLines(const PosReportPrintInput &input, const PosText &texts)
{
    const int w = input.width;
    // The rule is as long as the line, and the same string closes the heading block and the table.
    const QString rule(w, QLatin1Char('-'));
    QStringList lines{centerPrint(input.report.title, w), QString(), centerPrint(companyName(input.data), w), rule};
    // A company code is no tax id: without a stated one the row is left out.
    const QString taxId = companyTaxId(input.data);
    if (!taxId.isEmpty()) {
        lines.append(centerPrint(texts.ui(QStringLiteral("taxId")) + QStringLiteral(" : ") + taxId, w));
    }
    lines += QStringList{centerPrint(QStringLiteral("POS"), w),
                         centerPrint(input.printedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), w), rule};
    // The table gets the same width as the heading, so its right edge meets the end of the rules.
    lines += buildTablePrintLines(input.report.id, input.rows, texts, w);
    lines.append(rule);
    return lines;
}

QStringList PosReportPrintLayout::buildTablePrintLines(const QString &id, const QList<PosReportRow> &rows,
                                                       const PosText &texts, int w)
{
    // Without rows the column heading is left out too, and the message is neither centred nor
    // padded.
    if (rows.isEmpty()) {
        return {texts.ui(QStringLiteral("noResults"))};
    }
    const QStringList total{QStringLiteral("Total"), QStringLiteral("Valor_Total")};
    // Shared by the reports that show a document type: the raw field value is found first and only
    // then put into the language of the texts.
    const auto documentText = [&texts](const PosReportRow &row) {
        return PosReportWording::localizedDocumentText(PosReportReader::reportValue(row, printedDocumentFields()), texts);
    };
    QList<Cell> heading;
    QList<QList<Cell>> body;
    if (id == u"2") {
        // The shares are character counts on a line of 42: 18 + 13 + 9 and two blanks. On a line
        // of 32 they become 14 and 10, and the total gets 32 - 2 - 24 = 6.
        const int first = proportionalWidth(w, 18);
        const int second = proportionalWidth(w, 13);
        const int third = remainingWidth(w, {first, second}, 2);
        heading = {{texts.ui(QStringLiteral("documentType")), Align::left, first},
                   {texts.ui(QStringLiteral("payment")), Align::left, second},
                   {texts.ui(QStringLiteral("total")), Align::right, third}};
        for (const PosReportRow &row : rows) {
            body.append({{documentText(row), Align::left, first},
                         {PosReportWording::localizedPaymentText(PosReportReader::reportValue(row, printedPaymentFields()),
                                                                texts),
                          Align::left, second},
                         {PosReportReader::reportValue(row, total), Align::right, third}});
        }
    } else if (id == u"3") {
        // On 42 characters this gives 14, 16 and 10, with two blanks between them.
        const int first = proportionalWidth(w, 14);
        const int second = proportionalWidth(w, 16);
        const int third = remainingWidth(w, {first, second}, 2);
        const QStringList category{QStringLiteral("Categoria"), QStringLiteral("Grupo"), QStringLiteral("Familia")};
        heading = {{texts.ui(QStringLiteral("document")), Align::left, first},
                   {texts.ui(QStringLiteral("category")), Align::left, second},
                   {texts.ui(QStringLiteral("total")), Align::right, third}};
        for (const PosReportRow &row : rows) {
            body.append({{documentText(row), Align::left, first},
                         {PosReportReader::reportValue(row, category), Align::left, second},
                         {PosReportReader::reportValue(row, total), Align::right, third}});
        }
    } else if (id == u"4") {
        // Here the middle cell takes the remainder, because the description is the long text: on
        // 42 characters 4 and 10 are set aside and 26 are left for it.
        const int first = proportionalWidth(w, 4);
        const int third = proportionalWidth(w, 10);
        const int second = remainingWidth(w, {first, third}, 2);
        const QStringList quantity{QStringLiteral("Qtd"), QStringLiteral("Qtd."), QStringLiteral("Quantidade")};
        const QStringList description{QStringLiteral("Descricao_Produto"), QStringLiteral("Descricao_Artigo"),
                                      QStringLiteral("Descricao"), QStringLiteral("Descrição")};
        const QStringList reference{QStringLiteral("Referencia"), QStringLiteral("Referência")};
        heading = {{texts.ui(QStringLiteral("quantityShort")), Align::left, first},
                   {texts.ui(QStringLiteral("description")) + QLatin1Char('/') + texts.ui(QStringLiteral("reference")),
                    Align::left, second},
                   {texts.ui(QStringLiteral("total")), Align::right, third}};
        for (const PosReportRow &row : rows) {
            const QString ref = PosReportReader::reportValue(row, reference);
            QString text = PosReportReader::reportValue(row, description);
            if (!ref.isEmpty()) {
                // The reference shares the description's cell and wraps with it. When the
                // description is empty, the leading blank added here is removed again by the
                // collapse in joinCells().
                text += QLatin1Char(' ') + ref;
            }
            body.append({{PosReportReader::reportValue(row, quantity), Align::left, first},
                         {text, Align::left, second},
                         {PosReportReader::reportValue(row, total), Align::right, third}});
        }
    } else {
        // Report "1" and any unknown number end here. One blank separates two cells, so on 42
        // characters the total gets 10 and the document type 31.
        const int second = proportionalWidth(w, 10);
        const int first = remainingWidth(w, {second}, 1);
        heading = {{texts.ui(QStringLiteral("documentType")), Align::left, first},
                   {texts.ui(QStringLiteral("total")), Align::right, second}};
        for (const PosReportRow &row : rows) {
            body.append({{documentText(row), Align::left, first},
                         {PosReportReader::reportValue(row, total), Align::right, second}});
        }
    }
    // The heading follows the same rules as a row, so a translated label too long for its cell may
    // take more than one line.
    QStringList lines = joinCells(heading);
    for (const QList<Cell> &cells : std::as_const(body)) {
        lines += joinCells(cells);
    }
    return lines;
}

QString PosReportPrintLayout::fit(const QString &text, int width)
{
    const QString clean = PosReportReader::collapse(text);
    return clean.size() > width ? clean.left(width) : clean.leftJustified(width, QLatin1Char(' '));
}

// Pads on the left so that totals line up at their last character: "12.50" in 9 gets four blanks
// before it. A cut drops characters from the end, which is why joinCells() widens a total's cell
// beforehand.
QString PosReportPrintLayout::fitLeft(const QString &text, int width)
{
    const QString clean = PosReportReader::collapse(text);
    return clean.size() > width ? clean.left(width) : clean.rightJustified(width, QLatin1Char(' '));
}

// An odd blank is left to the right side: 7 characters on a line of 42 get 35 / 2 = 17 blanks
// before them. No blanks are added after the text.
QString PosReportPrintLayout::centerPrint(const QString &text, int width)
{
    const QString clean = PosReportReader::collapse(text);
    if (clean.size() >= width) {
        return clean;
    }
    return QString((width - int(clean.size())) / 2, QLatin1Char(' ')) + clean;
}

int PosReportPrintLayout::proportionalWidth(int width, int share)
{
    const int wanted = int(std::lround(double(share) * width / 42.0));
    // The upper bound is raised to at least 3 because qBound needs a minimum that does not exceed
    // its maximum, which a width below 3 would break.
    return qBound(3, wanted, qMax(3, width));
}

// For example, 42 with cells of 18 and 13 and two separators leaves 9. When the others use up the
// line, the result is still 3.
int PosReportPrintLayout::remainingWidth(int width, const QList<int> &columnWidths, int separators)
{
    int left = width - separators;
    for (const int column : columnWidths) {
        left -= column;
    }
    return qBound(3, left, qMax(3, width));
}

QString PosReportPrintLayout::companyTaxId(const GlobalData &data)
{
    // Only the tax id the company's header states: the company's code may look like one
    // ("PT509999990") and still be another company's number.
    return PosInvoiceBuilder::companyNifFromHeader(data.cabecalho);
}

QString PosReportPrintLayout::companyName(const GlobalData &data)
{
    // If both fields are blank the result is empty, and the heading then holds a line of blanks in
    // that place.
    const QString description = data.descricao.trimmed();
    return description.isEmpty() ? data.empresa.trimmed() : description;
}
