/*
 * Draws a styled text with an optional filled and framed box behind it. The static functions take
 * a widget, a text and a style, so other widgets can draw or measure the same way without being a
 * label. Drawing and both measuring functions get their area, font and size from one layout
 * function, which keeps the reported lines and size equal to what is painted. The layout is worked
 * out anew on each call, so it follows the canvas scale.
 */
#include "pos/controls/classic/classic_label.h"

#include "pos/controls/classic/classic_canvas.h"
#include "pos/controls/classic/classic_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

#include <algorithm>

namespace {
constexpr double padding = 3.0;
constexpr double minimumShrunkSize = 6.0;
}

ClassicLabel::ClassicLabel(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ClassicLabel::setText(const QString &text)
{
    if (text != m_text) {
        m_text = text;
        setAccessibleName(text);
        update();
    }
}

void ClassicLabel::setStyle(const ClassicLabelStyle &style)
{
    m_style = style;
    update();
}

namespace {
// The text area is in widget pixels, while size stays in design pixels, before scaling.
struct ClassicLabelLayout
{
    QRectF area;
    ClassicTextStyle text;
    double size = 0;
};

// Where and how a label's text goes: inside its box's padding, made smaller while a one-line
// text is wider than its box.
ClassicLabelLayout classicLabelLayout(const QWidget *widget, const QString &text, const ClassicLabelStyle &style)
{
    const double scale = ClassicCanvas::scaleFor(widget);
    const bool boxed = style.background || style.frame;
    // Padding is applied at the left and right alone, and just when there is a box to keep clear
    // of; plain text uses the full width.
    const double inset = boxed ? padding * scale : 0.0;
    ClassicLabelLayout out;
    out.area = QRectF(widget->rect()).adjusted(inset, 0, -inset, 0);
    out.size = style.size;
    out.text.font = ClassicCanvas::font(widget, style.size, style.bold);
    out.text.colour = style.colour;
    out.text.lineHeight = style.lineHeight;
    out.text.alignment = style.alignment;
    out.text.wrap = style.wrap;
    out.text.maxLines = style.maxLines;
    if (style.shrinkToFit) {
        // The font is rounded to whole pixels, so a half step may change nothing: at scale 1, 11.5
        // still gives 12 pixels and 11 gives 11. At size 6 the loop stops even if the text is
        // still too wide.
        while (out.size > minimumShrunkSize
               && QFontMetricsF(out.text.font).horizontalAdvance(text) > out.area.width()) {
            out.size -= 0.5;
            out.text.font = ClassicCanvas::font(widget, out.size, style.bold);
        }
        // The width was measured as a single line, so wrapping is switched off whatever the style
        // says.
        out.text.wrap = false;
    }
    return out;
}
} // namespace

double ClassicLabel::drawnSize(const QWidget *widget, const QString &text, const ClassicLabelStyle &style)
{
    return classicLabelLayout(widget, text, style).size;
}

QStringList ClassicLabel::drawnLines(const QWidget *widget, const QString &text, const ClassicLabelStyle &style)
{
    const ClassicLabelLayout layout = classicLabelLayout(widget, text, style);
    return ClassicText::lines(layout.area.width(), text, layout.text);
}

void ClassicLabel::paint(QWidget *widget, const QString &text, const ClassicLabelStyle &style)
{
    // The painter opens on the widget itself, so this must be called from that widget's
    // paintEvent().
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    const double scale = ClassicCanvas::scaleFor(widget);
    // The half-pixel inset puts a one-pixel outline on pixel centres and keeps it inside the
    // widget.
    const QRectF box = QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (style.background) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(*style.background);
        painter.drawRoundedRect(box, 3 * scale, 3 * scale);
    }
    if (style.frame) {
        painter.setPen(QPen(QColor(0x2f, 0x3b, 0x48), std::max(1.0, 1.5 * scale)));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, 3 * scale, 3 * scale);
    }
    // An empty text still gets its background and frame, which are drawn above.
    if (text.isEmpty()) {
        return;
    }
    const ClassicLabelLayout layout = classicLabelLayout(widget, text, style);
    ClassicText::draw(painter, layout.area, text, layout.text);
}

void ClassicLabel::paintEvent(QPaintEvent *)
{
    paint(this, m_text, m_style);
}

ClassicLabel *ClassicLabel::placed(ClassicCanvas *canvas, const QString &name, QRectF rect,
                                   const ClassicLabelStyle &style)
{
    auto *label = new ClassicLabel;
    label->setObjectName(name);
    label->setStyle(style);
    // place() makes the canvas the label's parent and so its owner. No font size is passed,
    // because the label builds its font from its style when it paints.
    canvas->place(label, rect);
    return label;
}
