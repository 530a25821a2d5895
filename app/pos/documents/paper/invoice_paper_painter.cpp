/*
 * Lays the blocks out from top to bottom and draws them when there is a painter. height() and
 * paint() share run(), so the measured height and the drawn one come from the same arithmetic.
 * Each block method receives the top of its block and returns the height it takes, and run() adds
 * these up. Drawing must therefore never influence a returned height. Fonts and wrapping follow
 * the device given to the constructor in both passes.
 */
#include "pos/documents/paper/invoice_paper_painter.h"

#include "platform/data/qr_modules.h"
#include "pos/documents/receipt/pos_receipt_text_rules.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QRectF>
#include <QStringList>
#include <QTextLayout>

#include <algorithm>

namespace {

// Wrapped text ready to draw. `lines` and `widths` run in parallel, one width per line, and
// `ascent` is the distance from the top of a line to its baseline.
struct PaperTextLines
{
    QStringList lines;
    QList<double> widths;
    double lineHeight = 0;
    double ascent = 0;
    double height() const { return lineHeight * double(lines.size()); }
};

// Word-wrapped lines of `text` within `width`; one empty line for an empty text.
PaperTextLines paperWrap(const QString &text, const QFont &font, double width, double lineHeightFactor,
                         const QPaintDevice *device)
{
    const QFontMetricsF metrics = device ? QFontMetricsF(font, device) : QFontMetricsF(font);
    PaperTextLines out;
    out.ascent = metrics.ascent();
    out.lineHeight = metrics.height();
    if (lineHeightFactor > 0) {
        // Line height as a multiple of the size, the extra space shared above and below.
        const double wanted = lineHeightFactor * font.pointSizeF() * (device ? device->logicalDpiY() : 72) / 72.0;
        // Half the difference moves the baseline, and it may be negative: a face 13.5 high
        // squeezed into 11.5 raises the baseline by 1. The factor above undoes the point
        // conversion made by InvoicePaperMetrics::font().
        out.ascent += (wanted - out.lineHeight) / 2;
        out.lineHeight = wanted;
    }
    if (text.isEmpty()) {
        // An entry is needed even here: labelRow() reads the last width, and a blank text still
        // takes the height of a line.
        out.lines.append(QString());
        out.widths.append(0);
        return out;
    }
    // Laid out with the blanks that must not break glued, read back from `text`: one character
    // for one, so the lines keep the text as it was.
    QTextLayout layout(PosReceiptTextRules::keepTogether(text), font, const_cast<QPaintDevice *>(device));
    QTextOption option;
    // Breaks between words where possible and inside a word only when it is wider than the line,
    // so a long code does not run off the paper.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // The blank at a break belongs to the line and is trimmed. The width is then measured on
        // the trimmed text, otherwise right-aligned and centred lines would sit too far left.
        out.lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
        out.widths.append(metrics.horizontalAdvance(out.lines.constLast()));
    }
    layout.endLayout();
    return out;
}

// The width of the widest piece of `text` that must stay on one line.
double paperLongestWord(const QString &text, const QFontMetricsF &metrics)
{
    double widest = 0;
    // Only ordinary blanks split here, so pieces that keepTogether() has glued are measured as one
    // word.
    for (const QString &word : PosReceiptTextRules::keepTogether(text).split(u' ', Qt::SkipEmptyParts)) {
        widest = std::max(widest, metrics.horizontalAdvance(word));
    }
    return widest;
}

// Gives the left edge of a line. With left 10, width 100 and text 40 wide, centred text starts at
// 40 and right-aligned text at 70. Text wider than the space starts before `left` in both cases.
double paperAlignedX(Qt::Alignment alignment, double left, double width, double textWidth)
{
    if (alignment & Qt::AlignHCenter) {
        return left + (width - textWidth) / 2;
    }
    if (alignment & Qt::AlignRight) {
        return left + width - textWidth;
    }
    return left;
}

void paperDrawLines(QPainter *painter, const PaperTextLines &text, Qt::Alignment alignment, double left,
                    double width, double top)
{
    // Lets the block methods call this in the measuring pass too, without a test of their own.
    if (!painter) {
        return;
    }
    for (qsizetype i = 0; i < text.lines.size(); ++i) {
        const double x = paperAlignedX(alignment, left, width, text.widths.at(i));
        // drawText() places the baseline, not the top, at the given point, hence the ascent.
        painter->drawText(QPointF(x, top + text.ascent + text.lineHeight * double(i)), text.lines.at(i));
    }
}

} // namespace

