// The article panels' widget-free parts: the pager's arithmetic, the number readers, the price
// editor's checks and result, and the link editor's number rule and result.
#include "core/numbers/office_number.h"
#include "office/catalogue/panels/catalog_link_rules.h"
#include "office/catalogue/panels/catalog_panel_pager.h"
#include "office/catalogue/panels/catalog_price_rules.h"

#include <QTest>

namespace {
// Gives a new draft already filled with its type's starting values, so a test need set just the
// fields it is about. For Q these are start 1, end 50, price 0 and discount 0.
CatalogPriceDraft panelRulesDraft(const QString &type)
{
    CatalogPriceDraft draft = CatalogPriceRules::open(std::nullopt);
    CatalogPriceRules::applyType(draft, type);
    return draft;
}
} // namespace

// The rules are called directly with plain values and compared with what they return, so these
// tests need no back end, no panel and no waiting.
class TestCatalogPanelRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Pages count from 0. With 23 rows by 10 the last page is 2, it starts at row 20 and shows the
    // 3 rows left over.
    void pagerArithmetic_data()
    {
        QTest::addColumn<int>("passing");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("lastPage");
        QTest::addColumn<int>("shownPage");
        QTest::addColumn<int>("firstRow");
        QTest::addColumn<int>("rowsShown");
        QTest::addColumn<bool>("back");
        QTest::addColumn<bool>("forward");
        QTest::newRow("23 by 10, first") << 23 << 10 << 0 << 2 << 0 << 0 << 10 << false << true;
        QTest::newRow("23 by 10, last") << 23 << 10 << 2 << 2 << 2 << 20 << 3 << true << false;
        // An index left over from a longer list is brought back to the last page: 7 becomes 2, and
        // the first row, the row count and the two buttons follow the corrected page.
        QTest::newRow("23 by 10, index past the end") << 23 << 10 << 7 << 2 << 2 << 20 << 3 << true << false;
        // A size of -1 puts every row on one page, so there is no way back or forward.
        QTest::newRow("23 by Todos") << 23 << -1 << 0 << 0 << 0 << 0 << 23 << false << false;
        // An exact multiple adds no empty page: 20 rows by 10 end at page 1, not 2.
        QTest::newRow("20 by 10, exact") << 20 << 10 << 1 << 1 << 1 << 10 << 10 << true << false;
        // With no rows the last page is 0 and not -1, and a leftover index of 3 becomes 0 as well.
        QTest::newRow("no row") << 0 << 10 << 3 << 0 << 0 << 0 << 0 << false << false;
        QTest::newRow("no row, Todos") << 0 << -1 << 0 << 0 << 0 << 0 << 0 << false << false;
    }
    void pagerArithmetic()
    {
        QFETCH(int, passing);
        QFETCH(int, size);
        QFETCH(int, index);
        // The pager keeps just the size and the wanted index. The number of passing rows is given
        // with each call, so a filter can change it without the pager being told.
        CatalogPanelPager pager{size, index};
        QTEST(pager.lastPage(passing), "lastPage");
        QTEST(pager.shownPage(passing), "shownPage");
        QTEST(pager.firstRow(passing), "firstRow");
        QTEST(pager.rowsShown(passing), "rowsShown");
        QTEST(pager.canGoBack(passing), "back");
        QTEST(pager.canGoForward(passing), "forward");
    }

    // Shown numbers have a decimal comma and a no-break space between groups of three digits. Text
    // that is not a plain number comes back unchanged instead of turning into zero.
    void numberCells_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("shown");
        QTest::newRow("point") << "12.5" << 2 << "12,50";
        QTest::newRow("comma") << "12,5" << 2 << "12,50";
        QTest::newRow("grouped as every amount") << "1234567.891" << 2 << "1\u00A0234\u00A0567,89";
        // The third decimal is a 5, and the rounding moves away from zero: -0.125 becomes -0,13
        // and not -0,12.
        QTest::newRow("half away from zero") << "-0.125" << 2 << "-0,13";
        // -0.001 rounds to zero, and the sign goes with the digits that were dropped.
        QTest::newRow("negative zero loses its sign") << "-0.001" << 2 << "0,00";
        // A double cannot hold these twenty digits. Reading the cell through one would lose the
        // cents, so the exact result shows that the digits themselves are rounded.
        QTest::newRow("exact past a double")
            << "12345678901234567.005" << 2 << "12\u00A0345\u00A0678\u00A0901\u00A0234\u00A0567,01";
        QTest::newRow("five decimals") << "2" << 5 << "2,00000";
        QTest::newRow("factor") << "1.5" << 2 << "1,50";
        QTest::newRow("plus sign") << "+3" << 2 << "3,00";
        QTest::newRow("text stays") << "abc" << 2 << "abc";
        QTest::newRow("exponent stays") << "1e3" << 2 << "1e3";
        // A digit is needed on both sides of the mark, so ".5" here and "5." below are left as
        // text.
        QTest::newRow("bare fraction stays") << ".5" << 2 << ".5";
        QTest::newRow("trailing point stays") << "5." << 2 << "5.";
        // With both a point and a comma there is no telling which marks the decimals, so the cell
        // is not touched.
        QTest::newRow("two marks stay") << "1.234,5" << 2 << "1.234,5";
        QTest::newRow("empty stays") << "" << 2 << "";
    }
    void numberCells()
    {
        QFETCH(QString, cell);
        QFETCH(int, decimals);
        QFETCH(QString, shown);
        QCOMPARE(OfficeNumber::panelNumber(cell, decimals), shown);
        // The money form must agree with the two-decimal form, so the same cases cover both.
        if (decimals == 2) {
            QCOMPARE(OfficeNumber::panelMoney(cell), shown);
        }
        // A shown amount shown again does not change.
        QCOMPARE(OfficeNumber::panelNumber(shown, decimals), shown);
    }

    // One text goes through both readers. The decimal reader just drops blanks and turns a comma
    // into a point, so dates pass through it unchanged; judging whether the result is a number is
    // left to other rules.
    void editorReaders_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<bool>("dateValid");
        // Blanks alone are read as "0" by the decimal reader, and as a valid empty date by the
        // date reader, since a date may be left out.
        QTest::newRow("empty") << "  " << "0" << true;
        QTest::newRow("blanks inside") << " 1 234,5 " << "1234.5" << false;
        QTest::newRow("leap day") << "2024-02-29" << "2024-02-29" << true;
        QTest::newRow("no leap day") << "2023-02-29" << "2023-02-29" << false;
        QTest::newRow("thirtieth of February") << "2025-02-30" << "2025-02-30" << false;
        // The month needs both digits: "2025-2-03" is refused though it names a real day.
        QTest::newRow("one-digit month") << "2025-2-03" << "2025-2-03" << false;
        QTest::newRow("blanks around a date") << " 2025-12-31 " << "2025-12-31" << true;
    }
    void editorReaders()
    {
        QFETCH(QString, text);
        QFETCH(QString, decimal);
        QFETCH(bool, dateValid);
        QCOMPARE(OfficeNumber::panelDecimal(text), decimal);
        const std::optional<QString> date = OfficeNumber::panelDate(text);
        QCOMPARE(date.has_value(), dateValid);
        // No value means a bad date, while an empty string means no date was given. The two must
        // be kept apart, so the value is read only when there is one.
        if (date) {
            QCOMPARE(*date, text.trimmed());
        }
    }

    void priceCellsAndFilter()
    {
        const Row row{{"Tipo", "H"}, {"Descricao", "Happy"}, {"Inicio", " 17:00 "}, {"Dia", "1;5;9; ;x"},
                      {"Preco_Venda", "4.5"}, {"Desconto", "12"}};
        // The key joins type and start, with the start trimmed, so " 17:00 " and "17:00" name the
        // same price.
        QCOMPARE(CatalogPriceRules::key(row), QStringLiteral("H|17:00"));
        QCOMPARE(CatalogPriceRules::typeText(row), QStringLiteral("Happy hour"));
        // Z is not a known type, so its description is shown. For H the fixed label wins over the
        // description "Happy".
        QCOMPARE(CatalogPriceRules::typeText(Row{{"Tipo", "Z"}, {"Descricao", "Outro"}}), QStringLiteral("Outro"));
        // Of "1;5;9; ;x" only 1 and 5 are weekdays. The 9, the blank and the x are dropped without
        // an error.
        QCOMPARE(CatalogPriceRules::daysText(row.value("Dia")), QStringLiteral("Segunda, Sexta"));
        // Trimmed and any case; the price, the discount and the description of a known type are not searched.
        QVERIFY(CatalogPriceRules::passes(row, QStringLiteral("  HAPPY ")));
        // The search looks at the day names as shown; the row itself stores just the number 5.
        QVERIFY(CatalogPriceRules::passes(row, QStringLiteral("sexta")));
        QVERIFY(CatalogPriceRules::passes(row, QStringLiteral("17:0")));
        QVERIFY(!CatalogPriceRules::passes(row, QStringLiteral("4.5")));
        QVERIFY(!CatalogPriceRules::passes(row, QStringLiteral("12")));
        QVERIFY(!CatalogPriceRules::passes(Row{{"Tipo", "Q"}, {"Descricao", "Especial"}}, QStringLiteral("especial")));
    }

    // Each case starts from its type's own values and changes a few, and `message` is the first
    // complaint, empty when the draft passes. Cases for H also fill in days and dates where those
    // are not the point, so that a different check does not answer first.
    void priceChecksInOrder_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("edits"); // name=value
        QTest::addColumn<QString>("loadedTypes");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank start") << "Q" << QStringList{"start= "} << "" << "Indique Início e Fim.";
        // A text that is too long gets the same message as a blank one.
        QTest::newRow("nineteen characters") << "C" << QStringList{"end=1234567890123456789"} << ""
                                             << "Indique Início e Fim.";
        QTest::newRow("quantity not whole") << "Q" << QStringList{"start=1.5"} << ""
                                            << "Início e Fim devem ser quantidades inteiras.";
        QTest::newRow("block not whole") << "B" << QStringList{"end=x"} << ""
                                         << "Início e Fim devem ser quantidades inteiras.";
        // Both hour digits are required: "9:00" is refused here and "09:00" passes further down.
        QTest::newRow("hour without its zero") << "H" << QStringList{"start=9:00", "days=1", "dates=1"} << ""
                                               << "Indique horas válidas em HH:MM.";
        QTest::newRow("hour 24") << "H" << QStringList{"end=24:00", "days=1", "dates=1"} << ""
                                 << "Indique horas válidas em HH:MM.";
        QTest::newRow("price letters") << "Q" << QStringList{"price=abc"} << "" << "O preço deve ser um número válido.";
        // The length counts the mark as well: "1234567890.12" has 13 characters and fails, while
        // "123456789.12" has 12 and passes below.
        QTest::newRow("price of 13 characters") << "Q" << QStringList{"price=1234567890.12"} << ""
                                                << "O preço deve ser um número válido.";
        // A number past the cent is told so, not called "no number".
        QTest::newRow("price of 3 decimals") << "Q" << QStringList{"price=1.234"} << ""
                                             << "O preço é cobrado ao cêntimo: use no máximo 2 casas decimais.";
        QTest::newRow("price of 3 decimals, comma") << "Q" << QStringList{"price=0,805"} << ""
                                                    << "O preço é cobrado ao cêntimo: use no máximo 2 casas decimais.";
        // The upper limit itself is allowed: 100.01 fails here and 100 passes below.
        QTest::newRow("discount above 100") << "Q" << QStringList{"discount=100.01"} << ""
                                            << "O desconto deve estar entre 0 e 100.";
        QTest::newRow("discount negative") << "Q" << QStringList{"discount=-1"} << ""
                                           << "O desconto deve estar entre 0 e 100.";
        QTest::newRow("bad date") << "C" << QStringList{"dateStart=2023-02-29"} << ""
                                  << "As datas devem estar em AAAA-MM-DD.";
        // P must have both dates. For C they may be left out, but a date that is given must exist,
        // as the case above and the leap day below show.
        QTest::newRow("promotion without dates") << "P" << QStringList{} << ""
                                                 << "Indique Data início e Data fim em AAAA-MM-DD.";
        QTest::newRow("happy hour without days") << "H" << QStringList{"dates=1"} << ""
                                                 << "Indique pelo menos um dia da semana.";
        QTest::newRow("mixed types") << "B" << QStringList{} << "Q" << "Não é permitido misturar tipos de preço na mesma referência.";
        // A new Q starts at 1 and the loaded price also starts at 1, so they clash. The last case
        // moves the start to 5 and passes.
        QTest::newRow("same start") << "Q" << QStringList{} << "Q" << "Já existe um preço deste tipo com o mesmo início.";
        QTest::newRow("hour passes") << "H" << QStringList{"start=09:00", "end=18:30", "days=1", "dates=1"} << "" << "";
        QTest::newRow("discount 100 passes") << "Q" << QStringList{"discount=100", "price=5"} << "" << "";
        QTest::newRow("negative price") << "Q" << QStringList{"price=-3"} << "" << "O preço não pode ser negativo.";
        QTest::newRow("quantity band reversed") << "Q" << QStringList{"start=50", "end=1"} << ""
                                                << "O Início não pode ser maior do que o Fim.";
        // As text "9" sorts after "10" and this band would look reversed. Compared as numbers it
        // is in order.
        QTest::newRow("quantity band compared as numbers") << "Q" << QStringList{"start=9", "end=10"} << "" << "";
        // Hours may run past midnight, so an end of 02:00 before a start of 22:00 is accepted. The
        // rule that refuses 50 to 1 for quantities does not apply to them.
        QTest::newRow("hour band over midnight") << "H" << QStringList{"start=22:00", "end=02:00", "days=1", "dates=1"}
                                                 << "" << "";
        QTest::newRow("dates reversed") << "C" << QStringList{"dateStart=2025-07-01", "dateEnd=2025-06-01"} << ""
                                        << "A Data fim não pode ser anterior à Data início.";
        QTest::newRow("twelve characters pass") << "Q" << QStringList{"price=123456789.12"} << "" << "";
        QTest::newRow("leap day passes") << "C" << QStringList{"dateStart=2024-02-29"} << "" << "";
        QTest::newRow("another start of the same type") << "Q" << QStringList{"start=5"} << "Q" << "";
    }
    void priceChecksInOrder()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, edits);
        QFETCH(QString, loadedTypes);
        CatalogPriceDraft draft = panelRulesDraft(type);
        for (const QString &edit : edits) {
            const QString name = edit.section(u'=', 0, 0);
            // Takes everything after the first equals sign without trimming, so "start= " really
            // sets a single blank.
            const QString value = edit.section(u'=', 1);
            if (name == u"start") {
                draft.start = value;
            } else if (name == u"end") {
                draft.end = value;
            } else if (name == u"price") {
                draft.price = value;
            } else if (name == u"discount") {
                draft.discount = value;
            } else if (name == u"dateStart") {
                draft.dateStart = value;
            } else if (name == u"dateEnd") {
                draft.dateEnd = value;
            } else if (name == u"days") {
                // `days` is a set, so the value is added to it and not assigned as in the other
                // fields.
                draft.days.insert(value);
            } else if (name == u"dates") {
                // "dates" is a shorthand for a valid pair of dates; the value after its equals
                // sign is not used.
                draft.dateStart = QStringLiteral("2025-06-01");
                draft.dateEnd = QStringLiteral("2025-06-30");
            }
        }
        Rows loaded;
        if (!loadedTypes.isEmpty()) {
            // The loaded price starts at "1", the same as a new Q, which is what the "same start"
            // case relies on.
            loaded.append(Row{{"Tipo", loadedTypes}, {"Inicio", "1"}});
        }
        QTEST(CatalogPriceRules::check(draft, loaded), "message");
    }

    // An existing price is itself in the loaded list, so the check for an equal start would make
    // it clash with itself. The B beside it would also be refused for a new price.
    void aChangedPriceSkipsTheNewPriceChecks()
    {
        CatalogPriceDraft draft = CatalogPriceRules::open(Row{{"Tipo", "Q"}, {"Inicio", "1"}, {"Fim", "50"}, {"Data", "D1"}});
        QCOMPARE(CatalogPriceRules::check(draft, {Row{{"Tipo", "Q"}, {"Inicio", "1"}}, Row{{"Tipo", "B"}}}), QString());
        // `Data` comes from the stored row and must go back with the change. A new price has none,
        // and its result has no such key.
        QCOMPARE(CatalogPriceRules::result(draft).value(QStringLiteral("Data")), QStringLiteral("D1"));
    }

    // Shows which fields a type really sends. The draft may hold values its type does not use, and
    // the result must blank them or set them to 0.
    void priceResult_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("days");
        QTest::addColumn<QStringList>("sent"); // Preco_Venda, Desconto, Data_Inicio, Dia
        QTest::newRow("whole price") << "Q" << "5" << "0" << "" << QStringList{"5", "0", "", ""};
        QTest::newRow("comma read as point") << "Q" << "10,5" << "" << "" << QStringList{"10.5", "0", "", ""};
        QTest::newRow("empty price") << "C" << "" << "0" << "" << QStringList{"0", "0", "2025-06-01", ""};
        // A price other than zero wins: with price 5 the discount of 10 is sent as 0. The next
        // case has price 0 and keeps its 10.
        QTest::newRow("discount dropped beside a price") << "Q" << "5" << "10" << "" << QStringList{"5", "0", "", ""};
        QTest::newRow("discount kept without a price") << "C" << "0" << "10" << "" << QStringList{"0", "10", "2025-06-01", ""};
        // S sends its discount but not the price of 7, and P below sends neither, whatever the
        // draft holds.
        QTest::newRow("sale sends no price") << "S" << "7" << "30" << "" << QStringList{"0", "30", "2025-06-01", ""};
        QTest::newRow("promotion sends neither") << "P" << "7" << "30" << "" << QStringList{"0", "0", "2025-06-01", ""};
        // A set has no order of its own, so 5, 1 and 3 are sorted before they are joined. The
        // discount of 5 goes because there is a price.
        QTest::newRow("days sorted") << "H" << "2" << "5" << "5,1,3" << QStringList{"2", "0", "2025-06-01", "1,3,5"};
        // Q sends neither days nor dates, though the draft has both.
        QTest::newRow("days only for hours") << "Q" << "2" << "0" << "5,1" << QStringList{"2", "0", "", ""};
    }
    void priceResult()
    {
        QFETCH(QString, type);
        QFETCH(QString, price);
        QFETCH(QString, discount);
        QFETCH(QString, days);
        QFETCH(QStringList, sent);
        CatalogPriceDraft draft = panelRulesDraft(type);
        draft.price = price;
        draft.discount = discount;
        // The blanks test the trimming: types that use dates must send "2025-06-01" without them.
        draft.dateStart = QStringLiteral(" 2025-06-01 ");
        draft.dateEnd = QStringLiteral("2025-06-30");
        // Splitting an empty text gives one empty part. Without skipping it, a case with no days
        // would get a day named "".
        for (const QString &day : days.split(u',', Qt::SkipEmptyParts)) {
            draft.days.insert(day);
        }
        const Row result = CatalogPriceRules::result(draft);
        // The eight keys are expected in this order and are present even when their value is
        // blank, so an unused field is sent empty and not left out.
        QCOMPARE(result.keys(), (QStringList{"Tipo", "Inicio", "Fim", "Preco_Venda", "Desconto", "Data_Inicio", "Data_Fim", "Dia"}));
        QCOMPARE(result.value("Preco_Venda"), sent.at(0));
        QCOMPARE(result.value("Desconto"), sent.at(1));
        QCOMPARE(result.value("Data_Inicio"), sent.at(2));
        QCOMPARE(result.value("Dia"), sent.at(3));
    }

    // Applying a type fills in that type's values on a new draft: S replaces the start of 1 with
    // "n/a" and the discount of 0 with 30.
    void aNewPriceTakesItsTypesValues()
    {
        const CatalogPriceDraft fresh = CatalogPriceRules::open(std::nullopt);
        QCOMPARE(fresh.type, QStringLiteral("Q"));
        QCOMPARE(fresh.start + u'/' + fresh.end + u'/' + fresh.price + u'/' + fresh.discount, QStringLiteral("1/50/0/0"));
        CatalogPriceDraft sale = panelRulesDraft(QStringLiteral("S"));
        QCOMPARE(sale.start + u'/' + sale.discount, QStringLiteral("n/a/30"));
        // A stored price keeps its range when its type is applied again.
        CatalogPriceDraft stored = CatalogPriceRules::open(Row{{"Tipo", "Q"}, {"Inicio", "7"}, {"Dia", "2;9"}});
        CatalogPriceRules::applyType(stored, QStringLiteral("Q"));
        QCOMPARE(stored.start, QStringLiteral("7"));
        QCOMPARE(stored.days, (QSet<QString>{"2"}));
    }

    // Two amounts match when their trimmed texts are equal or when they are the same number, so
    // "10" sent and "10.00" read back count as confirmed.
    void amountsConfirmedByTextOrNumber_data()
    {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("read");
        QTest::addColumn<bool>("same");
        QTest::newRow("10 and 10.00") << "10" << "10.00" << true;
        QTest::newRow("10 and 9") << "10" << "9" << false;
        QTest::newRow("text equal") << "x" << " x " << true;
        // A comma is not accepted here, unlike in the editor's fields. "10,50" is no number, so it
        // does not match 10.5.
        QTest::newRow("comma does not read") << "10.5" << "10,50" << false;
        // Two texts that are both no number count as equal even when they differ, while a number
        // never matches one of them, as the next case shows.
        QTest::newRow("no number equals only no number") << "x" << "y" << true;
        QTest::newRow("a number and no number") << "10" << "x" << false;
        QTest::newRow("zero and negative zero") << "0" << "-0.00" << true;
    }
    void amountsConfirmedByTextOrNumber()
    {
        QFETCH(QString, sent);
        QFETCH(QString, read);
        QTEST(CatalogPriceRules::sameAmount(sent, read), "same");
    }

    // The decimals allowed depend on the field: five for a quantity, two for a factor. That is why
    // 3.12345 passes for the first and 1.234 fails for the second.
    void linkNumbers_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("3") << "Quantidade" << "3" << true;
        QTest::newRow("3,5") << "Quantidade" << "3,5" << true;
        QTest::newRow("3.12345") << "Quantidade" << "3.12345" << true;
        QTest::newRow("3.123456") << "Quantidade" << "3.123456" << false;
        // Signs and exponents are refused, and so is an empty text, which here is not taken as 0.
        QTest::newRow("-3") << "Quantidade" << "-3" << false;
        QTest::newRow("1e3") << "Quantidade" << "1e3" << false;
        QTest::newRow("empty") << "Quantidade" << "" << false;
        QTest::newRow("factor 12,5") << "Factor" << "12,5" << true;
        QTest::newRow("factor 1.234") << "Factor" << "1.234" << false;
        // The length is limited as well as the decimals: 13 digits pass and 14 do not.
        QTest::newRow("thirteen digits") << "Largura" << "1234567890123" << true;
        QTest::newRow("fourteen digits") << "Largura" << "12345678901234" << false;
    }
    void linkNumbers()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QTEST(CatalogLinkRules::numberValid(text, CatalogLinkRules::decimals(field)), "valid");
    }

    void linkEditorOpensAndSends()
    {
        // No Apresenta: the table says "Não" but the editor opens it ticked and sends "true".
        const Row row{{"Referencia_Componente", "BEB001"}, {"Descricao", "Água"}, {"Quantidade", "3,5"}, {"Fixo", "0"},
                      {"Data", "D7"}};
        QVERIFY(!CatalogLinkRules::isTrue(row.value("Apresenta")));
        CatalogLinkDraft draft = CatalogLinkRules::open(CatalogLinkKind::component, row);
        QVERIFY(draft.shown);
        QVERIFY(!draft.fixed);
        QCOMPARE(draft.texts.value("Factor"), QStringLiteral("1"));
        QCOMPARE(draft.texts.value("Resto"), QStringLiteral("0"));
        const Row sent = CatalogLinkRules::result(draft);
        // The description is for display and is not sent. `Data` is, because this link came from a
        // stored row.
        QCOMPARE(sent.keys(), (QStringList{"Referencia_Componente", "Quantidade", "Factor", "Largura", "Altura", "Resto",
                                           "Preco_Venda", "Apresenta", "Fixo", "Data"}));
        QCOMPARE(sent.value("Quantidade"), QStringLiteral("3.5"));
        QCOMPARE(sent.value("Apresenta"), QStringLiteral("true"));
        QCOMPARE(sent.value("Fixo"), QStringLiteral("false"));
        QCOMPARE(sent.value("Data"), QStringLiteral("D7"));

        // A compatible article has just its target and its notes to send. As a new link it has no
        // `Data` either.
        CatalogLinkDraft compatible = CatalogLinkRules::open(CatalogLinkKind::compatible, std::nullopt);
        compatible.target = QStringLiteral("MER010");
        compatible.texts.insert(QStringLiteral("Observacoes"), QStringLiteral("  com manteiga  "));
        const Row added = CatalogLinkRules::result(compatible);
        QCOMPARE(added.keys(), (QStringList{"Referencia_Compativeis", "Observacoes"}));
        QCOMPARE(added.value("Observacoes"), QStringLiteral("com manteiga"));
    }

    // The blank is part of the search: "o f" is found across the two words of "Queijo flamengo",
    // while " queijo" is not, since nothing stands before the first word. Letter case does not
    // matter.
    void linkFilterIsNotTrimmed()
    {
        const Row row{{"Referencia_Compativeis", "MER010"}, {"Descricao", "Queijo flamengo"}};
        QVERIFY(CatalogLinkRules::passes(CatalogLinkKind::compatible, row, QStringLiteral("QUEIJO")));
        QVERIFY(CatalogLinkRules::passes(CatalogLinkKind::compatible, row, QStringLiteral("o f")));
        QVERIFY(!CatalogLinkRules::passes(CatalogLinkKind::compatible, row, QStringLiteral(" queijo")));
        QVERIFY(CatalogLinkRules::passes(CatalogLinkKind::compatible, row, QStringLiteral("mer0")));
        // The kind decides which reference field is searched. This row has no component reference,
        // so the text that matched above finds nothing.
        QVERIFY(!CatalogLinkRules::passes(CatalogLinkKind::component, row, QStringLiteral("mer0")));
    }
};

QTEST_MAIN(TestCatalogPanelRules)
#include "tst_catalog_panel_rules.moc"
