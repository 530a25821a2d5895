/*
 * Turns chart data and a size into positions in pixels, without painting. of() chooses the kind
 * from the type and hands the result to one of two helpers, which fill the lists that kind uses.
 * The one for axes shows every series and sets the kind back to nothing when the area or the value
 * span cannot be used. The circular one takes the first series only and, with nothing to share
 * out, keeps its kind but adds no slices.
 */
#include "assistant/jq_ai_chart_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// Needs `out.kind` already set to bars or lines, and at least one label and one series, because it
// divides by both counts; of() sees to this.
void jqAiChartCartesian(JqAiChartGeometry &out, const QStringList &xLabels, const QList<QList<double>> &values,
                        QSizeF size, const QLocale &locale)
{
    const double width = size.width();
    const double bottom = size.height() - 35;
    // The margins hold the axis texts: 48 on the left for values, 35 below for x labels. A size of
    // 600 × 280 leaves x from 48 to 585 and y from 12 to 245.
    out.plot = QRectF(QPointF(48, 12), QPointF(width - 15, bottom));
    if (out.plot.width() <= 0 || out.plot.height() <= 0) {
        out.kind = JqAiChartGeometry::Kind::nothing;
        return;
    }
    // Starting from 0 and 1 keeps zero on the axis and the span at least 1, so yOf() never divides
    // by zero. Values 20 and 50 give 0 to 50; −5 and −2 give −5 to 1.
    double lower = 0;
    double upper = 1;
    for (const QList<double> &series : values) {
        for (double v : series) {
            lower = std::min(lower, v);
            upper = std::max(upper, v);
        }
    }
    if (!std::isfinite(upper - lower)) {
        // A span no double holds cannot be scaled.
        out.kind = JqAiChartGeometry::Kind::nothing;
        return;
    }
    out.lower = lower;
    out.upper = upper;
    // Screen y grows downwards, so `lower` lands on `bottom` and `upper` on 12. With bottom 245
    // and a range of 0 to 50, the value 20 gives 245 − 0.4 × 233 = 151.8.
    const auto yOf = [&](double v) { return bottom - (v - lower) / (upper - lower) * (bottom - 12); };
    out.axes = {QLineF(48, 12, 48, bottom), QLineF(48, bottom, width - 15, bottom)};
    // Five lines at quarters of the span: 0, 12.5, 25, 37.5 and 50 for a range of 0 to 50. The
    // label starts 7 above its line so that the small text sits about level with it.
    for (int i = 0; i <= 4; ++i) {
        const double v = lower + i * (upper - lower) / 4;
        const double y = yOf(v);
        out.gridLines.append(QLineF(48, y, width - 15, y));
        out.labels.append({QPointF(25, y - 7), 42, JqAiChartGeometry::axisText(v, locale)});
    }
    const qsizetype rows = xLabels.size();
    out.slot = out.plot.width() / double(rows);
    for (qsizetype j = 0; j < rows; ++j) {
        out.labels.append({QPointF(48 + (double(j) + 0.5) * out.slot, bottom + 6), out.slot - 4, xLabels.at(j)});
    }
    const int seriesCount = int(values.size());
    // A row's bars share three quarters of its slot, with an eighth free on each side: slot 100
    // and two series give bars 37.5 wide, starting at 12.5 and 50. The minimum of 2 leaves
    // something to draw after the 1 taken off as a gap.
    out.barWidth = std::max(2.0, 0.75 * out.slot / seriesCount);
    for (int i = 0; i < seriesCount; ++i) {
        // A series shorter than the labels gets marks only for the values it has; values beyond
        // the last label are left out.
        const qsizetype count = std::min(values.at(i).size(), rows);
        JqAiChartGeometry::Line line{i, {}};
        for (qsizetype j = 0; j < count; ++j) {
            const double y = yOf(values.at(i).at(j));
            if (out.kind == JqAiChartGeometry::Kind::bars) {
                const double x = 48 + (double(j) + 0.125) * out.slot + i * out.barWidth;
                // Bars grow from the zero line, not from the bottom. A negative value has its y
                // below that line, so the smaller y is taken as the top and the height stays
                // positive.
                const double zero = yOf(0);
                out.bars.append({i, QRectF(x, std::min(y, zero), out.barWidth - 1, std::abs(zero - y))});
            } else {
                line.points.append(QPointF(48 + (double(j) + 0.5) * out.slot, y));
            }
        }
        if (out.kind == JqAiChartGeometry::Kind::lines) {
            out.lines.append(line);
        }
    }
}