// The device is not owned and is used by every later call, so it must outlive this object. It may
// be null, in which case metrics are taken without a device.
InvoicePaperPainter::InvoicePaperPainter(const InvoicePaperMetrics &metrics, const QPaintDevice *device)
    : m_metrics(metrics)
    , m_device(device)
{
}

double InvoicePaperPainter::height(const QList<InvoicePaperBlock> &blocks) const
{
    return run(blocks, nullptr);
}

double InvoicePaperPainter::paint(const QList<InvoicePaperBlock> &blocks, QPainter *painter) const
{
    return run(blocks, painter);
}

QString InvoicePaperPainter::cellText(const InvoicePaperCell &cell) const
{
    return cell.money && m_metrics.onScreen ? cell.text + QStringLiteral(" €") : cell.text;
}

double InvoicePaperPainter::run(const QList<InvoicePaperBlock> &blocks, QPainter *painter) const
{
    using Kind = InvoicePaperBlock::Kind;
    // Saved here and restored after the loop, so the pen, hints and fonts set while drawing do not
    // leak to the caller.
    if (painter) {
        painter->save();
        painter->setPen(Qt::black);
        // On screen the 0.7 px rule needs antialiasing to show at all.
        painter->setRenderHint(QPainter::Antialiasing, m_metrics.onScreen);
        painter->setRenderHint(QPainter::TextAntialiasing, true);
    }
    double y = m_metrics.marginTop;
    for (const InvoicePaperBlock &block : blocks) {
        // There is no default, so a new kind needs its own case here; a block without one would
        // take no space and draw nothing.
        switch (block.kind) {
        case Kind::gap:
            y += m_metrics.onScreen ? block.screenGap : block.pdfGap;
            break;
        case Kind::rule:
        case Kind::thinRule:
        case Kind::splitRule:
            y += rule(block.kind, y, painter);
            break;
        case Kind::text:
            y += textBlock(block, y, painter);
            break;
        case Kind::labelRow:
            y += labelRow(block, y, painter);
            break;
        case Kind::columns:
            y += columns(block, y, painter);
            break;
        case Kind::totalRow:
            y += totalRow(block, y, painter);
            break;
        case Kind::qrCode:
            y += qrCode(block, y, painter);
            break;
        }
    }
    if (painter) {
        painter->restore();
    }
    // The full paper height with both margins. An empty list gives the margins alone: 28 on the
    // PDF, 50 on screen.
    return y + m_metrics.marginBottom;
}

double InvoicePaperPainter::rule(InvoicePaperBlock::Kind kind, double y, QPainter *painter) const
{
    using Kind = InvoicePaperBlock::Kind;
    const double left = m_metrics.marginLeft;
    const double width = m_metrics.textWidth();
    if (kind == Kind::thinRule) {
        if (painter) {
            painter->fillRect(QRectF(left, y + m_metrics.thinRulePadding, width, m_metrics.thinRuleHeight), Qt::black);
        }
        // The padding counts above and below: 0.7 + 2 * 2 = 4.7 on screen, and just 0.45 on the
        // PDF, where it is zero.
        return m_metrics.thinRuleHeight + 2 * m_metrics.thinRulePadding;
    }
    if (painter) {
        // With a gap of zero, as on the PDF, a split rule is drawn as a plain one. Both forms take
        // the same height.
        if (kind == Kind::splitRule && m_metrics.splitRuleGap > 0) {
            const double right = m_metrics.splitRuleRight;
            painter->fillRect(QRectF(left, y, width - right - m_metrics.splitRuleGap, m_metrics.ruleHeight), Qt::black);
            painter->fillRect(QRectF(left + width - right, y, right, m_metrics.ruleHeight), Qt::black);
        } else {
            painter->fillRect(QRectF(left, y, width, m_metrics.ruleHeight), Qt::black);
        }
    }
    return m_metrics.ruleHeight;
}

double InvoicePaperPainter::textBlock(const InvoicePaperBlock &block, double y, QPainter *painter) const
{
    // value() returns an empty cell when the block has none, so such a block becomes a blank line
    // instead of an access out of range.
    const InvoicePaperCell cell = block.cells.value(0);
    const QFont font = m_metrics.font(block.style, m_device);
    const PaperTextLines lines = paperWrap(cellText(cell), font, m_metrics.textWidth(),
                                           m_metrics.style(block.style).lineHeight, m_device);
    if (painter) {
        painter->setFont(font);
    }
    paperDrawLines(painter, lines, cell.alignment, m_metrics.marginLeft, m_metrics.textWidth(), y);
    return lines.height();
}

