/*
 * Pins how amounts are read from text, computed without binary rounding and written back for the
 * office screens. Texts go through several readers with different rules, for debts, the document
 * editor, document display, account balances and sorting, and the same text can be a number to one
 * and refused by another. The results pass through ExactDecimal or GMP integers to the writers,
 * which round halves away from zero and mostly show a decimal comma with no-break spaces between
 * thousands. The session and till languages are shared settings, so cleanup resets both after each
 * row.
 */
#include "core/numbers/exact_decimal.h"
#include "core/numbers/office_number.h"
#include "core/texts/office_language.h"
#include "core/texts/pos_locale_controller.h"
#include "platform/errors/format_error.h"

#include <QTest>

#include <optional>

#include <gmpxx.h>

namespace {
// Turns a literal of the tests into an exact value. A literal that does not read is a mistake in
// the test itself, so it stops the whole program; that also means the dereference below is reached
// with a value present.
ExactDecimal exact(const QString &text)
{
    const std::optional<OfficeNumber::Decimal> value = OfficeNumber::parsePoint(text);
    if (!value) {
        qFatal("not a decimal: %s", qPrintable(text));
    }
    return ExactDecimal::fromDecimal(*value);
}

// Gives the text of a FormatError, or an empty string when nothing was thrown. Comparing the
// result with a non-empty sentence therefore checks both that the call refused and what it said.
// Other exception types are not caught and fail the test.
QString thrownMessage(const std::function<void()> &work)
{
    try {
        work();
    } catch (const FormatError &error) {
        return error.message();
    }
    return QString();
}
} // namespace

