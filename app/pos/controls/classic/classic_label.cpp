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

void ClassicLabel::paint(QWidget *widget, const QString &text, const ClassicLabelStyle &style)
{
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    const double scale = ClassicCanvas::scaleFor(widget);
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
    if (text.isEmpty()) {
        return;
    }
    const bool boxed = style.background || style.frame;
    const double inset = boxed ? padding * scale : 0.0;
    const QRectF area = QRectF(widget->rect()).adjusted(inset, 0, -inset, 0);
    ClassicTextStyle textStyle;
    textStyle.font = ClassicCanvas::font(widget, style.size, style.bold);
    textStyle.colour = style.colour;
    textStyle.lineHeight = style.lineHeight;
    textStyle.alignment = style.alignment;
    textStyle.wrap = style.wrap;
    textStyle.maxLines = style.maxLines;
    if (style.shrinkToFit) {
        double size = style.size;
        while (size > minimumShrunkSize
               && QFontMetricsF(textStyle.font).horizontalAdvance(text) > area.width()) {
            size -= 0.5;
            textStyle.font = ClassicCanvas::font(widget, size, style.bold);
        }
        textStyle.wrap = false;
    }
    ClassicText::draw(painter, area, text, textStyle);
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
    canvas->place(label, rect);
    return label;
}
