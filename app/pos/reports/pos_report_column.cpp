/*
 * Picks the columns that suit a report number and divides a line's width among them. forReport()
 * fixes each column's label, its candidate field names, its value wording and its flex; widths()
 * then turns the flex values into whole-number widths. Neither keeps state between calls, and the
 * order of the columns is the same in both results.
 */
#include "pos/reports/pos_report_column.h"

#include "core/texts/pos_text.h"

#include <cmath>

QList<PosReportColumn> PosReportColumn::forReport(const QString &id, const PosText &texts)
{
    // Order is priority in these lists: the descriptive fields stand before the bare type fields,
    // so a description wins when a row carries both.
    const QStringList documentType{QStringLiteral("Descricao_Tipo_Documento"), QStringLiteral("Descricao"),
                                   QStringLiteral("Descrição"), QStringLiteral("Tipo_Documento"),
                                   QStringLiteral("Documento")};
    const QStringList payment{QStringLiteral("Descricao_Tipo_Pagamento"), QStringLiteral("Descricao_Pagamento"),
                              QStringLiteral("TP"), QStringLiteral("Tipo_Pagamento"), QStringLiteral("TipoPagamento"),
                              QStringLiteral("Payment_Type")};
    const QStringList total{QStringLiteral("Total"), QStringLiteral("Valor_Total")};
    const QString documentLabel = texts.ui(QStringLiteral("documentType"));
    const QString totalLabel = texts.ui(QStringLiteral("total"));
    using Kind = PosReportValueKind;
    if (id == u"2") {
        return {{documentLabel, 3, documentType, Kind::documentType},
                {texts.ui(QStringLiteral("payment")), 2, payment, Kind::paymentType},
                {totalLabel, 1.3, total, Kind::normal}};
    }
    if (id == u"3") {
        return {{documentLabel, 2.4, documentType, Kind::documentType},
                {texts.ui(QStringLiteral("category")), 2.2,
                 {QStringLiteral("Categoria"), QStringLiteral("Grupo"), QStringLiteral("Familia")}, Kind::normal},
                {totalLabel, 1.2, total, Kind::normal}};
    }
    if (id == u"4") {
        return {{texts.ui(QStringLiteral("quantityShort")), 1.1,
                 {QStringLiteral("Qtd"), QStringLiteral("Qtd."), QStringLiteral("Quantidade")}, Kind::normal},
                {texts.ui(QStringLiteral("description")), 2.3,
                 {QStringLiteral("Descricao_Produto"), QStringLiteral("Descricao_Artigo"), QStringLiteral("Descricao"),
                  QStringLiteral("Descrição")},
                 Kind::normal},
                {texts.ui(QStringLiteral("reference")), 1.7, {QStringLiteral("Referencia"), QStringLiteral("Referência")},
                 Kind::normal},
                {totalLabel, 1.2, total, Kind::normal}};
    }
    return {{documentLabel, 3, documentType, Kind::documentType}, {totalLabel, 1.3, total, Kind::normal}};
}

// The result has one entry per column, in the same order; no columns give an empty list.
QList<int> PosReportColumn::widths(const QList<PosReportColumn> &columns, int width)
{
    QList<int> shares;
    int sum = 0;
    for (const PosReportColumn &column : columns) {
        // Working in rounded tenths keeps the split in whole numbers: flex 3, 2 and 1.3 become 30,
        // 20 and 13, with a sum of 63.
        shares.append(int(std::lround(column.flex * 10)));
        sum += shares.last();
    }
    QList<int> out;
    int given = 0;
    // With those shares and a width of 42, the first gets 42 x 30 / 63 = 20, the second 42 x 20 /
    // 63 = 13 (13.33 cut down) and the last 42 - 33 = 9. A sum of 0 is not divided by: the earlier
    // columns get 0 and the last the whole width.
    for (qsizetype i = 0; i < shares.size(); ++i) {
        // The last column takes what rounding left over, so the widths add up to the line.
        const int part = i + 1 == shares.size() ? width - given : sum > 0 ? width * shares.at(i) / sum : 0;
        out.append(part);
        given += part;
    }
    return out;
}
