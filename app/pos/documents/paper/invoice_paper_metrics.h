#pragma once

#include "platform/app_export.h"
#include "pos/documents/paper/invoice_paper_block.h"

#include <QFont>
#include <QString>

class QPaintDevice;

// The sizes one paper draws the blocks with: points on the PDF, logical pixels on screen.
struct APP_EXPORT InvoicePaperMetrics
{
    struct TextStyle
    {
        double size = 8;
        QFont::Weight weight = QFont::Normal;
        bool italic = false;
        double lineHeight = 0; // a multiple of the size; 0 keeps the face's own line spacing
    };

    bool onScreen = false;
    bool narrow = true;
    QString family; // the faces' family
    double width = 0;
    double marginLeft = 0;
    double marginRight = 0;
    double marginTop = 0;
    double marginBottom = 0;
    double ruleHeight = 0.8;
    double thinRuleHeight = 0.45;
    double thinRulePadding = 0;
    double splitRuleGap = 0;   // 0: the split rule is a plain rule
    double splitRuleRight = 0;
    double qrSize = 108;
    double totalGap = 6;
    bool shrinkTotalLabel = true; // the PDF keeps the total label on one line
    double cellSpacing = 4;

    // 58 or 80 mm roll, in points, with the embedded faces' family.
    static InvoicePaperMetrics pdf(double pageWidth, const QString &family);
    // The on-screen paper, 338 logical pixels wide.
    static InvoicePaperMetrics screen(bool narrow, const QString &family);

    static constexpr double screenWidth = 338;
    // The widest page still drawn with the narrow sizes: 57 mm and 4 pt.
    static constexpr double narrowLimit = 165.5748031496063;

    TextStyle style(InvoicePaperStyle style) const;
    // The face for `style` at its size on `device` (points follow the device's resolution).
    QFont font(InvoicePaperStyle style, const QPaintDevice *device) const;
    double textWidth() const { return width - marginLeft - marginRight; }
};
