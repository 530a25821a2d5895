#pragma once

#include "platform/app_export.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class ClassicCanvas;

// How a text of the classic screens looks, in design units (scaled by the canvas).
struct APP_EXPORT ClassicLabelStyle
{
    double size = 13.0;
    bool bold = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QColor colour = QColor(0x2f, 0x3b, 0x48);
    std::optional<QColor> background;
    bool frame = false;         // a thin dark frame around the box
    bool shrinkToFit = false;   // one line, made smaller until it fits
    bool wrap = false;
    int maxLines = 0;           // with wrap: the last line kept is cut with an ellipsis
    double lineHeight = 1.15;
};

// A text drawn in the classic look: fixed pixel sizes, optional box behind it.
class APP_EXPORT ClassicLabel : public QWidget
{
    Q_OBJECT
public:
    explicit ClassicLabel(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    void setStyle(const ClassicLabelStyle &style);
    const ClassicLabelStyle &style() const { return m_style; }

    // A new label named `name`, styled, placed on `canvas` at the design rectangle `rect`.
    static ClassicLabel *placed(ClassicCanvas *canvas, const QString &name, QRectF rect, const ClassicLabelStyle &style);

    // Paints a text box the way the classic labels and boxes do.
    static void paint(QWidget *widget, const QString &text, const ClassicLabelStyle &style);
    // The design size `text` is drawn at in `widget`: the style's, or less when it shrinks to fit.
    static double drawnSize(const QWidget *widget, const QString &text, const ClassicLabelStyle &style);
    // The lines `text` is drawn on in `widget`.
    static QStringList drawnLines(const QWidget *widget, const QString &text, const ClassicLabelStyle &style);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    ClassicLabelStyle m_style;
};
