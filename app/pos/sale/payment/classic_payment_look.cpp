/*
 * Small factories for the payment page's widgets. Each one creates a child of the canvas, styles
 * it and passes it through place(), the single point where a pixel rectangle reaches the canvas.
 * The canvas is the Qt parent and so deletes the widgets; the returned pointers are for further
 * set-up only.
 */
#include "pos/sale/payment/classic_payment_look.h"

#include "pos/controls/classic/classic_button.h"
#include "pos/controls/classic/classic_canvas.h"
#include "pos/controls/classic/classic_label.h"

#include <QColor>
#include <QLineEdit>
#include <QWidget>

#include <utility>

namespace ClassicPaymentLook {

void place(ClassicCanvas *canvas, QWidget *child, const QRect &rect, std::optional<double> fontSize, bool bold)
{
    canvas->place(child, QRectF(rect), fontSize, bold);
}

ClassicLabel *label(ClassicCanvas *canvas, const QString &text, const QRect &rect, double size, bool bold,
                    Qt::Alignment alignment)
{
    auto *out = new ClassicLabel(canvas);
    ClassicLabelStyle style;
    style.size = size;
    style.bold = bold;
    style.alignment = alignment;
    style.colour = QColor::fromRgba(textColour);
    out->setStyle(style);
    out->setText(text);
    // No font size is passed here, because size and weight already went in through the label's
    // style.
    place(canvas, out, rect);
    return out;
}

QWidget *rule(ClassicCanvas *canvas, const QRect &rect)
{
    auto *out = new QWidget(canvas);
    out->setAttribute(Qt::WA_StyledBackground);
    // Clicks pass through the line to whatever lies beneath it.
    out->setAttribute(Qt::WA_TransparentForMouseEvents);
    out->setStyleSheet(QStringLiteral("background: #9aa7b0;"));
    place(canvas, out, rect);
    return out;
}

QLineEdit *field(ClassicCanvas *canvas, const QString &objectName, const QRect &rect, double size)
{
    auto *out = new QLineEdit(canvas);
    out->setObjectName(objectName);
    out->setFrame(false);
    // name() writes the colour as #rrggbb without alpha, so textColour enters the style sheet as
    // #3c5566.
    out->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: none; border-radius: 5px;"
                                      " padding: 2px 6px; color: %1; }")
                           .arg(QColor::fromRgba(textColour).name()));
    place(canvas, out, rect, size);
    return out;
}

ClassicButton *button(ClassicCanvas *canvas, const QString &objectName, const QString &label, const QString &sprite,
                      const QRect &rect, double fontSize, std::function<void()> action)
{
    auto *out = new ClassicButton(canvas);
    out->setObjectName(objectName);
    out->setLabel(label);
    out->setSprite(sprite);
    out->setFontSize(fontSize);
    out->setAction(std::move(action));
    place(canvas, out, rect);
    return out;
}

void syncText(QLineEdit *field, const QString &text)
{
    // setText() moves the cursor to the end and drops the selection and undo history, so a refresh
    // caused by typing must not reach it with the same text.
    if (field->text() != text) {
        field->setText(text);
    }
}

} // namespace ClassicPaymentLook
