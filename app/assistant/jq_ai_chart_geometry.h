#pragma once

#include "platform/app_export.h"

#include <QColor>
#include <QLineF>
#include <QList>
#include <QLocale>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

// Where every mark of an answer chart goes in a drawing of a given size: computed without
// painting, so that tests can check each rectangle, point and sector.
struct APP_EXPORT JqAiChartGeometry
{
    enum class Kind { nothing, bars, lines, circular };

    // A text centred on `anchor.x()`, its top at `anchor.y()`, cut to `maxWidth`.
    struct Label
    {
        QPointF anchor;
        double maxWidth = 0;
        QString text;
    };
    struct Bar
    {
        int series = 0;
        QRectF rect;
    };
    struct Line
    {
        int series = 0;
        QList<QPointF> points;
    };
    // Angles in radians on screen (y down): start at the top (−π/2) and sweep clockwise.
    struct Slice
    {
        int index = 0;
        double startAngle = 0;
        double sweep = 0;
        double radius = 0;
    };

    Kind kind = Kind::nothing;
    // On axes.
    QRectF plot;
    double lower = 0;
    double upper = 1;
    double slot = 0;
    double barWidth = 0;
    QList<QLineF> axes;
    QList<QLineF> gridLines;
    QList<Label> labels;
    QList<Bar> bars;
    QList<Line> lines;
    // Circular.
    QPointF centre;
    double radius = 0;
    double holeRadius = 0; // a doughnut's white disc; 0 for none
    QList<Slice> slices;

    // The value axis is written as `locale` writes numbers.
    static JqAiChartGeometry of(const QString &type, const QStringList &xLabels, const QList<QList<double>> &values,
                                QSizeF size, const QLocale &locale = QLocale());
    // A value of the axis: grouped, with the locale's decimal mark, and no decimals a round
    // value does not have ("15 020", "7,5").
    static QString axisText(double value, const QLocale &locale);
    // Palette entry k mod 10.
    static QColor colour(int k);
    static QColor axisColour() { return QColor(0xB7, 0xC5, 0xD3); }
    static QColor gridColour() { return QColor(0xE3, 0xE9, 0xEF); }
    static QColor labelColour() { return QColor(0x66, 0x78, 0x8A); }
};
