/*
 * Checks how the office screens turn the raw text of a reply into what is shown: numbers, table
 * cells, the home dashboard's cards and charts, column widths, lookup lists and the order of rows
 * under header clicks. The first groups call formatting and layout functions directly, often with
 * inputs from a _data slot. The later ones put a ModuleRowSortModel over a ModuleRowModel, feed
 * replies into the source and read the rows back from the sorted side. Every test builds its own
 * objects, so they can run alone or in another order. Expected texts write '_' for the thousands
 * separator, and grouped() swaps it before comparing.
 */
#include "controls/fit_width.h"
#include "controls/indicator_card.h"
#include "controls/lookup_value.h"
#include "core/numbers/office_number.h"
#include "office/home/home_chart_panel.h"
#include "office/home/home_dashboard.h"
#include "office/home/home_dashboard_layout.h"
#include "office/shell/module_column_widths.h"
#include "office/shell/module_row_model.h"
#include "office/shell/module_row_sort_model.h"

#include "listed_office_module.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {
// Thousands are separated by U+00A0, which looks like a plain space in a failure message but does
// not compare equal to one.
const QString nbsp = QString(QChar(0x00A0));

// Takes its text by value, so the replacement works on a copy and the fetched test data stays as
// written.
QString grouped(QString text)
{
    return text.replace(QLatin1Char('_'), nbsp);
}

// Finds a column by its visible label, the first match winning. A label that no column bears gives
// a default TableColumn instead of an error, so a caller has to check what it got, as tableValues
// does with the keys.
TableColumn columnLabelled(int module, const QString &label)
{
    for (const TableColumn &column : ListedOfficeModule(module)->columns()) {
        if (column.label == label) {
            return column;
        }
    }
    return {};
}
} // namespace

