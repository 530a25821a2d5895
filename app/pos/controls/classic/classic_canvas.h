#pragma once

#include "platform/app_export.h"

#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>

// A fixed 970 x 600 design surface. Children are placed at design rectangles; the canvas
// scales them uniformly to the largest size that fits, centred, with dark-grey margins.
// Fonts are pixel sizes scaled the same way, so the platform text size never moves anything.
class APP_EXPORT ClassicCanvas : public QWidget
{
    Q_OBJECT
public:
    static constexpr int designWidth = 970;
    static constexpr int designHeight = 600;

    explicit ClassicCanvas(QWidget *parent = nullptr);

    // Background image stretched over the whole design surface (a resource path).
    void setBackground(const QString &resource);
    // Puts `child` (made a child of the canvas) at `rect`; with a font size, the child gets
    // "Arial" at that size times the scale.
    void place(QWidget *child, QRectF rect, std::optional<double> fontSize = std::nullopt,
               bool bold = false);
    QRectF designRect(const QWidget *child) const;

    double scale() const { return m_scale; }
    QRect canvasRect() const;
    QRect mapRect(const QRectF &design) const;

    // The scale of the nearest canvas above `widget` (1 when there is none).
    static double scaleFor(const QWidget *widget);
    // "Arial" at `size` design pixels for a widget on a canvas.
    static QFont font(const QWidget *widget, double size, bool bold = false);

Q_SIGNALS:
    void scaleChanged(double scale);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Placement
    {
        QPointer<QWidget> widget;
        QRectF rect;
        std::optional<double> fontSize;
        bool bold = false;
    };
    void relayout();
    void apply(const Placement &placement) const;

    QPixmap m_background;
    // The background at the size last drawn: scaled once, not on every paint.
    QPixmap m_scaledBackground;
    QHash<const QWidget *, Placement> m_placements;
    double m_scale = 1.0;
};