void jqAiChartCircular(JqAiChartGeometry &out, const QString &type, const QStringList &xLabels,
                       const QList<double> &first, QSizeF size)
{
    QList<double> values;
    double total = 0;
    double largest = 0;
    for (qsizetype i = 0; i < std::min(first.size(), xLabels.size()); ++i) {
        // A negative value counts as 0 but keeps its place, so that index i still matches label i
        // and colour i.
        const double v = std::max(0.0, first.at(i));
        values.append(v);
        total += v;
        largest = std::max(largest, v);
    }
    // Moved up by 8, with a radius that leaves room for the labels around it: 600 × 280 gives
    // centre (300, 132) and radius min(200, 112) = 112.
    out.centre = QPointF(size.width() / 2, size.height() / 2 - 8);
    out.radius = std::min(size.width() / 3, size.height() / 2 - 28);
    // Also guards the divisions below: a total above 0 means that `largest` is above 0 too.
    if (total <= 0 || out.radius <= 0) {
        return;
    }
    const bool polar = type == u"polararea";
    double angle = -std::numbers::pi / 2;
    for (int i = 0; i < int(values.size()); ++i) {
        const double sweep = values.at(i) / total * 2 * std::numbers::pi;
        // In a polar chart the square of the radius follows the value: 25 beside a largest of 100
        // gets half the radius.
        const double radius = polar ? out.radius * std::sqrt(values.at(i) / largest) : out.radius;
        out.slices.append({i, angle, sweep, radius});
        const double middle = angle + sweep / 2;
        // Measured from the full radius, not the slice's own, so that polar labels lie on one
        // circle too.
        out.labels.append({out.centre + QPointF(std::cos(middle), std::sin(middle)) * (out.radius + 15), 70,
                           xLabels.at(i)});
        angle += sweep;
    }
    if (type == u"doughnut") {
        out.holeRadius = 0.53 * out.radius;
    }
}
} // namespace

QColor JqAiChartGeometry::colour(int k)
{
    static const QRgb palette[] = {0xFF1F77B4, 0xFFFF7F0E, 0xFF2CA02C, 0xFFD62728, 0xFF9467BD,
                                   0xFF8C564B, 0xFFE377C2, 0xFF7F7F7F, 0xFFBCBD22, 0xFF17BECF};
    // In C++ the remainder of a negative number is negative; adding 10 and reducing again keeps
    // the index in 0 to 9. So −1 gives 9 and 12 gives 2.
    return QColor::fromRgba(palette[((k % 10) + 10) % 10]);
}

QString JqAiChartGeometry::axisText(double value, const QLocale &locale)
{
    // Two decimals at most, and only those the value has.
    const double hundredths = std::round(value * 100);
    int decimals = 0;
    // Worked in whole hundredths: 7.5 is 750, not a multiple of 100 but one of 10, so one decimal;
    // 7.25 is 725, so two; 15020 has none.
    if (std::fmod(hundredths, 100) != 0) {
        decimals = std::fmod(hundredths, 10) != 0 ? 2 : 1;
    }
    const double shown = hundredths / 100;
    // The comparison also catches negative zero: −0.001 rounds to −0, which would otherwise be
    // written with a minus sign.
    return locale.toString(shown == 0 ? 0.0 : shown, 'f', decimals);
}

JqAiChartGeometry JqAiChartGeometry::of(const QString &type, const QStringList &xLabels,
                                        const QList<QList<double>> &values, QSizeF size, const QLocale &locale)
{
    JqAiChartGeometry out;
    if (xLabels.isEmpty() || values.isEmpty()) {
        return out;
    }
    const QString lower = type.toLower();
    if (lower == u"pie" || lower == u"doughnut" || lower == u"polararea") {
        out.kind = Kind::circular;
        jqAiChartCircular(out, lower, xLabels, values.first(), size);
        return out;
    }
    // A type that is not recognised, or is empty, is drawn as lines.
    out.kind = lower == u"bar" ? Kind::bars : Kind::lines;
    jqAiChartCartesian(out, xLabels, values, size, locale);
    return out;
}
