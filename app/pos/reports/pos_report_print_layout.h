#pragma once

#include "platform/app_export.h"
#include "pos/models/global_data.h"
#include "pos/reports/pos_report_definition.h"
#include "pos/reports/pos_report_row.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class PosText;

// What a printed report is made of.
struct APP_EXPORT PosReportPrintInput
{
    PosReportDefinition report;
    GlobalData data; // company code and description
    QList<PosReportRow> rows;
    QDateTime printedAt;
    int width = 42;
};

// The printed report: fixed-width text lines for the receipt printer.
class APP_EXPORT PosReportPrintLayout
{
public:
    // Heading block, the table and the closing rule.
    static QStringList buildPrintLines(const PosReportPrintInput &input, const PosText &texts);
    // A heading line and one line per row, each exactly `width` wide; "noResults" alone
    // without rows. A total never loses a digit: when longer than its cell it takes the
    // characters it needs from the cells to its left.
    static QStringList buildTablePrintLines(const QString &id, const QList<PosReportRow> &rows, const PosText &texts,
                                            int width);

    // Left-aligned cell: blanks collapsed, cut or padded on the right to `width`.
    static QString fit(const QString &text, int width);
    // Right-aligned cell: cut, or padded on the left to `width`.
    static QString fitLeft(const QString &text, int width);
    // Centred by leading blanks; a text as wide as the line or wider stays whole.
    static QString centerPrint(const QString &text, int width);
    // share x width / 42, rounded, between 3 and width.
    static int proportionalWidth(int width, int share);
    // width less the other cells and the blanks between cells, between 3 and width.
    static int remainingWidth(int width, const QList<int> &columnWidths, int separators);

    // The tax id the company's header states; empty without one (the row is then not printed).
    static QString companyTaxId(const GlobalData &data);
    // The company description, or its code when the description is blank.
    static QString companyName(const GlobalData &data);
};