// Tries up to three layouts: two equal columns on screen when the block asks for them, then the
// label beside the value, and last the label across the row with the value on its last line or
// below it. In the first two the shorter side is centred vertically against the taller.
double InvoicePaperPainter::labelRow(const InvoicePaperBlock &block, double y, QPainter *painter) const
{
    const QFont font = m_metrics.font(block.style, m_device);
    const double factor = m_metrics.style(block.style).lineHeight;
    const double width = m_metrics.textWidth();
    const QString labelText = block.cells.value(0).text;
    const QString value = cellText(block.cells.value(1));
    const QFontMetricsF metrics = m_device ? QFontMetricsF(font, m_device) : QFontMetricsF(font);
    // A row counted in the one above starts further in, under that row's label.
    const double indent = block.partOfAbove ? metrics.horizontalAdvance(QStringLiteral("MMM")) : 0.0;
    const double room = width - indent;
    if (painter) {
        painter->setFont(font);
    }
    if (m_metrics.onScreen && block.equalColumnsOnScreen) {
        const double half = width / 2;
        // The lower limit keeps the wrapping width positive whatever the indent takes.
        const PaperTextLines label = paperWrap(labelText, font, std::max(half - indent, 1.0), factor, m_device);
        // The extra unit keeps rounding from breaking a value that fits exactly.
        const PaperTextLines shown = paperWrap(value, font, half + 1, factor, m_device);
        const double height = std::max(label.height(), shown.height());
        paperDrawLines(painter, label, Qt::AlignLeft, m_metrics.marginLeft + indent, half - indent,
                       y + (height - label.height()) / 2);
        paperDrawLines(painter, shown, Qt::AlignRight, m_metrics.marginLeft + half, half,
                       y + (height - shown.height()) / 2);
        return height;
    }
    // As on the text ticket: the label beside the value when each of its words fits there, else
    // the label across the row, broken between words, and the value on its last line or below.
    const double valueWidth = std::min(metrics.horizontalAdvance(value), room);
    // With room 144, a value 40 wide and spacing 4, the label gets 100. A very wide value makes
    // this negative, and the test below then fails even for an empty label.
    const double beside = room - valueWidth - m_metrics.cellSpacing;
    const PaperTextLines shown = paperWrap(value, font, valueWidth + 1, factor, m_device);
    if (paperLongestWord(labelText, metrics) <= beside) {
        const PaperTextLines label = paperWrap(labelText, font, beside, factor, m_device);
        // A label that would need three lines or more in the narrower space is laid out again
        // across the full row.
        if (label.lines.size() <= 2) {
            const double height = std::max(label.height(), shown.height());
            paperDrawLines(painter, label, Qt::AlignLeft, m_metrics.marginLeft + indent, beside,
                           y + (height - label.height()) / 2);
            paperDrawLines(painter, shown, Qt::AlignRight, m_metrics.marginLeft + width - valueWidth, valueWidth,
                           y + (height - shown.height()) / 2);
            return height;
        }
    }
    const PaperTextLines label = paperWrap(labelText, font, room, factor, m_device);
    paperDrawLines(painter, label, Qt::AlignLeft, m_metrics.marginLeft + indent, room, y);
    const bool onLastLine =
        shown.lines.size() == 1 && label.widths.constLast() + m_metrics.cellSpacing + valueWidth <= room;
    const double valueTop = onLastLine ? y + label.height() - label.lineHeight : y + label.height();
    paperDrawLines(painter, shown, Qt::AlignRight, m_metrics.marginLeft + width - valueWidth, valueWidth, valueTop);
    return valueTop - y + shown.height();
}

double InvoicePaperPainter::columns(const InvoicePaperBlock &block, double y, QPainter *painter) const
{
    // Also protects the division by the number of cells below.
    if (block.cells.isEmpty()) {
        return 0;
    }
    const QFont font = m_metrics.font(block.style, m_device);
    const double factor = m_metrics.style(block.style).lineHeight;
    const double cellWidth = m_metrics.textWidth() / double(block.cells.size());
    double height = 0;
    for (qsizetype i = 0; i < block.cells.size(); ++i) {
        const InvoicePaperCell &cell = block.cells.at(i);
        QFont cellFont = font;
        // The weight is set before wrapping, because heavier glyphs are wider and the measured
        // lines must be those that are drawn.
        if (m_metrics.onScreen && cell.strongOnScreen) {
            cellFont.setWeight(QFont::ExtraBold);
        }
        const PaperTextLines lines = paperWrap(cellText(cell), cellFont, cellWidth, factor, m_device);
        if (painter) {
            painter->setFont(cellFont);
        }
        paperDrawLines(painter, lines, cell.alignment, m_metrics.marginLeft + cellWidth * double(i), cellWidth, y);
        // Cells share their top edge, and the tallest one sets the height of the row.
        height = std::max(height, lines.height());
    }
    return height;
}

