/*
 * Exercises DebtSelection with made-up rows: how it reads debts, which rows it lets be chosen, how
 * amounts are bounded, and how a sum is spread over the rows. The small helpers build rows, turn
 * cents back into text and turn a thrown FormatError into its message, so expectations read as the
 * text a user would see. Amounts and choices are separate state in the selection: setAmount
 * changes one, setSelected the other, distribute rewrites both, and total joins them. Each test
 * builds its own selection, so the tests share nothing and can run in any order.
 */
#include "core/numbers/office_number.h"
#include "office/finance/debts/debt_selection.h"
#include "platform/errors/format_error.h"

#include <QTest>

#include <set>

namespace {
// Values stay as text, since reading them is part of what is tested. The system field defaults to
// "0", which leaves a row selectable when its document number is a positive one.
Row debt(const QString &document, const QString &amount, const QString &system = QStringLiteral("0"))
{
    return Row{{QStringLiteral("Documento"), document},
               {QStringLiteral("Sistema"), system},
               {QStringLiteral("Valor_Divida"), amount}};
}

// Amounts are held as whole cents in an mpz_class, so the comparisons on this text involve no
// floating point: 4050 cents come out as "40,50".
QString money(const mpz_class &cents)
{
    return OfficeNumber::debtMoney(cents);
}

// An empty result means that nothing was thrown. Other exception types pass through and fail the
// test, which keeps an unexpected error from looking like a refused amount.
QString failure(const std::function<void()> &work)
{
    try {
        work();
    } catch (const FormatError &error) {
        return error.message();
    }
    return QString();
}

// The example of the receipts: 100,00; -30,00; 50,00 of a system document; 80,00.
DebtSelection fourDebts()
{
    return DebtSelection({debt(QStringLiteral("11"), QStringLiteral("100.00")),
                          debt(QStringLiteral("12"), QStringLiteral("-30,00")),
                          debt(QStringLiteral("13"), QStringLiteral("50.00"), QStringLiteral("1")),
                          debt(QStringLiteral("14"), QStringLiteral("80"))});
}

// Reads the amount of every row, chosen or not, so one comparison also shows that rows which
// should be left alone kept theirs.
QStringList amounts(const DebtSelection &selection)
{
    QStringList out;
    for (qsizetype i = 0; i < selection.size(); ++i) {
        out << money(selection.amount(i));
    }
    return out;
}
} // namespace

