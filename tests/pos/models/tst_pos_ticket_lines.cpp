/*
 * Checks how the text lines of a ticket are sorted, folded into display lines and turned into
 * partial-close lines. ticketLine() builds the raw records with numbers and amounts still as text,
 * so reading them is left to the code under test. Sorted output is fed to agruparLinhas() in one
 * test, while the others give it lines already in order. The merge sort is also tested alone, with
 * its comparisons counted. Tests share no state, and table-driven ones take their rows from the
 * namesake ending in _data.
 */
#include "pos/models/pos_numbers.h"
#include "pos/models/pos_partial_close_line.h"
#include "pos/models/ticket_lines.h"

#include "platform/data/stable_merge_sort.h"

#include <QSet>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

// Values stay text so that a case can be blank, padded or unreadable. Fields without a parameter
// here, such as percentagemImposto and lei, keep their defaults until a test sets them.
LinhaPos ticketLine(const QString &number, const QString &reference, const QString &description,
                    const QString &quantity, const QString &value, const QString &total,
                    const QString &flavours = {}, const QString &documentNumber = {})
{
    LinhaPos line;
    line.numeroLinha = number;
    line.numeroLinhaDocumento = documentNumber;
    line.referencia = reference;
    line.descricao = description;
    line.quantidade = quantity;
    line.valor = value;
    line.valorLinhaTotal = total;
    line.flavours = flavours;
    return line;
}

QStringList references(const QList<LinhaPos> &lines)
{
    QStringList out;
    for (const LinhaPos &line : lines) {
        out.append(line.referencia);
    }
    return out;
}

} // namespace