// The value keeps its full size and natural width, and the label has to adapt to what is left: it
// shrinks to one line on the PDF and wraps on screen.
double InvoicePaperPainter::totalRow(const InvoicePaperBlock &block, double y, QPainter *painter) const
{
    const QFont font = m_metrics.font(block.style, m_device);
    const double factor = m_metrics.style(block.style).lineHeight;
    const double width = m_metrics.textWidth();
    const QString value = cellText(block.cells.value(1));
    const QFontMetricsF metrics = m_device ? QFontMetricsF(font, m_device) : QFontMetricsF(font);
    const double valueWidth = metrics.horizontalAdvance(value);
    // Never below 1, so a value that fills the row still leaves a positive width for scaling or
    // wrapping the label.
    const double labelWidth = std::max(width - valueWidth - m_metrics.totalGap, 1.0);
    QFont labelFont = font;
    const QString labelText = block.cells.value(0).text;
    if (m_metrics.shrinkTotalLabel) {
        // Shrunk to fit one line, as a scaled-down box would.
        const QFontMetricsF labelMetrics = m_device ? QFontMetricsF(font, m_device) : QFontMetricsF(font);
        const double natural = labelMetrics.horizontalAdvance(labelText);
        if (natural > labelWidth) {
            // A label 200 wide with 150 available goes from 12.5 pt to 12.5 * 150 / 200 * 0.98,
            // about 9.19 pt. The last factor leaves a little slack, since glyph widths need not
            // scale exactly with the size.
            labelFont.setPointSizeF(font.pointSizeF() * labelWidth / natural * 0.98);
        }
    }
    // A shrunk label gets a practically endless width, so rounding cannot break it into a second
    // line.
    PaperTextLines label = paperWrap(labelText, labelFont, m_metrics.shrinkTotalLabel ? 1e6 : labelWidth, factor,
                                     m_device);
    const PaperTextLines shown = paperWrap(value, font, valueWidth + 1, factor, m_device);
    const double height = std::max(label.height(), shown.height());
    if (painter) {
        // The painter's font changes between the two texts because the label may have been made
        // smaller than the value.
        painter->setFont(labelFont);
    }
    // Bottom edges line up: the last label line and the value share the bottom of the row.
    paperDrawLines(painter, label, Qt::AlignLeft, m_metrics.marginLeft, labelWidth, y + height - label.height());
    if (painter) {
        painter->setFont(font);
    }
    paperDrawLines(painter, shown, Qt::AlignRight, m_metrics.marginLeft + width - valueWidth, valueWidth,
                   y + height - shown.height());
    return height;
}

// The height is the fixed square in each case, even when nothing can be drawn, so it agrees with
// the measuring pass.
double InvoicePaperPainter::qrCode(const InvoicePaperBlock &block, double y, QPainter *painter) const
{
    const double size = m_metrics.qrSize;
    // Measuring stops before the encoding, which cannot change the result.
    if (!painter) {
        return size;
    }
    // Level L, the smallest version that holds the text.
    const QrModules::Code code = QrModules::encode(block.cells.value(0).text.toUtf8(), QR_ECLEVEL_L);
    // When the data gives no code the square stays blank, and what follows keeps its place.
    if (!code || code->width <= 0) {
        return size;
    }
    // Modules may have a fractional size: 108 over 25 modules is 4.32. A code with more data gets
    // smaller modules, not a larger square.
    const double module = size / double(code->width);
    const double left = m_metrics.marginLeft + (m_metrics.textWidth() - size) / 2;
    // Draws neighbouring dark modules of a row as one rectangle, which leaves no seams between
    // them and needs fewer calls.
    QrModules::forEachDarkRun(*code, [&](int row, int column, int length) {
        painter->fillRect(QRectF(left + module * column, y + module * row, module * length, module), Qt::black);
    });
    return size;
}