class TestDebtSelection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsWithEveryDebtAndNothingChosen()
    {
        // The first text has a dot for thousands and a comma for decimals, 123456 cents. The
        // second row has no Valor_Divida at all and counts as a debt of zero instead of an error.
        DebtSelection selection({debt(QStringLiteral("1"), QStringLiteral("1.234,56")),
                                 Row{{QStringLiteral("Documento"), QStringLiteral("2")}}});
        QCOMPARE(amounts(selection), (QStringList{QStringLiteral("1\u00A0234,56"), QStringLiteral("0,00")}));
        QCOMPARE(selection.limit(1), mpz_class(0));
        QVERIFY(selection.selected().empty());
        QCOMPARE(selection.total(), mpz_class(0));
    }

    void aDebtThatDoesNotReadFailsTheWholeSelection()
    {
        // "5," has a decimal comma with no digits after it. The constructor throws although the
        // first row is fine, so there is never a selection with only part of the debts.
        QCOMPARE(failure([] { DebtSelection({debt(QStringLiteral("1"), QStringLiteral("5")),
                                             debt(QStringLiteral("2"), QStringLiteral("5,"))}); }),
                 QStringLiteral("Indique um valor numérico válido."));
    }

    void selectable_data()
    {
        // A null text: the row has no such field.
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("system");
        QTest::addColumn<bool>("selectable");
        QTest::newRow("document") << " 15 " << "0" << true;
        QTest::newRow("no system field") << "15" << QString() << true;
        QTest::newRow("system document") << "15" << "1" << false;
        // Only an exact "1" marks a system document here.
        QTest::newRow("system true") << "15" << "true" << true;
        // A document number has to be a positive whole number: zero, a minus sign, letters or a
        // missing field each make the row unselectable, even with the system field at "0".
        QTest::newRow("document 0") << "0" << "0" << false;
        QTest::newRow("negative document") << "-4" << "0" << false;
        QTest::newRow("document not a number") << "FT1" << "0" << false;
        QTest::newRow("no document") << QString() << "0" << false;
    }

    void selectable()
    {
        QFETCH(QString, document);
        QFETCH(QString, system);
        QFETCH(bool, selectable);
        Row row{{QStringLiteral("Valor_Divida"), QStringLiteral("1")}};
        // Null and empty differ here: a null column leaves the field out of the row, while an
        // empty text would still insert it.
        if (!document.isNull()) {
            row.insert(QStringLiteral("Documento"), document);
        }
        if (!system.isNull()) {
            row.insert(QStringLiteral("Sistema"), system);
        }
        QCOMPARE(DebtSelection({row}).selectable(0), selectable);
    }

    void setAmountStaysBetweenZeroAndTheDebt_data()
    {
        QTest::addColumn<QString>("debt");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored"); // empty: refused
        QTest::newRow("positive, part") << "100,00" << "40,5" << "40,50";
        QTest::newRow("positive, all") << "100,00" << "100" << "100,00";
        QTest::newRow("positive, blank is zero") << "100,00" << " " << "0,00";
        // The bound is exact to the cent: 100,01 against 100,00 is refused as a whole and not cut
        // down to 100,00.
        QTest::newRow("positive, over by a cent") << "100,00" << "100,01" << "";
        QTest::newRow("positive, other sign") << "100,00" << "-1" << "";
        QTest::newRow("negative, part") << "-30,00" << "-10" << "-10,00";
        QTest::newRow("negative, all") << "-30,00" << "-30" << "-30,00";
        QTest::newRow("negative, zero") << "-30,00" << "0" << "0,00";
        QTest::newRow("negative, beyond") << "-30,00" << "-30,01" << "";
        QTest::newRow("negative, other sign") << "-30,00" << "5" << "";
        QTest::newRow("zero, zero") << "0" << "0,00" << "0,00";
        QTest::newRow("zero, a cent") << "0" << "0,01" << "";
        QTest::newRow("zero, minus a cent") << "0" << "-0,01" << "";
        // With its cents this debt has 26 digits, more than a 64-bit integer or a double can hold
        // exactly, and the amount lies one cent below it. Any step through such a type would lose
        // that cent.
        QTest::newRow("24 digits") << "123456789012345678901234,56" << "123456789012345678901234,55"
                                   << "123\u00A0456\u00A0789\u00A0012\u00A0345\u00A0678\u00A0901\u00A0234,55";
    }

    void setAmountStaysBetweenZeroAndTheDebt()
    {
        QFETCH(QString, debt);
        QFETCH(QString, text);
        QFETCH(QString, stored);
        // The fetched column named debt hides the helper function of the same name, so the call
        // needs the leading colons.
        DebtSelection selection({::debt(QStringLiteral("1"), debt)});
        // A new selection starts with the full debt as its amount. Setting it to zero first gives
        // the refused cases a known previous value, one that differs from the limit.
        selection.setAmount(0, QStringLiteral("0"));
        const QString message = failure([&] { selection.setAmount(0, text); });
        if (stored.isEmpty()) {
            QCOMPARE(message, QStringLiteral("O montante não pode exceder a dívida nem inverter o sinal."));
            QCOMPARE(money(selection.amount(0)), QStringLiteral("0,00"));
        } else {
            QCOMPARE(message, QString());
            QCOMPARE(money(selection.amount(0)), stored);
        }
        // Setting an amount does not choose the row, whether the text was taken or refused.
        QVERIFY(selection.selected().empty());
    }

    void unreadableAmountKeepsThePreviousOne()
    {
        DebtSelection selection({debt(QStringLiteral("1"), QStringLiteral("50"))});
        selection.setAmount(0, QStringLiteral("20"));
        // The second character is the letter O and not a zero, so the text does not read as a
        // number.
        QCOMPARE(failure([&] { selection.setAmount(0, QStringLiteral("2O")); }),
                 QStringLiteral("Indique um valor numérico válido."));
        QCOMPARE(money(selection.amount(0)), QStringLiteral("20,00"));
    }

    void totalCountsOnlyChosenRows()
    {
        DebtSelection selection = fourDebts();
        selection.setAmount(0, QStringLiteral("10"));
        selection.setAmount(3, QStringLiteral("5"));
        QCOMPARE(selection.total(), mpz_class(0));
        selection.setSelected(0, true);
        selection.setSelected(1, true);
        // Row 0 gives its edited 10,00 and row 1 its untouched -30,00, hence -20,00. Row 3 has an
        // amount of 5,00 but was not chosen, so it stays out.
        QCOMPARE(money(selection.total()), QStringLiteral("-20,00"));
        selection.setSelected(1, false);
        QCOMPARE(money(selection.total()), QStringLiteral("10,00"));
    }

    void distributeChoosesTheOldestFirst()
    {
        DebtSelection selection = fourDebts();
        // The system document gets an amount and a choice beforehand, to show that distribute puts
        // its amount back to 50,00 and leaves it unchosen.
        selection.setAmount(2, QStringLiteral("1"));
        selection.setSelected(2, true);
        selection.distribute(QStringLiteral("150"));
        // Rows are taken in the order given, and a negative debt uses up its size: 150 less 100
        // leaves 50, less 30 leaves 20 for the last row. The total keeps the signs: 100 - 30 + 20
        // = 90.
        QCOMPARE(amounts(selection), (QStringList{QStringLiteral("100,00"), QStringLiteral("-30,00"),
                                                  QStringLiteral("50,00"), QStringLiteral("20,00")}));
        QCOMPARE(selection.selected(), (std::set<qsizetype>{0, 1, 3}));
        QCOMPARE(money(selection.total()), QStringLiteral("90,00"));
    }

    void distributeIgnoresTheSignAndDropsTheRest()
    {
        DebtSelection selection = fourDebts();
        // Read as 1000,00 without its sign. The three selectable debts use up 210,00 and the other
        // 790,00 are dropped without an error.
        selection.distribute(QStringLiteral("-1.000,00"));
        QCOMPARE(amounts(selection), (QStringList{QStringLiteral("100,00"), QStringLiteral("-30,00"),
                                                  QStringLiteral("50,00"), QStringLiteral("80,00")}));
        QCOMPARE(selection.selected(), (std::set<qsizetype>{0, 1, 3}));
        QCOMPARE(money(selection.total()), QStringLiteral("150,00"));
    }

    void distributeSkipsZeroDebts()
    {
        DebtSelection selection({debt(QStringLiteral("1"), QStringLiteral("0")),
                                 debt(QStringLiteral("2"), QStringLiteral("7"))});
        // The zero debt is passed over without being chosen, and the whole 5,00 goes to the second
        // row.
        selection.distribute(QStringLiteral("5"));
        QCOMPARE(selection.selected(), (std::set<qsizetype>{1}));
        QCOMPARE(amounts(selection), (QStringList{QStringLiteral("0,00"), QStringLiteral("5,00")}));
    }

    void failedDistributeChangesNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "" << "Indique um valor maior que zero.";
        QTest::newRow("zero") << "0,00" << "Indique um valor maior que zero.";
        // This text reads as a number but comes to zero cents, so it gets the message for zero and
        // not the one for unreadable text.
        QTest::newRow("below half a cent") << "0,004" << "Indique um valor maior que zero.";
        QTest::newRow("not an amount") << "12€" << "Indique um valor numérico válido.";
    }

    void failedDistributeChangesNothing()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        DebtSelection selection = fourDebts();
        // Starts from an edited amount and two chosen rows, a state that a fresh selection does
        // not have, so that a reset before the failure would show up below.
        selection.setAmount(0, QStringLiteral("1"));
        selection.setSelected(0, true);
        selection.setSelected(3, true);
        QCOMPARE(failure([&] { selection.distribute(text); }), message);
        QCOMPARE(amounts(selection), (QStringList{QStringLiteral("1,00"), QStringLiteral("-30,00"),
                                                  QStringLiteral("50,00"), QStringLiteral("80,00")}));
        QCOMPARE(selection.selected(), (std::set<qsizetype>{0, 3}));
    }

    void indexOutsideTheRowsIsRefused()
    {
        DebtSelection selection = fourDebts();
        // With four rows the last index is 3, so 4 is the first one past the end. The index is
        // signed, which is why -1 has to be refused as well.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, selection.setAmount(4, QStringLiteral("1")));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, selection.setSelected(-1, true));
        QVERIFY(DebtSelection().selected().empty());
        QCOMPARE(DebtSelection().size(), 0);
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the class.
QTEST_MAIN(TestDebtSelection)
#include "tst_debt_selection.moc"
