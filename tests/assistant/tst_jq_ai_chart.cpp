// The answer chart: reading the description, the geometry of every mark, and what a painted
// chart shows at the computed places.
#include "assistant/jq_ai_chart.h"
#include "assistant/jq_ai_chart_data.h"
#include "assistant/jq_ai_chart_drawing.h"
#include "assistant/jq_ai_chart_geometry.h"

#include "platform/data/ordered_json.h"

#include <QAbstractItemModelTester>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTableView>
#include <QTest>

#include <cmath>
#include <numbers>

namespace {
// Exercises the answer chart from its JSON description to the pixels it leaves. A description is
// read into labels, keys and one list of numbers per series; the geometry turns those lists and a
// size into bars, lines or slices; the drawing paints them. Table-driven tests cover number
// reading, axis text, scale bounds and the kind of chart, while others compare exact coordinates.
// The painted tests compute the geometry at the same 600 by 280 size as the image and sample
// pixels at the resulting places, so helpers and tests have to agree on that size.
OrderedJson json(const char *text)
{
    return OrderedJson::parse(text);
}

// Values are grouped by series first, then by row, so the first series decides how many labels
// (L0, L1 and so on) are made. value(0) gives an empty list when there are no series, where at(0)
// would assert.
JqAiChartGeometry geometryOf(const char *type, const QList<QList<double>> &values, QSizeF size = QSizeF(600, 280))
{
    QStringList labels;
    for (qsizetype j = 0; j < values.value(0).size(); ++j) {
        labels.append(QStringLiteral("L%1").arg(j));
    }
    return JqAiChartGeometry::of(QString::fromLatin1(type), labels, values, size);
}

QImage painted(const char *description, QSize size = QSize(600, 280))
{
    const JqAiChartData data = JqAiChartData::read(json(description));
    JqAiChartDrawing drawing(data.type, data.xLabels, data.values);
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so without this fill the checks for white background
    // would compare against garbage.
    image.fill(Qt::white);
    QPainter painter(&image);
    drawing.paint(painter, QSizeF(size));
    // The painter is still alive when the image is returned, so painting is ended first to release
    // the image.
    painter.end();
    return image;
}
} // namespace

