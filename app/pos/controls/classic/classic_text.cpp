/*
 * Breaks a text into lines and measures, tests or paints them. One layout routine serves all the
 * public functions, so the height measured, the lines reported and the lines painted agree for the
 * same width and style, except that painting may still shorten a line that is too wide. Heights
 * come from the font's pixel size times the line height factor, not from the font's own height.
 */
#include "pos/controls/classic/classic_text.h"

#include <QFontMetricsF>
#include <QList>
#include <QPainter>
#include <QTextLayout>
#include <QTextLine>
#include <QTextOption>

#include <algorithm>

namespace {

struct LaidLine
{
    QString text;
    double width = 0;
};

QList<LaidLine> layOutParagraph(const QString &text, const QFont &font, double width,
                                const ClassicTextStyle &style, int linesLeft)
{
    QList<LaidLine> lines;
    const QFontMetricsF metrics(font);
    // The width is not applied here; fits() and draw() compare the returned line width with the
    // box themselves.
    if (!style.wrap) {
        lines.append({text, metrics.horizontalAdvance(text)});
        return lines;
    }
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(style.wholeWords ? QTextOption::WordWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // A linesLeft of 0 means no limit. With 2 left, the second line created finds one line
        // stored and takes everything from its start onwards.
        if (linesLeft > 0 && lines.size() == linesLeft - 1) {
            // The last allowed line takes the rest, cut with an ellipsis.
            const QString rest = text.mid(line.textStart());
            const QString cut = metrics.elidedText(rest.simplified(), Qt::ElideRight, width);
            lines.append({cut, metrics.horizontalAdvance(cut)});
            break;
        }
        const QString part = text.mid(line.textStart(), line.textLength()).trimmed();
        lines.append({part, line.naturalTextWidth()});
    }
    layout.endLayout();
    return lines;
}

// Line feeds always break; wrapping and the line limit apply across paragraphs.
QList<LaidLine> layOut(const QString &text, const QFont &font, double width, const ClassicTextStyle &style)
{
    QList<LaidLine> lines;
    for (const QString &paragraph : text.split(u'\n')) {
        // Lines used by earlier paragraphs count against the limit: with 3 allowed and 2 used, the
        // next paragraph gets 1. A used-up limit has to stop the loop, because a 0 passed on would
        // be read as unlimited.
        const int left = style.maxLines > 0 ? style.maxLines - int(lines.size()) : 0;
        if (style.maxLines > 0 && left <= 0) {
            break;
        }
        lines.append(layOutParagraph(paragraph, font, width, style, left));
    }
    return lines;
}

} // namespace

namespace ClassicText {

double measure(double width, const QString &text, const ClassicTextStyle &style)
{
    if (text.isEmpty()) {
        return 0;
    }
    // A font sized in points reports a pixel size of -1, so the lower bound of 1 keeps the height
    // positive.
    return std::max(1, style.font.pixelSize()) * style.lineHeight * layOut(text, style.font, width, style).size();
}

QStringList lines(double width, const QString &text, const ClassicTextStyle &style)
{
    QStringList out;
    if (!text.isEmpty()) {
        for (const LaidLine &line : layOut(text, style.font, width, style)) {
            out.append(line.text);
        }
    }
    return out;
}

bool fits(double width, double height, const QString &text, const ClassicTextStyle &style)
{
    if (text.isEmpty()) {
        return true;
    }
    const QList<LaidLine> laid = layOut(text, style.font, width, style);
    // Half a pixel of slack: what antialiasing hides.
    for (const LaidLine &line : laid) {
        if (line.width > width + 0.5) {
            return false;
        }
    }
    return std::max(1, style.font.pixelSize()) * style.lineHeight * laid.size() <= height + 0.5;
}

double draw(QPainter &painter, const QRectF &rect, const QString &text, const ClassicTextStyle &style)
{
    if (text.isEmpty()) {
        return 0;
    }
    const QList<LaidLine> lines = layOut(text, style.font, rect.width(), style);
    const double step = std::max(1, style.font.pixelSize()) * style.lineHeight;
    const double height = step * lines.size();
    double y = rect.top();
    // For a text taller than the box the centring offset is negative, so it spills evenly past the
    // top and bottom edges.
    if (style.alignment & Qt::AlignVCenter) {
        y = rect.top() + (rect.height() - height) / 2;
    } else if (style.alignment & Qt::AlignBottom) {
        y = rect.bottom() - height;
    }
    const QFontMetricsF metrics(style.font);
    // drawText() wants the baseline, so the font's own height is centred in the step first. A step
    // of 22 with a font height of 18 and an ascent of 14 puts the baseline 2 + 14 = 16 below the
    // top of the line.
    const double ascentOffset = (step - metrics.height()) / 2 + metrics.ascent();
    painter.save();
    painter.setFont(style.font);
    for (LaidLine line : lines) {
        // A word wider than the box even at the smallest size ends in an ellipsis rather than
        // being cut at both ends by the box.
        if (line.width > rect.width() + 0.5) {
            line.text = metrics.elidedText(line.text, Qt::ElideRight, rect.width());
            line.width = metrics.horizontalAdvance(line.text);
        }
        double x = rect.left();
        if (style.alignment & Qt::AlignHCenter) {
            x = rect.left() + (rect.width() - line.width) / 2;
        } else if (style.alignment & Qt::AlignRight) {
            x = rect.right() - line.width;
        }
        const QPointF baseline(x, y + ascentOffset);
        // The shadow is drawn first so that the text lies over it.
        if (style.shadow) {
            painter.setPen(QColor(255, 255, 255, 170));
            painter.drawText(baseline + QPointF(1, 1), line.text);
        }
        painter.setPen(style.colour);
        painter.drawText(baseline, line.text);
        y += step;
    }
    painter.restore();
    return height;
}

} // namespace ClassicText
