// The sample back end's discounts and table joins: a general discount, as a percentage or an
// amount, changes the ticket's total to the cent and leaves each line's own discount its own;
// joining tables moves the lines under the discount they were charged and ends the joined
// tickets, so a part of a moved line closed apart costs what the line states.
#include "sample_pos_fixture.h"
#include "pos/models/pos_line_charge.h"
#include "pos/models/pos_numbers.h"
#include "pos/models/pos_partial_close_line.h"
#include "pos/sale/classic_ticket_reader.h"

#include <QTest>

class TestSamplePosDiscounts : public QObject, private SamplePosFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { startBackend(); }
    void cleanup() { m_backend.reset(); }

    // Bica 0,80 x 5 = 4,00 on table 8: a percentage, an amount standing for a percentage,
    // and zero taking the discount away; a discount above the total changes nothing.
    void discountAppliesToTheWholeTicket_data()
    {
        QTest::addColumn<double>("percent");
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("total");
        QTest::newRow("10 %") << 10.0 << 0.0 << true << "3.60";
        QTest::newRow("1,00 EUR off") << 0.0 << 1.0 << true << "3.00";
        QTest::newRow("none") << 0.0 << 0.0 << true << "4.00";
        QTest::newRow("above the total") << 0.0 << 5.0 << false << "4.00";
        QTest::newRow("over 100 %") << 150.0 << 0.0 << false << "4.00";
    }

    void discountAppliesToTheWholeTicket()
    {
        QFETCH(double, percent);
        QFETCH(double, amount);
        QFETCH(bool, accepted);
        QFETCH(QString, total);
        const GlobalData data = signIn();
        insert(data, QStringLiteral("8"), QStringLiteral("I"), QStringLiteral("CAF001"), 5);
        const QString ticket = openTicket(data, QStringLiteral("8"));
        QCOMPARE(ticketTotal(data, QStringLiteral("8")), QStringLiteral("4.00"));
        const auto edited = awaitTask(PosService::editTicket(QStringLiteral("POS.Discount"), PosService::newComId(data), data,
                                                             QStringLiteral("8"), ticket, QStringLiteral("FS"), QString(),
                                                             QString(), percent, amount));
        QCOMPARE(edited.ok(), accepted);
        QCOMPARE(ticketTotal(data, QStringLiteral("8")), total);
    }

    // "Elim. tudo" removes every line and the general discount given to them: the next sale
    // rung at that table is charged in full.
    void aGeneralDiscountGoesWithEveryLine_data()
    {
        QTest::addColumn<double>("percent");
        QTest::addColumn<double>("amount");
        QTest::newRow("10 %") << 10.0 << 0.0;
        QTest::newRow("1,00 EUR off") << 0.0 << 1.0;
    }

    void aGeneralDiscountGoesWithEveryLine()
    {
        QFETCH(double, percent);
        QFETCH(double, amount);
        const GlobalData data = signIn();
        insert(data, QStringLiteral("8"), QStringLiteral("I"), QStringLiteral("CAF001"), 5);
        const QString ticket = openTicket(data, QStringLiteral("8"));
        QVERIFY(awaitTask(PosService::editTicket(QStringLiteral("POS.Discount"), PosService::newComId(data), data,
                                                 QStringLiteral("8"), ticket, QStringLiteral("FS"), QString(), QString(),
                                                 percent, amount))
                    .ok());
        QVERIFY(ticketTotal(data, QStringLiteral("8")) != QStringLiteral("4.00"));
        insert(data, QStringLiteral("8"), QStringLiteral("R"), QString(), 0);
        QVERIFY(tableLines(data, QStringLiteral("8")).isEmpty());
        insert(data, QStringLiteral("8"), QStringLiteral("I"), QStringLiteral("CAF001"), 1);
        QCOMPARE(ticketTotal(data, QStringLiteral("8")), QStringLiteral("0.80"));
    }

    // Bica 0,80 x 5 at 10 % of its own (3,60), then general discounts from the payment page:
    // each applies on top of the line's own and replaces the general one before it; the line
    // keeps its 10 % and the issued document states what the discounts took off before tax.
    void generalDiscountKeepsLineDiscounts_data()
    {
        QTest::addColumn<QList<double>>("percents"); // one general discount after another
        QTest::addColumn<double>("amount");         // or an amount, last
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("general");
        QTest::addColumn<QString>("laterGeneral"); // what a line added afterwards is charged
        QTest::newRow("5 %") << QList<double>{5} << 0.0 << "3.42" << "5" << "5";
        QTest::newRow("5 %, then 10 % instead") << QList<double>{5, 10} << 0.0 << "3.24" << "10" << "10";
        QTest::newRow("1,00 off what the lines charge") << QList<double>{} << 1.0 << "2.60" << "27.77777777777778" << "0";
    }
    void generalDiscountKeepsLineDiscounts()
    {
        QFETCH(QList<double>, percents);
        QFETCH(double, amount);
        QFETCH(QString, total);
        QFETCH(QString, general);
        QFETCH(QString, laterGeneral);
        const GlobalData data = signIn();
        const auto inserted = awaitTask(PosService::insertPOS(QStringLiteral("I"), data, QStringLiteral("8"),
                                                              QStringLiteral("00"), 5, QStringLiteral("CAF001"),
                                                              QStringLiteral("1.0"), QStringLiteral("0"),
                                                              QStringLiteral("10")));
        ClassicPosRepository::requireNoFault(inserted.value.value_or(std::nullopt));
        const QString ticket = openTicket(data, QStringLiteral("8"));
        QCOMPARE(ticketTotal(data, QStringLiteral("8")), QStringLiteral("3.60"));
        const auto discount = [&](double percent, double value) {
            return awaitTask(PosService::editTicket(QStringLiteral("POS.Discount"), PosService::newComId(data), data,
                                                    QStringLiteral("8"), ticket, QStringLiteral("FS"), QString(),
                                                    QString(), percent, value))
                .ok();
        };
        for (const double percent : percents) {
            QVERIFY(discount(percent, 0));
        }
        if (amount > 0) {
            QVERIFY(discount(0, amount));
        }
        QCOMPARE(ticketTotal(data, QStringLiteral("8")), total);
        const Rows lines = read(PosService::getMesaLinhas(data, QStringLiteral("8")));
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().value(QStringLiteral("Desconto")), QStringLiteral("10"));
        QCOMPARE(lines.first().value(QStringLiteral("Desconto_Geral")).toDouble(), general.toDouble());
        QCOMPARE(lines.first().value(QStringLiteral("Valor_Linha_Total")), total);

        // A line added later is charged a general percentage too, its own staying its own; an
        // amount was taken whole from the lines there were.
        insert(data, QStringLiteral("8"), QStringLiteral("I"), QStringLiteral("CAF001"), 1);
        const Rows after = read(PosService::getMesaLinhas(data, QStringLiteral("8")));
        QCOMPARE(after.size(), 2);
        QCOMPARE(after.last().value(QStringLiteral("Desconto")), QStringLiteral("0"));
        QCOMPARE(after.last().value(QStringLiteral("Desconto_Geral")).toDouble(), laterGeneral.toDouble());
    }

    // A general discount typed as an amount is that amount: the lines ("quantity×price@own"
    // on table 8) together lose exactly it, each line's stated discounts charge what the line
    // says (the part a partial close asks for is worked out from them), and every line says
    // the general discount was an amount, so no paper turns it into a percentage.
    void anAmountOffTheTicketIsTakenToTheCent_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        const QStringList wineAndCola{QStringLiteral("2×3.00@10"), QStringLiteral("1×2.00@10")};
        QTest::newRow("0,50 off 7,20") << wineAndCola << "0.50" << "7.20" << "6.70";
        QTest::newRow("0,72 off 7,20, a whole 10 %") << wineAndCola << "0.72" << "7.20" << "6.48";
        QTest::newRow("10,00 off 83,82")
            << QStringList{QStringLiteral("3×1.13@0"), QStringLiteral("3×2.37@0"), QStringLiteral("3×0.99@0"),
                           QStringLiteral("3×7.45@0"), QStringLiteral("3×3.33@0"), QStringLiteral("3×12.10@0"),
                           QStringLiteral("3×0.57@0")}
            << "10.00" << "83.82" << "73.82";
        QTest::newRow("one cent over three lines")
            << QStringList{QStringLiteral("1×0.20@5"), QStringLiteral("1×0.33@0"), QStringLiteral("1×0.33@0")} << "0.01"
            << "0.85" << "0.84";
        QTest::newRow("all of it") << wineAndCola << "7.20" << "7.20" << "0.00";
    }
    void anAmountOffTheTicketIsTakenToTheCent()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, amount);
        QFETCH(QString, before);
        QFETCH(QString, after);
        const GlobalData data = signIn();
        for (const QString &line : lines) {
            const QString quantity = line.section(u'×', 0, 0);
            const QString price = line.section(u'×', 1).section(u'@', 0, 0);
            const QString own = line.section(u'@', 1);
            const auto inserted = awaitTask(PosService::insertPOS(QStringLiteral("I"), data, QStringLiteral("8"), QStringLiteral("00"),
                                                                  quantity.toInt(), QStringLiteral("CAF001"), QStringLiteral("1.0"),
                                                                  price, own));
            ClassicPosRepository::requireNoFault(inserted.value.value_or(std::nullopt));
        }
        const QString ticket = openTicket(data, QStringLiteral("8"));
        QCOMPARE(ticketTotal(data, QStringLiteral("8")), before);
        const auto edited = awaitTask(PosService::editTicket(QStringLiteral("POS.Discount"), PosService::newComId(data), data,
                                                             QStringLiteral("8"), ticket, QStringLiteral("FS"), QString(),
                                                             QString(), 0, amount.toDouble()));
        QVERIFY2(edited.ok(), edited.what().c_str());
        QCOMPARE(ticketTotal(data, QStringLiteral("8")), after);
        const Rows rows = read(PosService::getMesaLinhas(data, QStringLiteral("8")));
        QCOMPARE(rows.size(), lines.size());
        qint64 sum = 0;
        for (int i = 0; i < rows.size(); ++i) {
            const Row &row = rows.at(i);
            const qint64 total = PosNumbers::moneyCents(row.value(QStringLiteral("Valor_Linha_Total")));
            sum += total;
            QCOMPARE(row.value(QStringLiteral("Desconto")), lines.at(i).section(u'@', 1));
            QCOMPARE(row.value(QStringLiteral("Desconto_Geral_Valor")), amount);
            // What the line states charges what it says: a part of it is worked out from them.
            const LinhaPos line = ClassicTicketReader::lineOf(row);
            QCOMPARE(PosLineCharge::cents(PosNumbers::parseMoney(line.quantidade), PosNumbers::moneyCents(line.valor),
                                          PosNumbers::parseMoney(line.descontoCobrado)),
                     total);
        }
        QCOMPARE(sum, PosNumbers::moneyCents(after));

        // A percentage typed afterwards replaces the amount and says so no more.
        QVERIFY(awaitTask(PosService::editTicket(QStringLiteral("POS.Discount"), PosService::newComId(data), data,
                                                 QStringLiteral("8"), ticket, QStringLiteral("FS"), QString(), QString(), 10, 0))
                    .ok());
        for (const Row &row : read(PosService::getMesaLinhas(data, QStringLiteral("8")))) {
            QVERIFY(!row.contains(QStringLiteral("Desconto_Geral_Valor")));
            QCOMPARE(row.value(QStringLiteral("Desconto_Geral")), QStringLiteral("10"));
        }
    }

    // Bica 0,80 x 5 = 4,00 on table 8, paid in the parts given ("type:amount"), closed as FS.
    // A sale paid at the counter is refused, with the reason in words, when they fall short.
    void joiningTablesMovesTheirLinesAndEndsTheirTickets()
    {
        const GlobalData data = signIn();
        insert(data, QStringLiteral("9"), QStringLiteral("I"), QStringLiteral("CAF001"), 2);
        insert(data, QStringLiteral("10"), QStringLiteral("I"), QStringLiteral("PRA001"), 1);
        insert(data, QStringLiteral("12"), QStringLiteral("I"), QStringLiteral("SOB001"), 1);
        const QString destination = openTicket(data, QStringLiteral("9"));
        const QStringList sources = {openTicket(data, QStringLiteral("10")), openTicket(data, QStringLiteral("12"))};

        const auto same = awaitTask(PosService::joinTables(PosService::newComId(data), data, destination,
                                                           {sources.at(0), sources.at(0)}));
        QVERIFY(!same.ok());
        QCOMPARE(tableLines(data, QStringLiteral("10")), QStringList{QStringLiteral("PRA001:1")});

        const auto joined = awaitTask(PosService::joinTables(PosService::newComId(data), data, destination, sources));
        QVERIFY2(joined.ok(), joined.what().c_str());
        QCOMPARE(tableLines(data, QStringLiteral("9")),
                 (QStringList{QStringLiteral("CAF001:2"), QStringLiteral("PRA001:1"), QStringLiteral("SOB001:1")}));
        QVERIFY(openTicket(data, QStringLiteral("10")).isEmpty());
        QVERIFY(openTicket(data, QStringLiteral("12")).isEmpty());
    }

    // Table 21: 2 × 1,13 under a general 10 % (2,03), joined into table 22 (one coffee, with or
    // without a general discount of its own). The moved line states the discount it is charged
    // under as its own, and one unit of it closed apart costs what the page works out.
    void aJoinedLineKeepsItsDiscountStated_data()
    {
        QTest::addColumn<double>("destinationGeneral");
        QTest::addColumn<QString>("destinationTotal");
        QTest::newRow("into a table without a general discount") << 0.0 << "2.83";
        QTest::newRow("into a table with a general 5 %") << 5.0 << "2.79";
    }
    void aJoinedLineKeepsItsDiscountStated()
    {
        QFETCH(double, destinationGeneral);
        QFETCH(QString, destinationTotal);
        const GlobalData data = signIn();
        const auto put = [&](const QString &table, int quantity, const QString &price) {
            const auto inserted = awaitTask(PosService::insertPOS(QStringLiteral("I"), data, table, QStringLiteral("00"), quantity,
                                                                  QStringLiteral("CAF001"), QStringLiteral("1.0"), price));
            ClassicPosRepository::requireNoFault(inserted.value.value_or(std::nullopt));
        };
        put(QStringLiteral("21"), 2, QStringLiteral("1.13"));
        const QString source = openTicket(data, QStringLiteral("21"));
        QVERIFY(awaitTask(PosService::editTicket(QStringLiteral("POS.Discount"), PosService::newComId(data), data,
                                                 QStringLiteral("21"), source, QStringLiteral("FS"), QString(), QString(), 10, 0))
                    .ok());
        put(QStringLiteral("22"), 1, QStringLiteral("0.80"));
        const QString destination = openTicket(data, QStringLiteral("22"));
        if (destinationGeneral > 0) {
            QVERIFY(awaitTask(PosService::editTicket(QStringLiteral("POS.Discount"), PosService::newComId(data), data,
                                                     QStringLiteral("22"), destination, QStringLiteral("FS"), QString(),
                                                     QString(), destinationGeneral, 0))
                        .ok());
        }
        const auto joined = awaitTask(PosService::joinTables(PosService::newComId(data), data, destination, {source}));
        QVERIFY2(joined.ok(), joined.what().c_str());
        QCOMPARE(ticketTotal(data, QStringLiteral("22")), destinationTotal);
        Row moved;
        for (const Row &row : read(PosService::getMesaLinhas(data, QStringLiteral("22")))) {
            if (row.value(QStringLiteral("Quantidade")) == u"2") {
                moved = row;
            }
        }
        QCOMPARE(moved.value(QStringLiteral("Valor_Linha_Total")), QStringLiteral("2.03"));
        QCOMPARE(moved.value(QStringLiteral("Desconto")), QStringLiteral("10"));
        QCOMPARE(moved.value(QStringLiteral("Desconto_Geral")), QStringLiteral("0"));

        const PosPartialCloseLine one = PosPartialCloseLine::fromLinha(ClassicTicketReader::lineOf(moved), 1);
        QCOMPARE(one.chosenCents(), 102);
        const auto closed = awaitTask(PosService::partialClosePOS(
            QStringLiteral("1.02"), QStringLiteral("snapshot"), QString(), data, QStringLiteral("FS"), QString(), {one},
            QStringLiteral("22"), QString(), QString(), QString(), QStringLiteral("N"), {}, QString(), QString(),
            QStringLiteral("A"), destination));
        QVERIFY2(closed.ok(), closed.what().c_str());
    }
};

QTEST_MAIN(TestSamplePosDiscounts)
#include "tst_sample_pos_discounts.moc"