class TestOfficeMoney : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every amount the office shows is written one way, the Portuguese way its screens are
    // written in, whichever screen writes it (documents, debts, home, catalogue, lists) and
    // whatever language the company's session or the till has: never "1,234.50" beside
    // "Vendas do mês".
    void everyAmountIsWrittenInTheUsersLocale_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("shown");
        // The session takes short codes such as PT and GB, while the till's setting takes forms
        // such as de-DE; the two are not interchangeable here.
        const QString pt = QStringLiteral("PT");
        const QString en = QStringLiteral("GB");
        QTest::newRow("pt thousands") << pt << "4559.86" << "4\u00A0559,86";
        QTest::newRow("en session, thousands") << en << "237227.94" << "237\u00A0227,94";
        QTest::newRow("pt millions, negative") << pt << "-2413680.33" << "-2\u00A0413\u00A0680,33";
        QTest::newRow("en session, millions, negative") << en << "-2413680.33" << "-2\u00A0413\u00A0680,33";
        QTest::newRow("pt under a thousand") << pt << "8.99" << "8,99";
        QTest::newRow("en session, under a thousand") << en << "8.99" << "8,99";
        QTest::newRow("br session") << QStringLiteral("BR") << "1234.5" << "1\u00A0234,50";
        // Rounding has to come before grouping: 999.995 becomes 1000.00, and only then is there a
        // thousand to set apart.
        QTest::newRow("pt rounds up into a group") << pt << "999.995" << "1\u00A0000,00";
        QTest::newRow("nothing configured is Portuguese") << QString() << "3211.33" << "3\u00A0211,33";
    }

    void everyAmountIsWrittenInTheUsersLocale()
    {
        QFETCH(QString, language);
        QFETCH(QString, amount);
        QFETCH(QString, shown);
        // An empty language stands for a session that set none, so the reset state itself is under
        // test here.
        if (language.isEmpty()) {
            OfficeLanguage::reset();
        } else {
            OfficeLanguage::useSessionLanguage(language);
        }
        // The till's language is another one: the office's amounts do not follow it.
        PosLocaleController::useConfiguredCode(QStringLiteral("de-DE"));
        const std::optional<OfficeNumber::Decimal> value = OfficeNumber::parsePoint(amount);
        // Stops the row before the dereferences below if the amount did not read.
        QVERIFY(value);
        // From here on each writer gets the same amount and must give the same text. A change to
        // one of them alone shows up as a difference on its own line.
        QCOMPARE(OfficeNumber::format(*value, 2), shown);
        QCOMPARE(OfficeNumber::documentDisplaySigned(amount), shown);
        // Goes the long way, through whole cents, with the comma the debts are typed with: 999.995
        // becomes "999,995", then 100000 cents, then 1 000,00.
        QCOMPARE(OfficeNumber::debtMoney(OfficeNumber::debtCents(QString(amount).replace(u'.', u','))), shown);
        QCOMPARE(OfficeNumber::homeNumber(amount, true), shown);
        QCOMPARE(OfficeNumber::documentSearchAmount(amount), shown);
        QCOMPARE(OfficeNumber::decimalCell(amount, 2), shown);
        QCOMPARE(OfficeNumber::panelMoney(amount), shown);
        // Naming the user's locale must change nothing against the call above that leaves it out.
        QCOMPARE(OfficeNumber::format(*value, 2, OfficeNumber::userLocale()), shown);
    }

    // Both languages live outside the test object, so without this the German till set by the
    // first test would stay on for those that follow.
    void cleanup()
    {
        OfficeLanguage::reset();
        PosLocaleController::useConfiguredCode(std::nullopt);
    }

    // Results are whole cents. The rows fix the reading rule: if there is a comma it is the
    // decimal mark and points are dropped, otherwise a single point is the decimal mark. Digits
    // past the cent are rounded, not refused.
    void debtCentsReadsTheReceiptsForm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cents");
        QTest::newRow("empty") << "" << "0";
        // Blanks are removed before the text is judged, so this counts as empty and gives zero
        // instead of an error.
        QTest::newRow("blanks only") << " \t\u00A0 " << "0";
        QTest::newRow("whole") << "12" << "1200";
        QTest::newRow("plus sign") << "+7" << "700";
        QTest::newRow("decimal comma") << "12,5" << "1250";
        QTest::newRow("thousands point and comma") << "1.234,56" << "123456";
        QTest::newRow("blank between thousands") << "1 234,56" << "123456";
        // The thin space stands right before the comma, so blanks are dropped wherever they are,
        // not just between groups of three.
        QTest::newRow("no-break and thin spaces") << "1\u00A0234\u2009,56" << "123456";
        QTest::newRow("decimal point") << "1234.56" << "123456";
        // Reads as 1.234, which is 123.4 cents and rounds to 123. Taking the point for a thousands
        // mark would give 123400, a thousand times the amount.
        QTest::newRow("a lone point is decimal") << "1.234" << "123";
        // The comma is the decimal mark even though the point comes later: dropping the point
        // leaves 1,23456, or 123.456 cents. English notation is thus accepted but read as a much
        // smaller sum.
        QTest::newRow("comma wins over point") << "1,234.56" << "123";
        QTest::newRow("half cent rounds up") << "0,005" << "1";
        // 0.49 of a cent goes to zero. Rounding digit by digit would first make it 0,005 and then
        // a whole cent.
        QTest::newRow("just below half") << "0,0049" << "0";
        QTest::newRow("third decimal only") << "0,00999" << "1";
        // Adding half a cent and rounding down would give 0 here; the sign has to be set aside so
        // that a debt and a credit of the same size round alike.
        QTest::newRow("negative half cent") << "-0,005" << "-1";
        QTest::newRow("carry into units") << "9,995" << "1000";
        // These 26 digits of cents are far beyond the 19 a 64-bit integer can hold, which is why
        // the results are GMP integers.
        QTest::newRow("24 whole digits") << "123456789012345678901234,56" << "12345678901234567890123456";
        // The rounding carries through all 24 nines: the whole part becomes 1 followed by 24
        // zeros, and in cents 1 followed by 26.
        QTest::newRow("negative 24 digits, half up")
            << "-999999999999999999999999.995" << "-100000000000000000000000000";
    }

    void debtCentsReadsTheReceiptsForm()
    {
        QFETCH(QString, text);
        QFETCH(QString, cents);
        // The base is given because GMP's default would read a text with a leading zero as octal.
        QCOMPARE(OfficeNumber::debtCents(text), mpz_class(cents.toStdString(), 10));
    }

    void debtCentsRefusesOtherTexts_data()
    {
        QTest::addColumn<QString>("text");
        // A mark needs digits on both sides, so ",5" and "5," are refused, though the editor reads
        // ".5" and sortValue reads "5.". The last text holds Arabic-Indic digits, which a Unicode
        // digit test such as QChar::isDigit would accept.
        for (const char *text : {"1.2.3", ",5", "5,", "12€", "abc", "1,2,3", "--1", "+", "1e3", "١٢"}) {
            QTest::newRow(text) << QString::fromUtf8(text);
        }
    }

    void debtCentsRefusesOtherTexts()
    {
        QFETCH(QString, text);
        QCOMPARE(thrownMessage([&] { OfficeNumber::debtCents(text); }),
                 QStringLiteral("Indique um valor numérico válido."));
    }

    // Two written forms of the same cents: a plain one with a point and no grouping, and the one
    // for the screen with a comma and no-break spaces.
    void debtCentsAreWrittenBothWays_data()
    {
        QTest::addColumn<QString>("cents");
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<QString>("money");
        QTest::newRow("zero") << "0" << "0.00" << "0,00";
        // One digit of cents needs zeros in front of it, or there would be nothing to place before
        // the mark.
        QTest::newRow("five") << "5" << "0.05" << "0,05";
        // The sign must be set aside before those zeros are added, since it would otherwise count
        // as one of the characters being padded.
        QTest::newRow("minus five") << "-5" << "-0.05" << "-0,05";
        QTest::newRow("hundreds") << "12345" << "123.45" << "123,45";
        QTest::newRow("negative thousands") << "-123456" << "-1234.56" << "-1\u00A0234,56";
        QTest::newRow("exact thousand") << "100000" << "1000.00" << "1\u00A0000,00";
        QTest::newRow("millions") << "123456789" << "1234567.89" << "1\u00A0234\u00A0567,89";
        // Six whole digits make two full groups. Counting the minus as a character would put a
        // blank right behind it.
        QTest::newRow("no point after the sign") << "-12345678" << "-123456.78" << "-123\u00A0456,78";
        QTest::newRow("26 digits") << "12345678901234567890123456" << "123456789012345678901234.56"
                                   << "123\u00A0456\u00A0789\u00A0012\u00A0345\u00A0678\u00A0901\u00A0234,56";
    }

    void debtCentsAreWrittenBothWays()
    {
        QFETCH(QString, cents);
        QFETCH(QString, decimal);
        QFETCH(QString, money);
        const mpz_class value(cents.toStdString(), 10);
        QCOMPARE(OfficeNumber::debtDecimal(value), decimal);
        QCOMPARE(OfficeNumber::debtMoney(value), money);
        // Both forms must read back to the same cents. For the plain form this rests on a lone
        // point being decimal, for the other on no-break spaces being dropped.
        QCOMPARE(OfficeNumber::debtCents(decimal), value);
        QCOMPARE(OfficeNumber::debtCents(money), value);
    }

    // The answer depends on the digits alone: blanks at the ends and a plus are allowed, and at
    // least one digit must differ from zero.
    void positiveDocumentNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("positive");
        QTest::newRow("one") << "1" << true;
        QTest::newRow("blanks around") << "  42\t" << true;
        QTest::newRow("plus") << "+7" << true;
        QTest::newRow("leading zeros") << "007" << true;
        // Thirty digits overflow a 64-bit integer, so converting the text first and then comparing
        // with zero would wrongly refuse it.
        QTest::newRow("longer than any integer") << "123456789012345678901234567890" << true;
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("zeros") << "000" << false;
        QTest::newRow("negative") << "-3" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("decimal") << "1.5" << false;
        QTest::newRow("letters") << "FT 12" << false;
        // Only the ends are trimmed. The debt reader drops inner blanks, but doing so here would
        // turn two numbers into one.
        QTest::newRow("blank inside") << "1 2" << false;
    }

    void positiveDocumentNumbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, positive);
        QCOMPARE(OfficeNumber::isPositiveDocumentNumber(text), positive);
    }

    void exactDecimalRoundsHalfAwayFromZero_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("rounded");
        // Binary doubles hold most of these just below or above the tie.
        QTest::newRow("0.125") << "0.125" << 2 << "0.13";
        QTest::newRow("2.675") << "2.675" << 2 << "2.68";
        QTest::newRow("1.005") << "1.005" << 2 << "1.01";
        QTest::newRow("-2.675") << "-2.675" << 2 << "-2.68";
        // The minus goes when the rounded digits are all zero, so no screen shows a negative zero.
        QTest::newRow("-0.004 is zero") << "-0.004" << 2 << "0.00";
        // Rounded in one step from the full value; going place by place would carry 0.0049999 up
        // to 0.01.
        QTest::newRow("0.0049999") << "0.0049999" << 2 << "0.00";
        QTest::newRow("more places added") << "1.5" << 4 << "1.5000";
        // The tie moves away from zero to -1. With zero places the fraction is empty, and the test
        // then leaves out the point.
        QTest::newRow("to units") << "-0.5" << 0 << "-1";
        QTest::newRow("carry through nines") << "999.995" << 2 << "1000.00";
    }

    void exactDecimalRoundsHalfAwayFromZero()
    {
        QFETCH(QString, value);
        QFETCH(int, places);
        QFETCH(QString, rounded);
        const OfficeNumber::Decimal digits = exact(value).rounded(places).toDecimal();
        // The parts are joined as they come, with no further formatting, so missing padding or a
        // leftover sign stays visible.
        QCOMPARE((digits.negative ? QStringLiteral("-") : QString()) + digits.integer
                     + (digits.fraction.isEmpty() ? QString() : QLatin1Char('.') + digits.fraction),
                 rounded);
    }

    void exactDecimalCountsExactly()
    {
        // 0.1 + 0.2 is not 0.3 in binary.
        QCOMPARE(exact(QStringLiteral("0.1")) + exact(QStringLiteral("0.2")), exact(QStringLiteral("0.3")));
        // Equality goes by value, not by the number of decimals written.
        QCOMPARE(exact(QStringLiteral("1.50")), exact(QStringLiteral("1.5")));
        QVERIFY(exact(QStringLiteral("-0.01")) < exact(QStringLiteral("0")));
        // The fractions must be brought to the same length first: 0010 against 0009. Comparing 001
        // with 0009 as plain numbers would give the opposite order.
        QVERIFY(exact(QStringLiteral("10.001")) > exact(QStringLiteral("10.0009")));
        QCOMPARE(exact(QStringLiteral("2")) - exact(QStringLiteral("3.25")), exact(QStringLiteral("-1.25")));
        // Quantity 2, price 10.5, 10 % off, 23 % tax: the base and tax of one document line.
        const ExactDecimal base = exact(QStringLiteral("2")) * exact(QStringLiteral("10.5"))
            * (exact(QStringLiteral("1")) - exact(QStringLiteral("10")) * exact(QStringLiteral("0.01")));
        // 2 × 10.5 is 21, and 21 × (1 − 0.10) is 18.9. The discount is written as × 0.01, so no
        // division is needed and nothing has to be cut off.
        QCOMPARE(base, exact(QStringLiteral("18.9")));
        QCOMPARE(base * exact(QStringLiteral("0.23")), exact(QStringLiteral("4.347")));
        // 18.9 + 4.347 is 23.247, which is rounded once, at the moment of writing, to 23,25.
        QCOMPARE(OfficeNumber::editorMoney(base + base * exact(QStringLiteral("0.23"))), QStringLiteral("23,25"));
        const ExactDecimal huge = exact(QStringLiteral("123456789012345678901234567890"));
        // Ten times minus nine times gives back all 30 digits only if no step dropped any; in
        // doubles the last ones would be lost.
        QCOMPARE(huge * exact(QStringLiteral("10")) - huge * exact(QStringLiteral("9")), huge);
    }

    // Each text goes through editorNumber and back through editorMoney. What does not read becomes
    // zero without an exception, so 0,00 may stand for an empty field, a real zero or an
    // unreadable text. The written form has no thousands blanks.
    void editorReadsAndWritesMoney_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("money");
        QTest::newRow("blank and comma") << "1 234,50" << "1234,50";
        // Point and comma together are not read here, whereas the debt reader takes the same text
        // as 1234,50. Sharing one reader between them would change what the editor makes of typed
        // amounts.
        QTest::newRow("thousands point is unreadable") << "1.234,50" << "0,00";
        QTest::newRow("empty") << "" << "0,00";
        QTest::newRow("exponent is unreadable") << "1e3" << "0,00";
        QTest::newRow("negative") << "-2" << "-2,00";
        QTest::newRow("0.125") << "0.125" << "0,13";
        QTest::newRow("2.675") << "2,675" << "2,68";
        QTest::newRow("1.005") << "1.005" << "1,01";
        QTest::newRow("-2.675") << "-2.675" << "-2,68";
        QTest::newRow("-0.004 loses its sign") << "-0.004" << "0,00";
        QTest::newRow("23.247") << "23.247" << "23,25";
        QTest::newRow("0.012") << "0.012" << "0,01";
        QTest::newRow("30 digits") << "123456789012345678901234567890,12" << "123456789012345678901234567890,12";
        QTest::newRow("leading point") << ".5" << "0,50";
    }

    void editorReadsAndWritesMoney()
    {
        QFETCH(QString, text);
        QFETCH(QString, money);
        QCOMPARE(OfficeNumber::editorMoney(OfficeNumber::editorNumber(text)), money);
    }

    void editorSumsBeforeRounding()
    {
        // Three lines of 0,004: each shows 0,00, their sum 0,012 shows 0,01.
        ExactDecimal sum;
        for (int i = 0; i < 3; ++i) {
            const ExactDecimal line = OfficeNumber::editorNumber(QStringLiteral("1"))
                * OfficeNumber::editorNumber(QStringLiteral("0,004"));
            QCOMPARE(OfficeNumber::editorMoney(line), QStringLiteral("0,00"));
            // The unrounded line is added, and the first pass relies on a default-constructed
            // ExactDecimal being zero.
            sum = sum + line;
        }
        QCOMPARE(OfficeNumber::editorMoney(sum), QStringLiteral("0,01"));
    }

    // Shows the size of an amount without its sign, and a dash for what is empty or does not read.
    // This keeps an unreadable text apart from a real zero, which the editor's reader does not.
    void documentDisplayPositive_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("negative") << "-1234.5" << "1\u00A0234,50";
        QTest::newRow("rounded") << "1234567.891" << "1\u00A0234\u00A0567,89";
        QTest::newRow("empty") << "" << "—";
        QTest::newRow("comma last") << "1.234,5" << "1\u00A0234,50";
        // When both marks occur, the later one is the decimal mark, so this and the row above give
        // the same amount. The debt reader differs: there the comma wins wherever it stands.
        QTest::newRow("point last") << "1,234.5" << "1\u00A0234,50";
        QTest::newRow("only comma") << "0,125" << "0,13";
        // A mark that repeats with no other mark to settle its role is refused, not taken as
        // grouping.
        QTest::newRow("two commas") << "1,2,3" << "—";
        QTest::newRow("blanks") << " 12 345 " << "12\u00A0345,00";
        QTest::newRow("tie away from zero") << "-2.675" << "2,68";
        QTest::newRow("tiny negative") << "-0.004" << "0,00";
        QTest::newRow("exponent") << "1e3" << "—";
        QTest::newRow("words") << "abc" << "—";
    }

    void documentDisplayPositive()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(OfficeNumber::documentDisplayPositive(text), shown);
    }

    // What the editor shows: a returned quantity or a credit keeps its minus.
    void documentDisplaySigned_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("negative") << "-55.35" << "-55,35";
        QTest::newRow("positive grouped") << "1234567.891" << "1\u00A0234\u00A0567,89";
        // The sign is decided after rounding, so a tiny credit does not show as -0,00.
        QTest::newRow("rounds to zero") << "-0.004" << "0,00";
        QTest::newRow("unreadable") << "abc" << "—";
    }

    void documentDisplaySigned()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(OfficeNumber::documentDisplaySigned(text), shown);
    }

    void displayProductOfQuantityAndPrice()
    {
        // The lines table: quantity written with thousands marks times a negative price.
        const auto quantity = OfficeNumber::displayNumber(QStringLiteral("1.234,5"));
        const auto price = OfficeNumber::displayNumber(QStringLiteral("-3,50"));
        // Both are optionals, and the product below dereferences them.
        QVERIFY(quantity && price);
        // 1234.5 × -3.5 is -4320.75, and the positive form drops the minus.
        QCOMPARE(OfficeNumber::documentDisplayPositive(*quantity * *price), QStringLiteral("4\u00A0320,75"));
        // A missing product can be handed over as it is and shows as a dash, so callers need no
        // text of their own for that case.
        QCOMPARE(OfficeNumber::documentDisplayPositive(std::optional<ExactDecimal>()), QStringLiteral("—"));
    }

    // A table cell keeps what it cannot read. Numbers are rewritten with the wanted decimals,
    // blank texts become a dash, and other texts come back unchanged.
    void decimalCells_data()
    {
        const QString nbsp(QChar(0x00A0));
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("shown");
        QTest::newRow("three decimals") << "2" << 3 << "2,000";
        QTest::newRow("comma read as point") << " 10,5 " << 2 << "10,50";
        QTest::newRow("grouped") << "1234567.125" << 2 << "1" + nbsp + "234" + nbsp + "567,13";
        // Exactly half of the last place wanted, so it rounds up to 0,0001.
        QTest::newRow("four decimals") << "0.00005" << 4 << "0,0001";
        QTest::newRow("negative zero") << "-0.001" << 2 << "0,00";
        QTest::newRow("negative tie") << "-2.675" << 2 << "-2,68";
        QTest::newRow("empty") << "" << 2 << "—";
        QTest::newRow("blank") << "   " << 2 << "—";
        // With both marks the cell is not taken for a number and stays as it came, although
        // documentDisplayPositive would read it.
        QTest::newRow("thousands kept as typed") << "1.234,5" << 3 << "1.234,5";
        // The blanks around the words stay too; trimming is part of reading a number, not of
        // keeping a text.
        QTest::newRow("words kept as typed") << " n/d " << 2 << " n/d ";
        QTest::newRow("exponent kept as typed") << "1e3" << 2 << "1e3";
    }

    void decimalCells()
    {
        QFETCH(QString, text);
        QFETCH(int, decimals);
        QFETCH(QString, shown);
        QCOMPARE(OfficeNumber::decimalCell(text, decimals), shown);
    }

    // Balances are read to four decimals and written back with all four, a point and no grouping,
    // so "0,0005" must come back as 0.0005 with its zeros.
    void accountTenThousandths_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("balance");
        QTest::newRow("thousands point, decimal comma") << "1.234,5" << "1234.5000";
        QTest::newRow("four decimals") << "0,0005" << "0.0005";
        QTest::newRow("negative") << "-12.3456" << "-12.3456";
        QTest::newRow("empty") << "" << "0.0000";
        QTest::newRow("blanks") << " 1 000 " << "1000.0000";
        // The whole part alone has 30 digits, so neither a double nor a 64-bit integer could carry
        // this balance through unchanged.
        QTest::newRow("30 digits") << "123456789012345678901234567890.1234" << "123456789012345678901234567890.1234";
    }

    void accountTenThousandths()
    {
        QFETCH(QString, text);
        QFETCH(QString, balance);
        QCOMPARE(OfficeNumber::accountBalanceText(OfficeNumber::accountTenThousandths(text)), balance);
    }

    // Account amounts are refused where the debt reader would round: a fifth decimal is an error,
    // so a balance is not altered silently.
    void accountRefusesWhatDoesNotRead_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("five decimals") << "1.00005";
        QTest::newRow("two commas") << "1,2,3";
        // The point goes, the comma becomes the mark: five decimals.
        QTest::newRow("English thousands") << "1,234.56";
        QTest::newRow("words") << "abc";
        QTest::newRow("trailing point") << "5.";
    }

    void accountRefusesWhatDoesNotRead()
    {
        QFETCH(QString, text);
        // The sentence differs from the one for debts, so the two readers need their own messages.
        QCOMPARE(thrownMessage([&] { OfficeNumber::accountTenThousandths(text); }),
                 QStringLiteral("Valor monetário inválido na conta corrente"));
    }

    // A plain text-to-double reading for sorting: at most one mark, point or comma, and digits on
    // at least one side of it. Cells that are not numbers give no value instead of zero, so they
    // can be told from a real zero.
    void sortValueReadsNumbersOnly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("number");
        QTest::addColumn<double>("value");
        QTest::newRow("point") << "1234.56" << true << 1234.56;
        QTest::newRow("comma") << " -36,54 " << true << -36.54;
        // Looser than the debt reader, which refuses ",5"; here the missing whole part counts as
        // zero.
        QTest::newRow("sign and no integer") << "+,5" << true << 0.5;
        QTest::newRow("trailing mark") << "5." << true << 5.0;
        QTest::newRow("leading zeros") << "007" << true << 7.0;
        // Read as a double reads the text, to the last bit, whether the digits fit the exact
        // quick reading or not.
        QTest::newRow("fifteen digits") << "-1234567890,12345" << true << QStringLiteral("-1234567890.12345").toDouble();
        QTest::newRow("many decimals") << "0,000123456789012345" << true << QStringLiteral("0.000123456789012345").toDouble();
        // Whole numbers of sixteen digits may pass 2^53, which is 9007199254740992, and past it a
        // double cannot hold each one. Reading the digits as a whole number and dividing
        // afterwards is then no longer exact in general.
        QTest::newRow("sixteen digits") << "1234567890123,456" << true << QStringLiteral("1234567890123.456").toDouble();
        QTest::newRow("more decimals than powers") << "1,00000000000000000000001" << true
                                                   << QStringLiteral("1.00000000000000000000001").toDouble();
        // Grouped amounts are not read here, so cells with both marks do not sort as numbers.
        QTest::newRow("two marks") << "1.234,56" << false << 0.0;
        QTest::newRow("two commas") << "1,2,3" << false << 0.0;
        QTest::newRow("sign alone") << "-" << false << 0.0;
        QTest::newRow("mark alone") << "," << false << 0.0;
        QTest::newRow("blank") << "  " << false << 0.0;
        QTest::newRow("exponent") << "1e3" << false << 0.0;
        QTest::newRow("inner space") << "1 000" << false << 0.0;
        // A Unicode digit test would accept these characters, so the check has to be for 0 to 9.
        QTest::newRow("Arabic-Indic digits") << QStringLiteral("\u0661\u0662") << false << 0.0;
    }

    void sortValueReadsNumbersOnly()
    {
        QFETCH(QString, text);
        QFETCH(bool, number);
        QFETCH(double, value);
        const std::optional<double> read = OfficeNumber::sortValue(text);
        // Comes before the dereference: if a number was expected and none was read, the test
        // function returns here.
        QCOMPARE(read.has_value(), number);
        // QCOMPARE lets doubles differ slightly, hence the plain == below; 17 significant digits
        // in the message are enough to tell two different doubles apart. In the refused rows the
        // 0.0 is a filler and is not compared.
        if (number) {
            // Exact: a sort must order two amounts as their numbers order.
            QVERIFY2(*read == value, qPrintable(QString::number(*read, 'g', 17)));
        }
    }
};

// The include that follows brings in the meta-object code for the Q_OBJECT class above, which Qt
// Test needs to find the slots.
QTEST_MAIN(TestOfficeMoney)
#include "tst_office_money.moc"
