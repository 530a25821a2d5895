#pragma once

#include "platform/app_export.h"

#include <QList>
#include <QString>
#include <Qt>

// What a piece of the document paper is; each paper (PDF, screen) picks its own font,
// size and weight for it.
enum class InvoicePaperStyle {
    firstCompany,
    company,
    title,
    secondTitle,
    copyMark, // "2.ª via": seen at a glance, under the title
    number,
    dateRow,
    customerLabel,
    customerName,
    customerVat,
    itemsLabel,
    itemHeader,
    itemTitle,
    itemRow,
    itemQuantity,
    itemDetails,
    itemLaw,
    taxLabel,
    taxHeader,
    taxRow,
    taxLaw,
    totalsRow,
    total,
    paymentLabel,
    paymentRow,
    atcud,
    footer,
};

struct APP_EXPORT InvoicePaperCell
{
    QString text;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool money = false;          // the screen writes " €" after it
    bool strongOnScreen = false; // item totals stand out on screen only

    bool operator==(const InvoicePaperCell &other) const = default;
};

// One block of the document paper, in units the paper decides (points, logical pixels).
struct APP_EXPORT InvoicePaperBlock
{
    enum class Kind {
        text,      // cells[0], wrapped across the width, aligned as the cell says
        labelRow,  // cells[0] label in the remaining width, cells[1] value on the right
        columns,   // equal cells across the width
        totalRow,  // label and value of the document total
        rule,
        thinRule,
        splitRule, // a rule on the PDF; with a gap and a short right-hand rule on screen
        gap,
        qrCode,    // cells[0] holds the data
    };

    Kind kind = Kind::gap;
    InvoicePaperStyle style = InvoicePaperStyle::dateRow;
    QList<InvoicePaperCell> cells;
    double pdfGap = 0;    // Kind::gap: the space on the PDF, in points
    double screenGap = 0; // Kind::gap: the space on screen, in logical pixels
    bool equalColumnsOnScreen = false; // label rows of the payment: value column as wide as the label's
    bool partOfAbove = false; // a label row counted in the row above it: its label is indented

    bool operator==(const InvoicePaperBlock &other) const = default;

    static InvoicePaperBlock text(InvoicePaperStyle style, const QString &text,
                                  Qt::Alignment alignment = Qt::AlignHCenter);
    static InvoicePaperBlock labelRow(InvoicePaperStyle style, const QString &label, const QString &value,
                                      bool money = false);
    static InvoicePaperBlock columns(InvoicePaperStyle style, QList<InvoicePaperCell> cells);
    static InvoicePaperBlock gap(double pdf, double screen);
    static InvoicePaperBlock line(Kind kind);
    // The texts of the block as a reader sees them: cells joined by " | ", a row counted in the
    // row above indented by two blanks.
    QString describe() const;
};