// Qt Test finds the private slots through the meta-object. A slot named after a test with _data
// added fills that test's table first, and the test then runs once for each row of it.
class TestOfficeTables : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The names and types given to addColumn must match the QFETCH lines of the test, and the
    // values of a row must follow the order of the columns.
    void numbersRoundHalfAwayFromZero_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("shown"); // '_' stands for the no-break space
        QTest::newRow("thousands with two decimals") << "1234567.891" << 2 << "1_234_567,89";
        QTest::newRow("half up") << "2.345" << 2 << "2,35";
        QTest::newRow("half away from zero, negative") << "-0.005" << 2 << "-0,01";
        // Rounding comes before the sign is chosen: -0.001 becomes 0,00, while -0.005 above still
        // has a cent left and keeps its minus.
        QTest::newRow("negative rounding to zero loses the sign") << "-0.001" << 2 << "0,00";
        QTest::newRow("whole number rounds up") << "1234.56" << 0 << "1_235";
        // Rounding the last 9 up carries through every digit and makes a fourth whole digit, so
        // the separator has to be placed after rounding: 999.995 gives 1 000,00.
        QTest::newRow("carry through nines") << "999.995" << 2 << "1_000,00";
        QTest::newRow("negative amount") << "-15.5" << 2 << "-15,50";
        QTest::newRow("leading point") << ".5" << 0 << "1";
        QTest::newRow("under a thousand") << "999" << 0 << "999";
    }

    void numbersRoundHalfAwayFromZero()
    {
        QFETCH(QString, text);
        QFETCH(int, decimals);
        QFETCH(QString, shown);
        const auto value = OfficeNumber::parsePoint(text);
        // QVERIFY leaves the test when the text was not parsed, so the dereference below is not
        // reached without a value.
        QVERIFY(value);
        QCOMPARE(OfficeNumber::format(*value, decimals), grouped(shown));
    }

    // parsePoint accepts a point as the decimal mark and nothing else. A comma is refused here
    // even though table cells accept one, as the rows of tableValues_data show.
    void textsThatAreNotNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("word") << "abc";
        QTest::newRow("decimal comma") << "1234,5";
        QTest::newRow("two points") << "1.2.3";
        QTest::newRow("sign alone") << "-";
        QTest::newRow("empty") << "";
    }

    void textsThatAreNotNumbers()
    {
        QFETCH(QString, text);
        QVERIFY(!OfficeNumber::parsePoint(text));
    }

    // Each row names a module number, a column label, one of the keys that column reads and the
    // raw value stored under that key. Label and key are separate things: the column labelled
    // "Ativo" in module 5 reads "Activo", and the one labelled "Activo" in module 6 reads either
    // spelling.
    void tableValues_data()
    {
        QTest::addColumn<int>("module");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("catalogue active empty") << 5 << "Ativo" << "Activo" << "" << "Não";
        QTest::newRow("catalogue active SIM") << 5 << "Ativo" << "Activo" << "SIM" << "Sim";
        QTest::newRow("category active true") << 6 << "Activo" << "Ativo" << "true" << "Sim";
        QTest::newRow("category active 0") << 6 << "Activo" << "Activo" << "0" << "Não";
        // In module 7 a zero debit or credit is left blank, however many decimals it was sent
        // with. The subtotal is the exception: "0.0000" there is shown as 0,00.
        QTest::newRow("account zero debit is empty") << 7 << "Débito" << "Valor_Debito" << "0.00" << "";
        QTest::newRow("account plain zero is empty") << 7 << "Crédito" << "Credito" << "0" << "";
        QTest::newRow("account amount") << 7 << "Subtotal" << "Subtotal" << "1234.5" << "1_234,50";
        QTest::newRow("account settled to nothing") << 7 << "Subtotal" << "Subtotal" << "0.0000" << "0,00";
        // A text that is not a number passes through an amount column unchanged, so nothing the
        // reply sent is hidden behind a zero.
        QTest::newRow("account text stays") << 7 << "Débito" << "Debito" << "n/d" << "n/d";
        QTest::newRow("search amount with comma") << 9 << "Valor Doc." << "Valor_Total" << "1234,5" << "1_234,50";
        QTest::newRow("search amount with point") << 9 << "Valor Dívida" << "Valor_Divida" << "1234.5" << "1_234,50";
        QTest::newRow("search amount text stays") << 9 << "Valor Doc." << "Valor" << "abc" << "abc";
        QTest::newRow("document total formatted") << 2 << "Total" << "Valor_Total" << "1234.5" << "1_234,50";
        QTest::newRow("document tax with comma") << 2 << "Imposto" << "Valor_Impostos" << "23,4" << "23,40";
        QTest::newRow("document amount text stays") << 2 << "Débito" << "Debito" << "n/d" << "n/d";
        QTest::newRow("document empty amount stays empty") << 2 << "Crédito" << "Credito" << "" << "";
        QTest::newRow("catalogue price formatted") << 5 << "Preço Venda" << "Preco_Venda" << "1500" << "1_500,00";
        QTest::newRow("trimmed") << 2 << "Cliente" << "Nome" << "  Ana  " << "Ana";
        // The state column turns a flag into a word. Blanks around the flag and the case of "TRUE"
        // make no difference, and a flag of 0 reads as "Aberto".
        QTest::newRow("document cancelled") << 2 << "Estado" << "Anulado" << " 1 " << "Anulado";
        QTest::newRow("document cancelled true") << 2 << "Estado" << "Anulado" << "TRUE" << "Anulado";
        QTest::newRow("document closed") << 2 << "Estado" << "Fechado" << "1" << "Fechado";
        QTest::newRow("document not cancelled") << 2 << "Estado" << "Anulado" << "0" << "Aberto";
    }

    void tableValues()
    {
        QFETCH(int, module);
        QFETCH(QString, label);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, shown);
        const TableColumn column = columnLabelled(module, label);
        // Without this check a wrong label or key would read as a blank cell, and the rows that
        // expect an empty text would pass for the wrong reason. The label is printed to show which
        // row is at fault.
        QVERIFY2(column.keys.contains(key), qPrintable(label));
        QCOMPARE(ListedOfficeModule(module)->cell(Row{{key, value}}, column), grouped(shown));
    }

    // A column holds several keys in order of preference, and a value made only of blanks counts
    // as missing. Here "Cliente" is skipped, "Nome_Entidade" gives "Loja", and "Nome" is not
    // reached although it is filled too.
    void aCellTakesTheFirstKeyThatIsNotBlank()
    {
        const ListedOfficeModule documents(2);
        const TableColumn customer = columnLabelled(2, QStringLiteral("Cliente"));
        QCOMPARE(documents->cell(Row{{QStringLiteral("Cliente"), QStringLiteral("  ")},
                                     {QStringLiteral("Nome_Entidade"), QStringLiteral("Loja")},
                                     {QStringLiteral("Nome"), QStringLiteral("Outra")}},
                                 customer),
                 QStringLiteral("Loja"));
        QCOMPARE(documents->cell(Row{{QStringLiteral("Cliente"), QStringLiteral(" ")}}, customer), QString());
        // A cancelled document is closed too: it reads as cancelled.
        const TableColumn state = columnLabelled(2, QStringLiteral("Estado"));
        QCOMPARE(documents->cell(Row{{QStringLiteral("Anulado"), QStringLiteral("1")}, {QStringLiteral("Fechado"), QStringLiteral("1")}},
                                 state),
                 QStringLiteral("Anulado"));
        // A flag that is present but 0 does not end the search: "Anulado" is 0, so the state falls
        // through to "Fechado".
        QCOMPARE(documents->cell(Row{{QStringLiteral("Anulado"), QStringLiteral("0")}, {QStringLiteral("Fechado"), QStringLiteral("1")}},
                                 state),
                 QStringLiteral("Fechado"));
        QCOMPARE(customer.pixelWidth(), 360);
        QCOMPARE(columnLabelled(2, QStringLiteral("Nr.")).pixelWidth(), 126);
    }

    // An empty value and an unreadable one differ: the first shows a dash, even with a unit, and
    // the second counts as 0. The unit also decides the decimals, so 1234.56 is shown with cents
    // beside "€" and as 1 235 without one.
    void homeValues_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty value") << "" << "€" << "—";
        QTest::newRow("not a number counts as 0") << "abc" << "" << "0";
        QTest::newRow("unit gives two decimals") << "1234.56" << "€" << "1_234,56 €";
        QTest::newRow("no unit rounds") << "1234.56" << "" << "1_235";
        QTest::newRow("negative keeps its sign") << "-15.5" << "€" << "-15,50 €";
    }

    void homeValues()
    {
        QFETCH(QString, value);
        QFETCH(QString, unit);
        QFETCH(QString, shown);
        Row row{{QStringLiteral("Valor"), value}};
        // The key is left out when there is no unit, so those rows test a record without
        // "Unidade", not one with a blank unit.
        if (!unit.isEmpty()) {
            row.insert(QStringLiteral("Unidade"), unit);
        }
        QCOMPARE(HomeDashboardLayout::value(row), grouped(shown));
    }

    // The widths stand on both sides of each step: two columns from 330, three from 580 and five
    // from 850, with no width giving four in between. The charts go side by side from 801, a step
    // of their own that falls inside the three-column range.
    void dashboardLayoutFollowsTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("chartsInRow");
        QTest::newRow("329") << 329 << 1 << false;
        QTest::newRow("330") << 330 << 2 << false;
        QTest::newRow("579") << 579 << 2 << false;
        QTest::newRow("580") << 580 << 3 << false;
        QTest::newRow("800") << 800 << 3 << false;
        QTest::newRow("801") << 801 << 3 << true;
        QTest::newRow("849") << 849 << 3 << true;
        QTest::newRow("850") << 850 << 5 << true;
    }

    void dashboardLayoutFollowsTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(bool, chartsInRow);
        QCOMPARE(HomeDashboardLayout::cardColumns(width), columns);
        QCOMPARE(HomeDashboardLayout::chartsSideBySide(width), chartsInRow);
        // The static functions and the widget are asked about the same width, so a dashboard that
        // stopped following them would fail. layoutFor takes the width directly and no window
        // needs to be shown; an empty reply is enough.
        HomeDashboard dashboard(Rows{});
        dashboard.layoutFor(width);
        QCOMPARE(dashboard.cardColumnCount(), columns);
        QCOMPARE(dashboard.chartsInOneRow(), chartsInRow);
    }

    void barsScaleToTheLargestAbsoluteValue()
    {
        const Rows points{Row{{QStringLiteral("Valor"), QStringLiteral("-260")}}, Row{{QStringLiteral("Valor"), QStringLiteral("130")}},
                          Row{{QStringLiteral("Valor"), QStringLiteral("abc")}}};
        // The scale is the largest size regardless of sign: -260 wins over 130, and "abc" counts
        // as 0. The bar at full scale is 130 px high, so 130 out of 260 gives 65.
        const double scale = HomeDashboardLayout::chartScale(points);
        QCOMPARE(scale, 260.0);
        QCOMPARE(HomeDashboardLayout::barHeight(-260, scale), 130.0);
        QCOMPARE(HomeDashboardLayout::barHeight(130, scale), 65.0);
        QCOMPARE(HomeDashboardLayout::barHeight(HomeDashboardLayout::numericValue(points[2]), scale), 0.0);
        // All zero: every bar 2 px.
        const Rows zeros{Row{{QStringLiteral("Valor"), QStringLiteral("0")}}, Row{{QStringLiteral("Valor"), QStringLiteral("0.00")}}};
        QCOMPARE(HomeDashboardLayout::chartScale(zeros), 0.0);
        // A scale of 0 is a case of its own, with no division by it: the bars get 2 px so that the
        // months can still be seen. A zero beside other values has height 0 instead, as checked
        // above.
        QCOMPARE(HomeDashboardLayout::barHeight(0, 0), 2.0);
    }

    // A month with a loss hangs below the axis the positive months stand on.
    void aNegativeMonthIsDrawnBelowTheAxis()
    {
        const QColor colour(0x21, 0x71, 0x85);
        const Rows points{Row{{QStringLiteral("Valor"), QStringLiteral("100")}, {QStringLiteral("Etiqueta"), QStringLiteral("Jan")}},
                          Row{{QStringLiteral("Valor"), QStringLiteral("-50")}, {QStringLiteral("Etiqueta"), QStringLiteral("Fev")}}};
        HomeChartPanel chart(QStringLiteral("Vendas"), points, colour);
        chart.resize(400, 260);
        // grab() paints the widget into a pixmap without showing it, so the test reads the real
        // drawing at the size set above.
        const QImage image = chart.grab().toImage();
        // The painted rows of each bar down the middle of its slot.
        const auto span = [&](int x) {
            int first = -1;
            int last = -1;
            for (int y = 0; y < image.height(); ++y) {
                // Only pixels of exactly the bar colour count, which leaves out background, labels
                // and blended edges. Both ends stay at -1 when the column holds no such pixel.
                if (image.pixelColor(x, y) == colour) {
                    first = first < 0 ? y : first;
                    last = y;
                }
            }
            return std::pair{first, last};
        };
        // Two points share the width left after 30 px, 15 on each side: (400 - 30) / 2 = 185. The
        // middles are then at x = 15 + 92 = 107 and x = 15 + 185 + 92 = 292.
        const int slot = (400 - 2 - 28) / 2;
        const auto [gainTop, gainBottom] = span(15 + slot / 2);
        const auto [lossTop, lossBottom] = span(15 + slot + slot / 2);
        // A bar that was not found has -1 here, and the comparisons below would mean nothing.
        QVERIFY(gainTop >= 0 && lossTop >= 0);
        // Image rows count downwards, so the loss must start at or under the last row of the gain.
        // Equality is allowed because both may touch the axis row.
        QVERIFY2(lossTop >= gainBottom, qPrintable(QStringLiteral("%1 %2").arg(lossTop).arg(gainBottom)));
        // Half the value, half the height.
        QVERIFY2(std::abs((lossBottom - lossTop) * 2 - (gainBottom - gainTop)) <= 4,
                 qPrintable(QStringLiteral("%1-%2 %3-%4").arg(gainTop).arg(gainBottom).arg(lossTop).arg(lossBottom)));
    }

    void chartRowsAndCards()
    {
        // The three rows take different ways. The first has no chart code and becomes a card only;
        // the second, of type "Grafico", becomes a chart point only; the third has the chart's
        // code but another type, and becomes both. That gives two cards and two points in the
        // first chart.
        const Rows rows{
            Row{{QStringLiteral("Descricao"), QStringLiteral("Vendas")}, {QStringLiteral("Valor"), QStringLiteral("5")}},
            Row{{QStringLiteral("Tipo"), QStringLiteral("Grafico")}, {QStringLiteral("Codigo"), QStringLiteral("VendasMensaisData")},
                {QStringLiteral("Valor"), QStringLiteral("1")}},
            Row{{QStringLiteral("Tipo"), QStringLiteral("Outro")}, {QStringLiteral("Codigo"), QStringLiteral("VendasMensaisData")},
                {QStringLiteral("Valor"), QStringLiteral("2")}, {QStringLiteral("Grupo"), QStringLiteral("debt")}},
        };
        HomeDashboard dashboard(rows);
        QCOMPARE(dashboard.cards().size(), 2);
        QCOMPARE(dashboard.cards()[0]->caption(), QStringLiteral("VENDAS"));
        QCOMPARE(dashboard.cards()[0]->colour(), QColor(0x1F, 0x4E, 0x79)); // no group: dark blue
        QCOMPARE(dashboard.cards()[1]->colour(), QColor(0xC2, 0x41, 0x4B));
        // The three charts are there whatever the reply holds; one without rows has no points.
        QCOMPARE(dashboard.charts().size(), 3);
        QCOMPARE(dashboard.charts()[0]->title(), QStringLiteral("Vendas mensais"));
        QCOMPARE(dashboard.charts()[0]->points().size(), 2);
        QVERIFY(dashboard.charts()[1]->points().isEmpty());
    }

    // The names are compared exactly. One that is not known, such as "Sales" with a capital, gets
    // the dark blue that a card without a group has.
    void colourGroups_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("debtChart") << "debtChart" << QColor(0xC2, 0x41, 0x4B);
        QTest::newRow("entitiesChart") << "entitiesChart" << QColor(0x16, 0x86, 0x5B);
        QTest::newRow("warn") << "warn" << QColor(0xD9, 0x77, 0x06);
        QTest::newRow("work") << "work" << QColor(0x6D, 0x5B, 0xD0);
        QTest::newRow("case matters") << "Sales" << QColor(0x1F, 0x4E, 0x79);
    }

    void colourGroups()
    {
        QFETCH(QString, group);
        QFETCH(QColor, colour);
        QCOMPARE(HomeDashboardLayout::color(group), colour);
    }

    // The requested width is cut to the screen less the reserve, 1000 - 170 = 830, and raised to
    // 120 when it asks for less. A request that fits is returned as it is.
    void fitWidth_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("reserve");
        QTest::addColumn<int>("width");
        QTest::newRow("capped by the screen") << 1000 << 900 << 170 << 830;
        QTest::newRow("never below 120") << 1000 << 100 << 170 << 120;
        QTest::newRow("fits as asked") << 1400 << 600 << 170 << 600;
        QTest::newRow("own reserve") << 1000 << 900 << 300 << 700;
    }

    void fitWidth()
    {
        QFETCH(int, screen);
        QFETCH(int, requested);
        QFETCH(int, reserve);
        QFETCH(int, width);
        QCOMPARE(jqFitWidth(screen, requested, reserve), width);
    }

    // Widths follow the content and the window: nothing fixed is cut, flexible columns take
    // what their text needs and share what the window leaves.
    void columnWidths_data()
    {
        QTest::addColumn<QList<ColumnNeed>>("columns");
        QTest::addColumn<int>("available");
        QTest::addColumn<QList<int>>("widths");
        // {base, content, flex}
        const QList<ColumnNeed> code{{126, 90, 0}, {360, 200, 2}, {180, 150, 1}};
        QTest::newRow("a wide window is filled by share") << code << 1400 << QList<int>{90, 200 + 640, 150 + 320};
        // A window of 600 is treated as 1040, which leaves 600 to share as 400 and 200. The table
        // is then wider than its window.
        QTest::newRow("never narrower than 1040") << code << 600 << QList<int>{90, 200 + 400, 150 + 200};
        QTest::newRow("a fixed column widens to its text")
            << QList<ColumnNeed>{{112, 150, 0}, {180, 100, 1}} << 1040 << QList<int>{150, 890};
        // The address of 420 px is given in full although its base is 180. The text of 900 px gets
        // 480, which brings the row to exactly 1040: 80 + 420 + 480 + 60.
        QTest::newRow("a long e-mail is not cut at the base width")
            << QList<ColumnNeed>{{96, 80, 0}, {180, 420, 1}, {180, 900, 1}, {70, 60, 0}} << 1040
            << QList<int>{80, 420, 480, 60};
        QTest::newRow("a wide base lifts the cap") << QList<ColumnNeed>{{540, 800, 3}} << 400 << QList<int>{1040};
        // A short text does not shrink its column without limit: 30 px in a flexible column gives
        // 100, and 10 px in a fixed one gives 40. The sum of 1140 is over 1040, so there is
        // nothing left to share.
        QTest::newRow("short texts keep a usable width")
            << QList<ColumnNeed>{{180, 30, 1}, {1000, 1000, 0}, {60, 10, 0}} << 1040 << QList<int>{100, 1000, 40};
        // A content width of 0 means not measured, so the base of 90 is used and the flexible
        // column takes the remaining 950.
        QTest::newRow("unmeasured fixed columns keep their base")
            << QList<ColumnNeed>{{90, 0, 0}, {180, 120, 1}} << 1040 << QList<int>{90, 950};
        // With no flex at all the spare width goes to the fixed columns: 1200 - 200 leaves 500 for
        // each, on top of its 100.
        QTest::newRow("without flexible columns all share")
            << QList<ColumnNeed>{{160, 100, 0}, {160, 100, 0}} << 1200 << QList<int>{600, 600};
    }

    void columnWidths()
    {
        QFETCH(QList<ColumnNeed>, columns);
        QFETCH(int, available);
        QFETCH(QList<int>, widths);
        QCOMPARE(moduleColumnWidths(columns, available), widths);
    }

    void lookupValues()
    {
        const QList<LookupValue> list{{QStringLiteral("A"), QStringLiteral("Alfa")},
                                      {QStringLiteral("a"), QStringLiteral("Outra")},
                                      {QStringLiteral(" "), QStringLiteral("Vazio")}};
        QCOMPARE(lookupWithCurrent(list, QStringLiteral("  b ")),
                 (QList<LookupValue>{{QStringLiteral("A"), QStringLiteral("Alfa")}, {QStringLiteral("b"), QStringLiteral("Sem descrição")}}));
        // A current code that differs only in case counts as present, so nothing is added.
        QCOMPARE(lookupWithCurrent(list, QStringLiteral("a")), (QList<LookupValue>{{QStringLiteral("A"), QStringLiteral("Alfa")}}));
        const Rows rows{Row{{QStringLiteral("Codigo"), QStringLiteral("X")}, {QStringLiteral("Nome"), QStringLiteral(" ")}},
                        Row{{QStringLiteral("Codigo"), QStringLiteral("")}, {QStringLiteral("Nome"), QStringLiteral("Sem código")}},
                        Row{{QStringLiteral("Codigo"), QStringLiteral("X")}, {QStringLiteral("Descricao"), QStringLiteral("Xis")}}};
        // The description comes from the first of the given keys that is not blank, and a row
        // without a code is left out. Repeated codes are kept here, unlike in lookupWithCurrent:
        // both rows with "X" come back.
        QCOMPARE(lookupRows(rows, {QStringLiteral("Codigo")}, {QStringLiteral("Nome"), QStringLiteral("Descricao")}),
                 (QList<LookupValue>{{QStringLiteral("X"), QStringLiteral("Sem descrição")}, {QStringLiteral("X"), QStringLiteral("Xis")}}));
    }

    void modelsPassTheModelTester()
    {
        const ListedOfficeModule documents(2);
        ModuleRowModel model(*documents);
        ModuleRowSortModel sorted;
        sorted.setSourceModel(&model);
        // The testers are attached before any data arrives, so they follow every reset and
        // insertion from the start. In QtTest mode a broken model rule is reported as a failure of
        // this test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester sortedTester(&sorted, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.replaceAll({Row{{QStringLiteral("Documento"), QStringLiteral("FT 1")}}});
        model.appendPage({Row{{QStringLiteral("Documento"), QStringLiteral("FT 2")}}, Row{{QStringLiteral("Documento"), QStringLiteral("FT 3")}}});
        // A whole reply must reset the model once, and a page must be inserted as one block, here
        // two rows with one signal. Views rely on the difference: a reset drops their selection
        // and position, an insertion does not.
        QCOMPARE(reset.count(), 1);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.columnCount(), documents->columns().size() + 1); // and the delete column
        QCOMPARE(model.index(2, 0).data().toString(), QStringLiteral("FT 3"));
        // This ties number 10 to the "Total" column; the sorting tests below use that number
        // directly.
        QCOMPARE(model.headerData(10, Qt::Horizontal).toString(), QStringLiteral("Total"));
        // The list is emptied while a sort is active, so the sorted side must drop its row mapping
        // too.
        sorted.cycleSort(0);
        model.replaceAll({});
        QCOMPARE(sorted.rowCount(), 0);
    }

    void headerClicksSortThenReverseThenRestore()
    {
        const ListedOfficeModule documents(2);
        ModuleRowModel model(*documents);
        ModuleRowSortModel sorted;
        sorted.setSourceModel(&model);
        auto doc = [](const char *customer, const char *total) {
            return Row{{QStringLiteral("Cliente"), QString::fromUtf8(customer)}, {QStringLiteral("Valor_Total"), QString::fromLatin1(total)}};
        };
        // The names mix capitals, small letters and accents, and the last total is not a number,
        // so each column has something that a plain text comparison would misplace.
        model.replaceAll({doc("Óscar", "100.00"), doc("ana", "20.5"), doc("Bruno", "-5"), doc("Zé", "abc")});
        const int total = 10;
        const int customer = 1;
        auto order = [&](int column) {
            QStringList out;
            for (int r = 0; r < sorted.rowCount(); ++r) {
                out.append(sorted.index(r, column).data().toString());
            }
            return out;
        };
        sorted.cycleSort(total);
        // The order follows the amounts and not the shown texts: as text, "100,00" would come
        // before "20,50".
        QCOMPARE(order(total), (QStringList{"-5,00", "20,50", "100,00", "abc"}));
        sorted.cycleSort(total);
        QCOMPARE(order(total), (QStringList{"abc", "100,00", "20,50", "-5,00"}));
        sorted.cycleSort(total);
        QCOMPARE(order(total), (QStringList{"100,00", "20,50", "-5,00", "abc"})); // reply order again
        sorted.cycleSort(customer);
        // Names are compared as a reader expects, without regard to case or accents. By character
        // code "ana" would come after "Zé", and "Óscar" last.
        QCOMPARE(order(customer), (QStringList{"ana", "Bruno", "Óscar", "Zé"}));
        // "Carregar mais": the next page joins the chosen order, it is not left at the end.
        model.appendPage({doc("Beatriz", "1"), doc("Aurora", "2")});
        // The rows are there at once but may be put in order a little later, so the comparison is
        // retried while the event loop runs.
        QTRY_COMPARE(order(customer), (QStringList{"ana", "Aurora", "Beatriz", "Bruno", "Óscar", "Zé"}));
        sorted.cycleSort(customer);
        QCOMPARE(order(customer), (QStringList{"Zé", "Óscar", "Bruno", "Beatriz", "Aurora", "ana"}));
        model.appendPage({doc("Carla", "3")});
        // A page that arrives during a descending sort joins that direction: "Carla" lands between
        // "Óscar" and "Bruno".
        QTRY_COMPARE(order(customer), (QStringList{"Zé", "Óscar", "Carla", "Bruno", "Beatriz", "Aurora", "ana"}));
    }

    // Keys are read once per reply: a new reply of as many rows must not be sorted on the old one.
    void aNewReplyIsSortedOnItsOwnValues()
    {
        const ListedOfficeModule documents(2);
        ModuleRowModel model(*documents);
        ModuleRowSortModel sorted;
        sorted.setSourceModel(&model);
        auto totals = [](const QStringList &values) {
            QList<Row> rows;
            for (const QString &value : values) {
                rows.append(Row{{QStringLiteral("Valor_Total"), value}});
            }
            return rows;
        };
        const int total = 10;
        auto order = [&] {
            QStringList out;
            for (int r = 0; r < sorted.rowCount(); ++r) {
                out.append(sorted.index(r, total).data().toString());
            }
            return out;
        };
        model.replaceAll(totals({QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("2")}));
        sorted.cycleSort(total);
        QCOMPARE(order(), (QStringList{"1,00", "2,00", "3,00"}));
        sorted.cycleSort(total);
        QCOMPARE(order(), (QStringList{"3,00", "2,00", "1,00"}));
        // With the keys of the old reply, 3, 1 and 2, the descending order would list the first,
        // third and second row and show 10, 20, 30. The right result is the exact reverse, so
        // stale keys cannot pass unnoticed.
        model.replaceAll(totals({QStringLiteral("10"), QStringLiteral("30"), QStringLiteral("20")}));
        QTRY_COMPARE(order(), (QStringList{"30,00", "20,00", "10,00"}));
        // Two clicks from descending lead through the reply order, 10, 30, 20, to ascending.
        sorted.cycleSort(total);
        sorted.cycleSort(total);
        QCOMPARE(order(), (QStringList{"10,00", "20,00", "30,00"}));
    }

    // Equal keys keep the reply order in both directions; texts that are not numbers come last.
    void equalKeysKeepTheReplyOrder_data()
    {
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QStringList>("customers");
        QTest::newRow("ascending") << 1 << QStringList{"B", "D", "A", "C", "F", "E", "G"};
        // Descending is not the ascending list read backwards: A stays before C, B before D and E
        // before G. Texts that are not numbers rank above every number, so E and G lead here and
        // close the ascending list.
        QTest::newRow("descending") << 2 << QStringList{"E", "G", "F", "A", "C", "B", "D"};
        QTest::newRow("reply order") << 3 << QStringList{"A", "B", "C", "D", "E", "F", "G"};
    }

    void equalKeysKeepTheReplyOrder()
    {
        QFETCH(int, clicks);
        QFETCH(QStringList, customers);
        const ListedOfficeModule documents(2);
        ModuleRowModel model(*documents);
        ModuleRowSortModel sorted;
        sorted.setSourceModel(&model);
        QAbstractItemModelTester tester(&sorted, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // By customer the totals are A 5, B 1, C 5, D 1, E x, F 9 and G x: two pairs of equal
        // numbers, one single number and two texts.
        const QStringList totals{"5", "1", "5", "1", "x", "9", "x"};
        QList<Row> rows;
        for (qsizetype i = 0; i < totals.size(); ++i) {
            rows.append(Row{{QStringLiteral("Cliente"), QString(QChar(char16_t(u'A' + i)))}, {QStringLiteral("Valor_Total"), totals[i]}});
        }
        model.replaceAll(rows);
        for (int i = 0; i < clicks; ++i) {
            sorted.cycleSort(10);
        }
        QStringList out;
        for (int r = 0; r < sorted.rowCount(); ++r) {
            out.append(sorted.index(r, 1).data().toString());
            // Going to the source row and back must give the same row, or a click on a sorted row
            // would open another record.
            QCOMPARE(sorted.mapFromSource(sorted.mapToSource(sorted.index(r, 1))).row(), r);
        }
        QCOMPARE(out, customers);
    }

    // A selected or current row stays on the same record when the order changes under it, and
    // pages appended to a sorted list pass the model tester.
    void persistentIndexesFollowTheirRows()
    {
        const ListedOfficeModule documents(2);
        ModuleRowModel model(*documents);
        ModuleRowSortModel sorted;
        sorted.setSourceModel(&model);
        QAbstractItemModelTester tester(&sorted, QAbstractItemModelTester::FailureReportingMode::QtTest);
        auto doc = [](const char *customer, const char *total) {
            return Row{{QStringLiteral("Cliente"), QString::fromUtf8(customer)}, {QStringLiteral("Valor_Total"), QString::fromLatin1(total)}};
        };
        model.replaceAll({doc("Carla", "3"), doc("Ana", "30"), doc("Bruno", "1")});
        // The index is taken on the customer column while the sort runs on the total, so it has to
        // follow the whole row.
        const QPersistentModelIndex carla(sorted.index(0, 1));
        QCOMPARE(carla.data().toString(), QStringLiteral("Carla"));
        sorted.cycleSort(10);
        // Ascending gives Bruno 1, Carla 3, Ana 30, which moves Carla from row 0 to row 1. As the
        // middle value she keeps row 1 when the order is reversed below.
        QCOMPARE(carla.row(), 1);
        QCOMPARE(carla.data().toString(), QStringLiteral("Carla"));
        sorted.cycleSort(10);
        QCOMPARE(carla.row(), 1);
        model.appendPage({doc("Dora", "2"), doc("Eva", "100")});
        // The new page shows at once and takes its place in the descending order.
        QCOMPARE(sorted.rowCount(), 5);
        // The descending order becomes Eva 100, Ana 30, Carla 3, Dora 2, Bruno 1. Waiting for Eva
        // at the top means the sort has run, so the plain comparisons that follow see the final
        // rows.
        QTRY_COMPARE(sorted.index(0, 1).data().toString(), QStringLiteral("Eva"));
        QCOMPARE(carla.data().toString(), QStringLiteral("Carla"));
        QCOMPARE(carla.row(), 2);
        QCOMPARE(sorted.index(4, 1).data().toString(), QStringLiteral("Bruno"));
        sorted.cycleSort(10);
        // The third click restores the reply order, where Carla was the first row.
        QCOMPARE(carla.row(), 0);
    }
};

// The dashboard and chart tests create widgets, which need the application object this macro sets
// up before the tests run. The moc output is included below because the Q_OBJECT class is declared
// in a .cpp file.
QTEST_MAIN(TestOfficeTables)
#include "tst_office_tables.moc"
