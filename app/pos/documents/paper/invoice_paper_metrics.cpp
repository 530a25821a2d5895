/*
 * Chooses the sizes, margins and typefaces for the two papers, PDF and screen. pdf() or screen()
 * fills a metrics value once; style() then uses its onScreen and narrow flags to pick one of two
 * style tables, and font() turns the result into a QFont for a device. Sizes and distances share
 * one unit per paper, so a change to one has to be weighed against the others.
 */
#include "pos/documents/paper/invoice_paper_metrics.h"

#include <QPaintDevice>

namespace {

using Style = InvoicePaperStyle;
using TextStyle = InvoicePaperMetrics::TextStyle;

// Entries give no line height, so it stays 0 and the PDF uses the face's own spacing.
TextStyle pdfStyle(Style style, bool narrow)
{
    // Some styles are derived from these: the total is 12.5 on a narrow roll and 14 on a wide one.
    const double title = narrow ? 13.5 : 15;
    const double body = narrow ? 7.8 : 8.8;
    const double small = narrow ? 6.8 : 7.6;
    const double footer = narrow ? 5.6 : 6.2;
    // The bold face is Roboto Medium; italic lines use the regular face upright.
    const QFont::Weight bold = QFont::Medium;
    switch (style) {
    case Style::firstCompany:
    case Style::copyMark:
        return {title - 2, bold};
    case Style::title:
    case Style::number:
        return {title, bold};
    case Style::secondTitle:
    case Style::taxHeader:
        return {small, bold};
    case Style::customerLabel:
    case Style::customerName:
    case Style::itemsLabel:
    case Style::itemTitle:
    case Style::taxLabel:
    case Style::paymentLabel:
    case Style::atcud:
        return {body, bold};
    case Style::dateRow:
    case Style::customerVat:
    case Style::totalsRow:
    case Style::paymentRow:
        return {body};
    case Style::company:
    case Style::itemHeader:
    case Style::itemRow:
    case Style::itemQuantity:
    case Style::itemDetails:
    case Style::itemLaw:
    case Style::taxRow:
    case Style::taxLaw:
        return {small};
    case Style::total:
        return {title - 1, bold};
    case Style::footer:
        return {footer};
    }
    // Reached only by a value outside the enumeration. The switch has no default, which lets a
    // compiler warn when a new style is not listed.
    return {body};
}

TextStyle screenStyle(Style style, bool narrow)
{
    // The wide paper enlarges all text by 3%, so 10.5 becomes 10.815.
    const double s = narrow ? 1 : 1.03;
    const TextStyle base{10.5 * s, QFont::Normal, false, 1.15};
    const TextStyle small{8.8 * s, QFont::Normal, false, 1.15};
    const TextStyle strong{10.5 * s, QFont::ExtraBold, false, 1.15};
    switch (style) {
    case Style::firstCompany:
    case Style::copyMark:
        return {13.5 * s, QFont::ExtraBold, false, 1.15};
    case Style::title:
    case Style::number:
        return {18 * s, QFont::Black, false, 1.1};
    case Style::secondTitle:
        return {small.size, QFont::Bold, false, 1.15};
    case Style::customerLabel:
    case Style::customerName:
    case Style::itemsLabel:
    case Style::itemTitle:
    case Style::taxLabel:
    case Style::paymentLabel:
    case Style::atcud:
        return strong;
    case Style::dateRow:
    case Style::customerVat:
    case Style::totalsRow:
    case Style::paymentRow:
        return base;
    case Style::itemDetails:
    case Style::itemLaw:
        return {small.size, QFont::Normal, true, 1.15};
    case Style::taxHeader:
        return {small.size, QFont::ExtraBold, false, 1.15};
    case Style::company:
    case Style::itemHeader:
    case Style::itemRow:
    case Style::itemQuantity:
    case Style::taxRow:
    case Style::taxLaw:
        return small;
    case Style::total:
        return {15.5 * s, QFont::Black, false, 1.15};
    case Style::footer:
        return {7.2 * s, QFont::Normal, false, 1.08};
    }
    return base;
}

} // namespace

InvoicePaperMetrics InvoicePaperMetrics::pdf(double pageWidth, const QString &family)
{
    InvoicePaperMetrics m;
    // A 58 mm roll is about 164.4 pt and counts as narrow; an 80 mm roll is about 226.8 pt and
    // does not.
    m.narrow = pageWidth <= narrowLimit;
    m.family = family;
    m.width = pageWidth;
    m.marginLeft = m.marginRight = m.narrow ? 10 : 14;
    m.marginTop = m.marginBottom = 14;
    // Must stay within the text width: 108 of about 144 pt on 58 mm, 130 of about 199 pt on 80 mm.
    m.qrSize = m.narrow ? 108 : 130;
    return m;
}

InvoicePaperMetrics InvoicePaperMetrics::screen(bool narrow, const QString &family)
{
    InvoicePaperMetrics m;
    m.onScreen = true;
    m.narrow = narrow;
    m.family = family;
    // The width is the same for both variants. Only margins and sizes differ, leaving 286 pixels
    // for text when narrow and 278 otherwise.
    m.width = screenWidth;
    m.marginLeft = m.marginRight = narrow ? 26 : 30;
    m.marginTop = 24;
    m.marginBottom = 26;
    m.ruleHeight = 1;
    m.thinRuleHeight = 0.7;
    m.thinRulePadding = 2;
    // A gap above zero is what makes the painter draw the split rule in two parts: 200, a gap of
    // 16 and 70 when narrow.
    m.splitRuleGap = narrow ? 16 : 22;
    m.splitRuleRight = 70;
    m.qrSize = narrow ? 150 : 170;
    // On screen a long total label wraps instead of shrinking.
    m.shrinkTotalLabel = false;
    return m;
}

InvoicePaperMetrics::TextStyle InvoicePaperMetrics::style(InvoicePaperStyle style) const
{
    return onScreen ? screenStyle(style, narrow) : pdfStyle(style, narrow);
}

QFont InvoicePaperMetrics::font(InvoicePaperStyle paperStyle, const QPaintDevice *device) const
{
    const TextStyle chosen = style(paperStyle);
    QFont font(family);
    const double dpi = device ? device->logicalDpiY() : 72;
    // Converts the size from device units to points: 10.5 at 96 dpi becomes 7.875 pt, which the
    // device draws 10.5 units high. Without a device, or with a resolution of zero, 72 leaves the
    // size unchanged.
    font.setPointSizeF(chosen.size * 72.0 / (dpi > 0 ? dpi : 72));
    font.setWeight(chosen.weight);
    font.setItalic(chosen.italic);
    // Hinting can round glyph widths to the pixel grid, which would make line breaks depend on the
    // resolution.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}