class TestPosTicketLines : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ordersByLineNumberThenDocumentLine()
    {
        const QList<LinhaPos> lines{
            ticketLine(QStringLiteral("10"), QStringLiteral("ten"), {}, QStringLiteral("1"), {}, {}),
            ticketLine(QStringLiteral(" 2 "), QStringLiteral("two"), {}, QStringLiteral("1"), {}, {}),
            ticketLine({}, QStringLiteral("none"), {}, QStringLiteral("1"), {}, {}),
            ticketLine(QStringLiteral("3"), QStringLiteral("three-b"), {}, QStringLiteral("1"), {}, {}, {},
                       QStringLiteral("8")),
            ticketLine(QStringLiteral("1"), QStringLiteral("one"), {}, QStringLiteral("1"), {}, {}),
            ticketLine(QStringLiteral("x"), QStringLiteral("unreadable"), {}, QStringLiteral("1"), {}, {}),
            ticketLine(QStringLiteral("3"), QStringLiteral("three-a"), {}, QStringLiteral("1"), {}, {}, {},
                       QStringLiteral("7")),
        };
        QCOMPARE(references(ordenarLinhasPorNumero(lines)),
                 (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three-a"),
                              QStringLiteral("three-b"), QStringLiteral("ten"), QStringLiteral("none"),
                              QStringLiteral("unreadable")}));
    }

    void mergeSortIsStableAndBoundedBySize_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("empty") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("odd") << 37;
        QTest::newRow("large ticket") << 100000;
    }

    // Comparisons are counted: an insertion sort of a reversed list makes size * size / 2.
    void mergeSortIsStableAndBoundedBySize()
    {
        QFETCH(int, size);
        QList<std::pair<int, int>> items; // key, input position
        for (int i = 0; i < size; ++i) {
            // Integer division gives falling keys in runs of up to three: for size 37 they are 12,
            // 12, 11, 11, 11, 10 and so on down to 0. The reversed order makes the sort work, and
            // the equal keys let stability show.
            items.append({(size - i) / 3, i});
        }
        quint64 comparisons = 0;
        const QList<std::pair<int, int>> sorted =
            stableMergeSort(items, [&comparisons](const std::pair<int, int> &a, const std::pair<int, int> &b) {
                ++comparisons;
                return a.first < b.first;
            });
        QCOMPARE(sorted.size(), items.size());
        for (qsizetype i = 1; i < sorted.size(); ++i) {
            const auto &a = sorted.at(i - 1);
            const auto &b = sorted.at(i);
            // Equal keys must keep rising input positions. The comparison is strict, so an item
            // that came out twice would fail here as well.
            QVERIFY(a.first < b.first || (a.first == b.first && a.second < b.second));
        }
        // The bound is n times log2 n rounded up. For 37 items log2 is about 5.2, so it is 37 * 6
        // = 222; for 100000 it is 17 * 100000 = 1700000. The inner max avoids log2(0), and the
        // outer one keeps the factor at 1 for a single item. Size 0 gives a bound of 0, so the
        // comparator may not be called.
        const quint64 bound = quint64(size) * quint64(std::max(1.0, std::ceil(std::log2(std::max(size, 1)))));
        QVERIFY2(comparisons <= bound, qPrintable(QStringLiteral("%1 > %2").arg(comparisons).arg(bound)));
    }

    // Lines of one number whose document numbers do not all read are incomparable; the sort
    // must still give every line once, numbered lines first.
    void incomparableLinesAreKeptInInputOrder()
    {
        // Under number 1 the document lines are 2, none and 1: c belongs before a, yet b can be
        // placed against neither. Their mutual order is therefore not checked below, just that e
        // leads with number 0 and d ends without a number.
        const QList<LinhaPos> lines{
            ticketLine(QStringLiteral("1"), QStringLiteral("a"), {}, QStringLiteral("1"), {}, {}, {}, QStringLiteral("2")),
            ticketLine(QStringLiteral("1"), QStringLiteral("b"), {}, QStringLiteral("1"), {}, {}),
            ticketLine(QStringLiteral("1"), QStringLiteral("c"), {}, QStringLiteral("1"), {}, {}, {}, QStringLiteral("1")),
            ticketLine({}, QStringLiteral("d"), {}, QStringLiteral("1"), {}, {}),
            ticketLine(QStringLiteral("0"), QStringLiteral("e"), {}, QStringLiteral("1"), {}, {}),
        };
        const QStringList sorted = references(ordenarLinhasPorNumero(lines));
        QCOMPARE(sorted.size(), lines.size());
        QCOMPARE(sorted.first(), QStringLiteral("e"));
        QCOMPARE(sorted.last(), QStringLiteral("d"));
        // The right count could still hide a line dropped in exchange for a copy of another, so
        // distinct references are counted too.
        QCOMPARE(QSet<QString>(sorted.cbegin(), sorted.cend()).size(), lines.size());
    }

    // The lines share number 1 and have no document number, so a stable sort must leave the menu
    // in front, where it becomes the display line. i % 500 gives each option text 40 times, which
    // leaves 500 details, and the menu's own description is not one of them.
    void manyOptionsOfOneLineAreEachKeptOnce()
    {
        QList<LinhaPos> lines{ticketLine(QStringLiteral("1"), QStringLiteral("menu"), QStringLiteral("Menu"),
                                         QStringLiteral("1"), QStringLiteral("9,00"), QStringLiteral("9,00"))};
        const int options = 20000;
        for (int i = 0; i < options; ++i) {
            lines.append(ticketLine(QStringLiteral("1"), QStringLiteral("op"), QStringLiteral("Opção %1").arg(i % 500),
                                    QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0")));
        }
        const QList<LinhaUI> shown = agruparLinhas(ordenarLinhasPorNumero(lines));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().detalhe.split(QLatin1Char('\n')).size(), 500);
    }

    // The first line of a number becomes the display line, and later ones add their description
    // and then their flavours to its detail. Flavours split at semicolons and line breaks, and a
    // lone dash counts as nothing, so OPC1 yields Batata frita, Sem sal and Extra. OPC2 brings the
    // same three texts and adds nothing.
    void optionLinesWithTheSameNumberBecomeDetails()
    {
        const QList<LinhaPos> lines{
            ticketLine(QStringLiteral("1"), QStringLiteral("BIFE"), QStringLiteral("Bife"), QStringLiteral("1"),
                       QStringLiteral("12,50"), QStringLiteral("12,50"), QStringLiteral("Bem passado")),
            ticketLine(QStringLiteral("1"), QStringLiteral("OPC1"), QStringLiteral("Batata frita"),
                       QStringLiteral("1"), QStringLiteral("1,00"), QStringLiteral("1,00"),
                       QStringLiteral("Sem sal; -;\r\nExtra")),
            ticketLine(QStringLiteral("1"), QStringLiteral("OPC2"), QStringLiteral("Batata frita"),
                       QStringLiteral("1"), QStringLiteral("1,00"), QStringLiteral("1,00"),
                       QStringLiteral("Sem sal\nExtra")),
            ticketLine(QStringLiteral("2"), QStringLiteral("AGUA"), QStringLiteral("Agua"), QStringLiteral("1,5"),
                       QStringLiteral("1.00"), QStringLiteral("1.50"), QStringLiteral("-")),
        };
        const QList<LinhaUI> shown = agruparLinhas(lines);
        QCOMPARE(shown.size(), 2);
        // The options' quantities and totals are not added; a repeated detail shows once.
        QCOMPARE(shown[0], (LinhaUI{QStringLiteral("BIFE"), QStringLiteral("Bife"), QStringLiteral("1"),
                                    QStringLiteral("12,50"),
                                    QStringLiteral("Bem passado\nBatata frita\nSem sal\nExtra")}));
        // Quantity and total are formatted anew, not copied: 1,5 becomes 1,500, and 1.50 with a
        // point becomes 1,50. A whole quantity, as in the line above, stays without decimals. The
        // dash leaves an empty detail.
        QCOMPARE(shown[1], (LinhaUI{QStringLiteral("AGUA"), QStringLiteral("Agua"), QStringLiteral("1,500"),
                                    QStringLiteral("1,50"), QString()}));
    }

    void zeroPricedUnnumberedLineFoldsIntoThePreviousLine()
    {
        const LinhaPos note = ticketLine({}, QStringLiteral("NOTA"), {}, QStringLiteral("1"), QStringLiteral("0"),
                                         QStringLiteral("0,00"), QStringLiteral("Sem gelo"));
        const LinhaPos priced = ticketLine(QStringLiteral("1"), QStringLiteral("SUMO"), QStringLiteral("Sumo"),
                                           QStringLiteral("2"), QStringLiteral("2,00"), QStringLiteral("4,00"));

        const QList<LinhaUI> after = agruparLinhas({priced, note});
        QCOMPARE(after.size(), 1);
        // The note has no description, so its reference serves as the first detail, followed by
        // its flavour.
        QCOMPARE(after[0].detalhe, QStringLiteral("NOTA\nSem gelo"));
        QCOMPARE(after[0].total, QStringLiteral("4,00"));

        // At the very start there is nothing to fold into: a display line of its own.
        const QList<LinhaUI> before = agruparLinhas({note, priced});
        QCOMPARE(before.size(), 2);
        QCOMPARE(before[0].referencia, QStringLiteral("NOTA"));
        // Here the reference is shown in referencia, so it is not repeated in the detail.
        QCOMPARE(before[0].detalhe, QStringLiteral("Sem gelo"));
        QCOMPARE(before[0].total, QStringLiteral("0,00"));
    }

    // A quantity of zero or less hides the whole number, not just its own line. OPC has quantity 1
    // and a price, yet goes with ANULADO because both carry number 1; judged alone it would show
    // up as an article.
    void linesWithoutPositiveQuantityAreHiddenWithTheirOptions()
    {
        const QList<LinhaPos> lines{
            ticketLine(QStringLiteral("1"), QStringLiteral("ANULADO"), {}, QStringLiteral("0"),
                       QStringLiteral("3,00"), QStringLiteral("0,00")),
            ticketLine(QStringLiteral("1"), QStringLiteral("OPC"), {}, QStringLiteral("1"), QStringLiteral("1,00"),
                       QStringLiteral("1,00")),
            ticketLine(QStringLiteral("2"), QStringLiteral("DEVOLVIDO"), {}, QStringLiteral("-1"),
                       QStringLiteral("3,00"), QStringLiteral("-3,00")),
            ticketLine(QStringLiteral("3"), QStringLiteral("CAFE"), {}, QStringLiteral("1"), QStringLiteral("0,80"),
                       QStringLiteral("0,80")),
        };
        const QList<LinhaUI> shown = agruparLinhas(lines);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].referencia, QStringLiteral("CAFE"));
    }

    // Grouping goes by line number, not by article. The two differ in numeroLinha alone, and
    // folding them would lose one of the entries.
    void sameArticleOnTwoNumbersStaysTwoLines()
    {
        const LinhaPos first = ticketLine(QStringLiteral("1"), QStringLiteral("CAFE"), QStringLiteral("Cafe"),
                                          QStringLiteral("1"), QStringLiteral("0,80"), QStringLiteral("0,80"));
        LinhaPos second = first;
        second.numeroLinha = QStringLiteral("2");
        QCOMPARE(agruparLinhas({first, second}).size(), 2);
    }

    // A line counts when its quantity is above zero and its unit price or its total is not zero.
    // The last two rows are priced and fail on quantity alone.
    void partialCloseEligibility_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("total");
        QTest::addColumn<bool>("counts");
        QTest::newRow("free line") << "1" << "0" << "0" << false;
        QTest::newRow("priced by total only") << "1" << "0" << "2,00" << true;
        QTest::newRow("priced by unit only") << "1" << "1,50" << "0" << true;
        QTest::newRow("no quantity") << "0" << "1,50" << "1,50" << false;
        QTest::newRow("negative quantity") << "-1" << "1,50" << "-1,50" << false;
    }
    void partialCloseEligibility()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, value);
        QFETCH(QString, total);
        QFETCH(bool, counts);
        QCOMPARE(linhaContaParaParcial(ticketLine(QStringLiteral("1"), QStringLiteral("R"), {}, quantity, value, total)),
                 counts);
    }

    // The partial total is lineTotal * chosen / ticketQuantity: 9,00 * 2 / 3 = 6,00, and 1.234,50
    // * 0.5 / 1 = 617,25 with the point read as a thousands mark. Zero cannot be divided by, so
    // the total then passes through as 9,00.
    void partialCloseLineKeepsTotalInProportion_data()
    {
        QTest::addColumn<QString>("ticketQuantity");
        QTest::addColumn<QString>("lineTotal");
        QTest::addColumn<double>("chosen");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("total");
        QTest::newRow("two of three") << "3" << "9,00" << 2.0 << "2" << "6,00";
        QTest::newRow("half of one, thousands") << "1" << "1.234,50" << 0.5 << "0,5" << "617,25";
        QTest::newRow("ticket quantity zero keeps the total") << "0" << "9,00" << 2.0 << "2" << "9,00";
    }
    void partialCloseLineKeepsTotalInProportion()
    {
        QFETCH(QString, ticketQuantity);
        QFETCH(QString, lineTotal);
        QFETCH(double, chosen);
        QFETCH(QString, quantity);
        QFETCH(QString, total);
        LinhaPos line = ticketLine(QStringLiteral("4"), QStringLiteral("R"), QStringLiteral("D"), ticketQuantity,
                                   QStringLiteral("3,00"), lineTotal, QStringLiteral("F"), QStringLiteral("9"));
        line.percentagemImposto = QStringLiteral("23");
        line.lei = QStringLiteral("M07");
        const PosPartialCloseLine chosenLine = PosPartialCloseLine::fromLinha(line, chosen);
        QCOMPARE(chosenLine.ticketQuantity, PosNumbers::parseMoney(ticketQuantity));

        // Starting from a copy means that quantity and total may change, while the other fields,
        // among them the unit price, tax and document line, must come back as they went in.
        LinhaPos expected = line;
        expected.quantidade = quantity;
        expected.valorLinhaTotal = total;
        QCOMPARE(chosenLine.toLinhaPos(), expected);
    }
};

QTEST_GUILESS_MAIN(TestPosTicketLines)
#include "tst_pos_ticket_lines.moc"