class TestJqAiChart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before chartNumber() and then calls that method once per row. Column names
    // and types must match its QFETCH lines. A point before three digits groups thousands ("1.234"
    // is 1234), yet before a single digit it is a decimal point ("1.5" is 1.5); text that fits
    // neither form gives 0 rather than an error.
    void chartNumber_data()
    {
        QTest::addColumn<QString>("cell"); // JSON text of the cell, empty for a missing one
        QTest::addColumn<double>("number");
        QTest::newRow("thousands") << QStringLiteral("\"1.234\"") << 1234.0;
        QTest::newRow("decimal comma") << QStringLiteral("\"12,5\"") << 12.5;
        QTest::newRow("negative with both") << QStringLiteral("\"-1.234.567,89\"") << -1234567.89;
        QTest::newRow("English grouping is no number") << QStringLiteral("\"1,234.56\"") << 0.0;
        QTest::newRow("letters") << QStringLiteral("\"abc\"") << 0.0;
        QTest::newRow("JSON number") << QStringLiteral("7") << 7.0;
        QTest::newRow("JSON decimal") << QStringLiteral("-2.5") << -2.5;
        QTest::newRow("spaces around") << QStringLiteral("\" 3 \"") << 3.0;
        QTest::newRow("plain point decimal") << QStringLiteral("\"1.5\"") << 1.5;
        QTest::newRow("flag") << QStringLiteral("true") << 0.0;
        QTest::newRow("null") << QStringLiteral("null") << 0.0;
        QTest::newRow("missing") << QString() << 0.0;
    }
    void chartNumber()
    {
        QFETCH(QString, cell);
        QFETCH(double, number);
        const OrderedJson value = cell.isEmpty() ? OrderedJson() : OrderedJson::parse(cell.toStdString());
        // The leading :: is needed because the test method of the same name hides the free
        // function. A missing cell is passed as a null pointer, which must give 0 just like a JSON
        // null.
        QCOMPARE(::chartNumber(cell.isEmpty() ? nullptr : &value), number);
    }

    // Entries that are not objects (the 5 among the rows, "skip" among the series) are dropped
    // without shifting the rest. A series with only a name uses it as its field too, and an empty
    // object still counts as a series with empty key and name.
    void readsTheDescription()
    {
        const JqAiChartData data = JqAiChartData::read(json(
            R"({"type":"bar","xField":"mes","data":[{"mes":"Jan","a":"1.000","b":2},5,{"mes":"Fev","b":"x"}],)"
            R"("series":[{"field":"a","name":"Loja"},"skip",{"name":"b"},{}]})"));
        QCOMPARE(data.type, QStringLiteral("bar"));
        QCOMPARE(data.xKey, QStringLiteral("mes"));
        QCOMPARE(data.xLabels, (QStringList{"Jan", "Fev"}));
        QCOMPARE(data.seriesKeys, (QStringList{"a", "b", ""}));
        QCOMPARE(data.seriesNames, (QStringList{"Loja", "b", ""}));
        // One list per series, one number per kept row: "1.000" reads as 1000, the text "x" as 0,
        // and the series without a key yields zeros so that the lists stay equally long.
        QCOMPARE(data.values, (QList<QList<double>>{{1000, 0}, {2, 0}, {0, 0}}));
        // The table keeps the cells as written; missing ones are empty.
        QCOMPARE(data.tableRows, (QList<QStringList>{{"Jan", "1.000", "2", ""}, {"Fev", "", "x", ""}}));
        // Without a type the chart falls back to a line.
        QCOMPARE(JqAiChartData::read(json(R"({"data":[{"a":1}],"series":[{"field":"a"}]})")).type,
                 QStringLiteral("line"));
    }

    void nothingWithoutRowsOrSeries_data()
    {
        QTest::addColumn<QString>("description");
        QTest::newRow("no series") << QStringLiteral(R"({"data":[{"a":1}]})");
        QTest::newRow("empty data") << QStringLiteral(R"({"data":[],"series":[{"field":"a"}]})");
        QTest::newRow("data not a list") << QStringLiteral(R"({"data":{"a":1},"series":[{"field":"a"}]})");
        QTest::newRow("series of no objects") << QStringLiteral(R"({"data":[{"a":1}],"series":["a"]})");
    }
    // Each row lacks usable rows or usable series. The chart then has neither drawing nor table,
    // so both accessors return null and callers must check before using them.
    void nothingWithoutRowsOrSeries()
    {
        QFETCH(QString, description);
        JqAiChart chart(OrderedJson::parse(description.toStdString()));
        QVERIFY(chart.data().isEmpty());
        QVERIFY(!chart.drawing());
        QVERIFY(!chart.table());
        QVERIFY(chart.findChildren<QLabel *>().isEmpty());
        QVERIFY(chart.isHidden());
    }

    // Two rows of one series share the 537 wide plot, giving slots of 268.5. Bars take three
    // quarters of a slot, 201.375, are drawn 1 narrower, and start an eighth of a slot in. With a
    // maximum of 6, one unit is 233 / 6 high.
    void barGeometry()
    {
        const JqAiChartGeometry g = geometryOf("bar", {{3, 6}});
        QCOMPARE(g.kind, JqAiChartGeometry::Kind::bars);
        QCOMPARE(g.plot, QRectF(QPointF(48, 12), QPointF(585, 245)));
        QCOMPARE(g.plot.width(), 537.0);
        QCOMPARE(g.slot, 268.5);
        QCOMPARE(g.barWidth, 201.375);
        QCOMPARE(g.bars.size(), 2);
        const double scale = (245.0 - 12) / 6;
        QCOMPARE(g.bars.at(0).rect, QRectF(48 + 0.125 * 268.5, 245 - 3 * scale, 200.375, 3 * scale));
        QCOMPARE(g.bars.at(1).rect.left(), 48 + 1.125 * 268.5);
        QCOMPARE(g.axes, (QList<QLineF>{QLineF(48, 12, 48, 245), QLineF(48, 245, 585, 245)}));
        QCOMPARE(g.gridLines.size(), 5);
        QCOMPARE(g.gridLines.first(), QLineF(48, 245, 585, 245));
        QCOMPARE(g.gridLines.last(), QLineF(48, 12, 585, 12));
        // Five value labels with the decimals they have, then the row labels centred in their slots.
        QCOMPARE(g.labels.at(0).text, QStringLiteral("0"));
        // Five grid lines over 0 to 6 step by 1.5. The expected text goes through the default
        // QLocale, because the decimal sign depends on the machine running the test.
        QCOMPARE(g.labels.at(1).text, QLocale().toString(1.5, 'f', 1));
        QCOMPARE(g.labels.at(2).text, QStringLiteral("3"));
        QCOMPARE(g.labels.at(0).anchor, QPointF(25, 245 - 7));
        QCOMPARE(g.labels.at(5).anchor, QPointF(48 + 0.5 * 268.5, 251));
        // A row label may be as wide as its slot less 4, here 268.5 - 4, which keeps neighbouring
        // labels apart.
        QCOMPARE(g.labels.at(5).maxWidth, 264.5);
    }

    // The value axis as the reader writes numbers, without decimals a round value lacks.
    void axisValuesInTheReadersForm_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a round amount, English") << 15020.0 << "en-GB" << "15,020";
        QTest::newRow("a round amount, German") << 15020.0 << "de-DE" << "15.020";
        QTest::newRow("a round amount, Irish") << 15020.0 << "ga-IE" << "15,020";
        QTest::newRow("a half, German") << 7.5 << "de-DE" << "7,5";
        QTest::newRow("a quarter, English") << 3755.25 << "en-GB" << "3,755.25";
        QTest::newRow("noise past the cent") << 2.0000000001 << "en-GB" << "2";
        QTest::newRow("negative") << -2.5 << "nl-NL" << "-2,5";
        QTest::newRow("zero from below") << -0.001 << "en-GB" << "0";
    }
    void axisValuesInTheReadersForm()
    {
        QFETCH(double, value);
        QFETCH(QString, locale);
        QFETCH(QString, shown);
        QCOMPARE(JqAiChartGeometry::axisText(value, QLocale(locale)), shown);
    }

    void barsOfSeveralSeries()
    {
        // A negative bar hangs from the zero line; every series gets its own place in the slot.
        const JqAiChartGeometry g = geometryOf("bar", {{2}, {-2}, {1}});
        const double slot = 537.0;
        const double width = 0.75 * slot / 3;
        QCOMPARE(g.barWidth, width);
        // The scale runs from -2 to 2, so zero lies halfway up: 245 - 2 / 4 * 233 = 128.5. The bar
        // for -2 therefore reaches from 128.5 down to the plot's bottom at 245.
        const double zero = 245 - (0 - -2.0) / 4 * 233;
        QCOMPARE(g.bars.at(1).rect, QRectF(48 + 0.125 * slot + width, zero, width - 1, 245 - zero));
        QCOMPARE(g.bars.at(2).rect.left(), 48 + 0.125 * slot + 2 * width);
        // Very many series still get bars 2 wide.
        QList<QList<double>> many(400, QList<double>{1});
        // Three quarters of the 537 slot shared by 400 series would be about 1.007 each, so the
        // lower limit of 2 applies and the bars no longer fit their slot.
        QCOMPARE(geometryOf("bar", many).barWidth, 2.0);
    }

    // The lower bound is the smallest value but at most 0, the upper bound the largest but at
    // least 1. The range thus spans at least 1, and scaling all-zero data does not divide by zero.
    void scaleBounds_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        QTest::newRow("all negative") << QList<double>{-5, -2} << -5.0 << 1.0;
        QTest::newRow("between 0 and 1") << QList<double>{0.2, 0.7} << 0.0 << 1.0;
        QTest::newRow("positive") << QList<double>{3, 10} << 0.0 << 10.0;
        QTest::newRow("both signs") << QList<double>{-2, 4} << -2.0 << 4.0;
        QTest::newRow("all zero") << QList<double>{0, 0} << 0.0 << 1.0;
    }
    void scaleBounds()
    {
        QFETCH(QList<double>, values);
        QFETCH(double, lower);
        QFETCH(double, upper);
        const JqAiChartGeometry g = geometryOf("line", {values});
        QCOMPARE(g.lower, lower);
        QCOMPARE(g.upper, upper);
        // A value's share of the range is measured upwards from the plot's bottom at 245. For -5
        // in -5 to 1 the share is 0, so the point lies on the bottom; for 3 in 0 to 10 it is 0.3 *
        // 233 above it.
        QCOMPARE(g.lines.at(0).points.at(0).y(), 245 - (values.at(0) - lower) / (upper - lower) * 233);
    }

    // Type names match regardless of case, and "area" is laid out as lines. Of the circular types
    // listed, only the doughnut has a hole, 0.53 of the radius 112.
    void kindByType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<JqAiChartGeometry::Kind>("kind");
        QTest::addColumn<double>("hole");
        QTest::newRow("BAR") << QStringLiteral("BAR") << JqAiChartGeometry::Kind::bars << 0.0;
        QTest::newRow("area") << QStringLiteral("area") << JqAiChartGeometry::Kind::lines << 0.0;
        QTest::newRow("line") << QStringLiteral("line") << JqAiChartGeometry::Kind::lines << 0.0;
        QTest::newRow("PolarArea") << QStringLiteral("PolarArea") << JqAiChartGeometry::Kind::circular << 0.0;
        QTest::newRow("pie") << QStringLiteral("Pie") << JqAiChartGeometry::Kind::circular << 0.0;
        QTest::newRow("doughnut") << QStringLiteral("doughnut") << JqAiChartGeometry::Kind::circular << 0.53 * 112;
    }
    void kindByType()
    {
        QFETCH(QString, type);
        QFETCH(JqAiChartGeometry::Kind, kind);
        QFETCH(double, hole);
        const JqAiChartGeometry g =
            JqAiChartGeometry::of(type, {QStringLiteral("a"), QStringLiteral("b")}, {{1, 2}}, QSizeF(600, 280));
        QCOMPARE(g.kind, kind);
        QCOMPARE(g.holeRadius, hole);
        // Just the collection belonging to the kind is filled; the other two stay empty.
        QCOMPARE(g.bars.isEmpty(), kind != JqAiChartGeometry::Kind::bars);
        QCOMPARE(g.lines.isEmpty(), kind != JqAiChartGeometry::Kind::lines);
        QCOMPARE(g.slices.isEmpty(), kind != JqAiChartGeometry::Kind::circular);
    }

    // Only the first series forms the slices: the three equal values of the second would otherwise
    // give equal thirds. Negative values count as 0, so the total is 4 and the 1 gets a quarter
    // turn. Angles are in radians, starting at the top (-pi / 2) and growing clockwise because y
    // points down.
    void circularGeometry()
    {
        const JqAiChartGeometry pie = geometryOf("pie", {{1, 3, -4}, {100, 100, 100}});
        QCOMPARE(pie.centre, QPointF(300, 132));
        QCOMPARE(pie.radius, 112.0);
        QCOMPARE(pie.slices.size(), 3);
        QCOMPARE(pie.slices.at(0).startAngle, -std::numbers::pi / 2);
        QCOMPARE(pie.slices.at(0).sweep, std::numbers::pi / 2);
        QCOMPARE(pie.slices.at(1).startAngle, 0.0);
        QCOMPARE(pie.slices.at(2).sweep, 0.0);
        QCOMPARE(pie.slices.at(1).radius, 112.0);
        // The first label sits at its slice's middle angle, 15 beyond the radius.
        const double middle = -std::numbers::pi / 4;
        QCOMPARE(pie.labels.at(0).anchor, QPointF(300 + std::cos(middle) * 127, 132 + std::sin(middle) * 127));
        QCOMPARE(pie.labels.at(0).maxWidth, 70.0);

        const JqAiChartGeometry polar = geometryOf("polararea", {{1, 4}});
        // Polar slices scale by area, not radius: 1 against a maximum of 4 gives 112 * sqrt(1 / 4)
        // = 56, where a linear scale would give 28.
        QCOMPARE(polar.slices.at(0).radius, 56.0);
        QCOMPARE(polar.slices.at(1).radius, 112.0);
        // This chart is taller than the default but narrower, and its radius shrinks from 112 to
        // 80, so the width limits the circle as well as the height.
        QCOMPARE(geometryOf("pie", {{1}}, QSizeF(240, 400)).radius, 80.0);
    }

    // With the values 0 and -1 nothing is left to share out, so there are no slices, yet the
    // drawing object, legend and table still exist, unlike for an empty description. The legend
    // must then name the series, not the rows.
    void allZeroPieShowsLegendAndTableOnly()
    {
        const char *description = R"({"type":"pie","x_field":"x","data":[{"x":"a","v":0},{"x":"b","v":-1}],)"
                                  R"("series":[{"field":"v","name":"Vendas"},{"field":"w","name":"Outras"}]})";
        JqAiChart chart(json(description));
        QVERIFY(chart.drawing());
        QVERIFY(chart.drawing()->geometryFor(QSizeF(600, 280)).slices.isEmpty());
        const QString legend = chart.findChild<QLabel *>(QStringLiteral("aiChartLegend"))->text();
        QVERIFY(legend.contains(QStringLiteral("Vendas")) && legend.contains(QStringLiteral("Outras")));
        // The brackets match "a" only as the whole text between two tags, since the bare letter
        // also occurs in "Vendas".
        QVERIFY(!legend.contains(QStringLiteral(">a<")));
        QVERIFY(chart.table()->isHidden());
        // The tester checks the model's consistency on construction and reports any violation as a
        // failure of this test.
        QAbstractItemModelTester tester(chart.table()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(chart.table()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("x"));
        // Column 0 holds the row label, so series columns start at 1. The table shows -1 as
        // written although the pie treats it as 0, and the absent field "w" gives an empty cell.
        QCOMPARE(chart.table()->model()->index(1, 1).data().toString(), QStringLiteral("-1"));
        QCOMPARE(chart.table()->model()->index(1, 2).data().toString(), QString());
        const QImage image = painted(description);
        QCOMPARE(image.pixelColor(300, 132), QColor(Qt::white));
    }

    void eleventhSeriesTakesTheFirstColour()
    {
        // The palette has ten colours and wraps, so index 10 lands on index 0 again.
        QCOMPARE(JqAiChartGeometry::colour(10), JqAiChartGeometry::colour(0));
        QCOMPARE(JqAiChartGeometry::colour(3), QColor::fromRgba(0xFFD62728));
        QList<QList<double>> eleven(11, QList<double>{1});
        QCOMPARE(geometryOf("line", eleven).lines.at(10).series % 10, 0);
    }

    void paintedBarsShowThePaletteAtTheirPlaces()
    {
        const char *description = R"({"type":"bar","x_field":"m","data":[{"m":"Jan","a":4,"b":2},{"m":"Fev","a":1,"b":3}],)"
                                  R"("series":[{"field":"a"},{"field":"b"}]})";
        const QImage image = painted(description);
        const JqAiChartData data = JqAiChartData::read(json(description));
        const JqAiChartGeometry g = JqAiChartGeometry::of(data.type, data.xLabels, data.values, QSizeF(600, 280));
        QCOMPARE(g.bars.size(), 4);
        for (const JqAiChartGeometry::Bar &bar : g.bars) {
            // The bar for 4 has its centre at value 2, which is also a grid line's height, so this
            // relies on bars being painted opaquely over the grid.
            QCOMPARE(image.pixelColor(bar.rect.center().toPoint()), JqAiChartGeometry::colour(bar.series));
        }
        // Between the two bars of a row, above the shorter one: background.
        QCOMPARE(image.pixelColor(int(g.bars.at(0).rect.right()) + 30, 20), QColor(Qt::white));
    }

    void paintedPieShowsThePaletteInItsSlices()
    {
        const char *description = R"({"type":"doughnut","data":[{"x":"a","v":1},{"x":"b","v":3}],)"
                                  R"("series":[{"field":"v"}]})";
        const QImage image = painted(description);
        const JqAiChartGeometry g = JqAiChartGeometry::of(QStringLiteral("doughnut"), {"a", "b"}, {{1, 3}}, QSizeF(600, 280));
        for (const JqAiChartGeometry::Slice &slice : g.slices) {
            const double middle = slice.startAngle + slice.sweep / 2;
            // At 0.8 of the radius, about 89.6, the sample lies inside the ring, between the
            // hole's edge at 59.36 and the rim at 112. Slices are coloured by their own index, as
            // they all come from one series.
            const QPointF inside = g.centre + QPointF(std::cos(middle), std::sin(middle)) * (0.8 * g.radius);
            QCOMPARE(image.pixelColor(inside.toPoint()), JqAiChartGeometry::colour(slice.index));
        }
        QCOMPARE(image.pixelColor(g.centre.toPoint()), QColor(Qt::white)); // the hole
    }
};

// Supplies main() with the application object that the widgets under test need. The moc file has
// to be included after it because the Q_OBJECT class is defined in this source file rather than in
// a header.
QTEST_MAIN(TestJqAiChart)
#include "tst_jq_ai_chart.moc"
