/*
 * Checks that what a user types in a field is either turned into one plain stored form or refused
 * with a reason that can be put into words in several languages. The table tests share the columns
 * of addColumns() and end in verify(), which compares the stored value or looks for a few words in
 * the Portuguese sentence. The later tests go over one refusal of each kind and check its sentence
 * in other languages, against the placeholders, the back end's wording and the Portuguese text. Qt
 * pairs each test with its table by name, so a slot and its _data function must be renamed
 * together.
 */
#include "core/texts/field_rule_text.h"
#include "core/texts/pos_text.h"
#include "handlers/field_rule_words.h"
#include "platform/field_rules.h"

#include <QRegularExpression>
#include <QTest>

namespace {
// The refusal words in the tables are Portuguese, so the language is fixed here and doesn't depend
// on the machine that runs the tests.
QString fieldRulesInPortuguese(const FieldRules::Checked &checked)
{
    return FieldRuleText::sentence(checked, PosText::fromCode(QStringLiteral("pt")));
}

// One refusal of every kind the rules give, with the values they fill in.
QList<std::pair<const char *, FieldRules::Checked>> fieldRulesEveryRefusal()
{
    // The bounds are written in the stored form, with a decimal point. Of the values tried against
    // them below, -6 lies under -5 and 100 lies over 99.5.
    FieldRules::NumberRule between;
    between.minimum = QStringLiteral("-5");
    between.maximum = QStringLiteral("99.5");
    return {
        {"required", FieldRules::amount(QString(), true)},
        {"not a number", FieldRules::amount(QStringLiteral("doze"))},
        {"whole", FieldRules::wholeNumber(QStringLiteral("1,5"))},
        {"decimals", FieldRules::amount(QStringLiteral("1,555"))},
        {"negative", FieldRules::amount(QStringLiteral("-1"))},
        {"below", FieldRules::number(QStringLiteral("-6"), between)},
        {"above", FieldRules::number(QStringLiteral("100"), between)},
        {"percentage", FieldRules::percentage(QStringLiteral("101"))},
        {"quantity zero", FieldRules::quantity(QStringLiteral("0"))},
        {"date form", FieldRules::date(QStringLiteral("24 de dezembro"))},
        {"iso date form", FieldRules::isoDate(QStringLiteral("24/12/2026"))},
        {"no such day", FieldRules::date(QStringLiteral("31/02/2026"))},
        {"date before", FieldRules::dateNotBefore(QStringLiteral("01/03/2026"), QStringLiteral("04/03/2026"))},
        {"tax id digits", FieldRules::taxId(QStringLiteral("12345678"))},
        {"tax id check digit", FieldRules::taxId(QStringLiteral("123456788"))},
        {"tax id form", FieldRules::taxId(QStringLiteral("B1234567"), QStringLiteral("ES"))},
        {"tax id characters", FieldRules::taxId(QStringLiteral("12#45"), QStringLiteral("BR"))},
        {"latitude", FieldRules::latitude(QStringLiteral("91"))},
        {"longitude", FieldRules::longitude(QStringLiteral("181"))},
        {"link", FieldRules::link(QStringLiteral("javascript:alert(1)"))},
        {"too long", FieldRules::text(QStringLiteral("abcdef"), 5)},
        {"e-mail", FieldRules::email(QStringLiteral("rui@"))},
        {"unlock pattern", FieldRules::unlockPattern(QStringLiteral("ZZZ-999"))},
    };
}
} // namespace

// Each case: the text typed, the check's value when accepted, or a word of its sentence when
// refused (so the table reads as the rule, not as a copy of the sentences).
class TestFieldRules : public QObject
{
    Q_OBJECT

private:
    // A row fills its columns in the order they were added, so a table with columns of its own
    // adds them before calling this, and their values stand before the text.
    static void addColumns()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("refusal");
    }

    // Reads the expected columns of the current row itself, so it works only inside a test whose
    // table called addColumns(). A failed check returns from here and not from the test, which is
    // why the tests call it last.
    static void verify(const FieldRules::Checked &checked)
    {
        QFETCH(QString, value);
        QFETCH(QString, refusal);
        // The refusal column alone decides which way a row goes. With value and refusal both
        // empty, the row says that the text is accepted and stands for no value.
        if (refusal.isEmpty()) {
            QVERIFY2(checked.ok(), qPrintable(fieldRulesInPortuguese(checked)));
            QCOMPARE(checked.value, value);
        } else {
            QVERIFY2(!checked.ok(), qPrintable(checked.value));
            // A part of the sentence is enough, in any case, so rewording the rest of it doesn't
            // break the table.
            QVERIFY2(fieldRulesInPortuguese(checked).contains(refusal, Qt::CaseInsensitive), qPrintable(fieldRulesInPortuguese(checked)));
            // A refused check must not carry a value, or a caller that forgot to ask ok() could
            // store it.
            QVERIFY(checked.value.isEmpty());
        }
    }

private Q_SLOTS:
    void prices_data()
    {
        addColumns();
        // The stored form has a decimal point and no closing zeros, so 12,50 and 12.5 end up the
        // same.
        QTest::newRow("decimal comma") << "12,50" << "12.5" << "";
        QTest::newRow("decimal point") << "12.5" << "12.5" << "";
        QTest::newRow("grouped with points") << "1.234.567,80" << "1234567.8" << "";
        // A comma followed later by a point is read as grouping, which gives 1234.5; compare the
        // last row of this table, where the comma stands alone.
        QTest::newRow("grouped with commas, point decimal") << "1,234.5" << "1234.5" << "";
        QTest::newRow("grouped with blanks") << "1 234,5" << "1234.5" << "";
        // Number formatting in some locales groups with a no-break blank, so pasted text may hold
        // one; it counts like an ordinary blank.
        QTest::newRow("no-break blank") << QStringLiteral("12\u00a0345") << "12345" << "";
        QTest::newRow("leading zeros and plus") << "+007,10" << "7.1" << "";
        QTest::newRow("half a unit") << ",5" << "0.5" << "";
        QTest::newRow("zero") << "0" << "0" << "";
        // The sign is dropped, so zero has a single stored form and isn't refused as negative.
        QTest::newRow("minus zero is zero") << "-0,00" << "0" << "";
        // Blanks alone count as an empty field, and the rule in prices() doesn't require a value.
        QTest::newRow("empty is no value") << "  " << "" << "";
        QTest::newRow("letters") << "abc" << "" << "número";
        QTest::newRow("letters after digits") << "12abc" << "" << "número";
        QTest::newRow("exponent") << "1e3" << "" << "número";
        QTest::newRow("two commas") << "1,2,3" << "" << "número";
        // Groups after the first must hold three digits, and "23" and "4" do not.
        QTest::newRow("bad groups") << "1.23.4,5" << "" << "número";
        // One number may not mix two grouping signs, even when each group has its three digits.
        QTest::newRow("blank and point groups") << "1 234.567,1" << "" << "número";
        QTest::newRow("only a sign") << "-" << "" << "número";
        // prices() sets nothing but the decimals, so refusing numbers below zero is part of the
        // rule's defaults.
        QTest::newRow("negative") << "-3" << "" << "negativo";
        // A lone comma is taken as the decimal sign and not as grouping, so this is 1.234 with
        // three decimals, one more than the rule allows, and not one thousand two hundred and
        // thirty-four.
        QTest::newRow("too many decimals") << "1,234" << "" << "2 casas";
    }

    void prices()
    {
        QFETCH(QString, text);
        FieldRules::NumberRule rule;
        rule.decimals = 2;
        verify(FieldRules::number(text, rule));
    }

    void ranges_data()
    {
        QTest::addColumn<QString>("minimum");
        QTest::addColumn<QString>("maximum");
        addColumns();
        // ranges() writes the row's own bounds over the rule's defaults, which is why -3 passes
        // here and is refused in prices().
        QTest::newRow("signed allowed") << "" << "" << "-3" << "-3" << "";
        // Both bounds belong to the range: -5 is accepted at a minimum of -5, and 99,99 at a
        // maximum of 99.99 two rows on.
        QTest::newRow("at the minimum") << "-5" << "5" << "-5" << "-5" << "";
        QTest::newRow("below the minimum") << "-5" << "5" << "-5,01" << "" << "inferior a -5";
        QTest::newRow("at the maximum") << "1" << "99.99" << "99,99" << "99.99" << "";
        // The bound is given as 99.99 but worded with a comma, in the reader's form.
        QTest::newRow("above the maximum") << "1" << "99.99" << "100" << "" << "superior a 99,99";
        // These numbers are too long for a double or a 64-bit integer to hold exactly; converted
        // to a double, the value would lose its final .5.
        QTest::newRow("big numbers compare by digits") << "0" << "1000000000000000000001"
                                                       << "1000000000000000000000,5" << "1000000000000000000000.5" << "";
        // By digits alone 2.5 is more than 2 and would seem to be past the maximum; below zero the
        // order turns round, and -2.5 lies between -10 and -2.
        QTest::newRow("negatives compare reversed") << "-10" << "-2" << "-2,5" << "-2.5" << "";
    }

    void ranges()
    {
        QFETCH(QString, minimum);
        QFETCH(QString, maximum);
        QFETCH(QString, text);
        FieldRules::NumberRule rule;
        rule.minimum = minimum;
        rule.maximum = maximum;
        verify(FieldRules::number(text, rule));
    }

    void wholeNumbersAndPercentages_data()
    {
        QTest::addColumn<bool>("percent");
        addColumns();
        QTest::newRow("quantity") << false << "3" << "3" << "";
        QTest::newRow("quantity with decimals") << false << "3,5" << "" << "inteiro";
        QTest::newRow("negative quantity") << false << "-3" << "" << "negativo";
        QTest::newRow("percentage") << true << "12,5" << "12.5" << "";
        QTest::newRow("whole percentage") << true << "100" << "100" << "";
        QTest::newRow("over a hundred") << true << "150" << "" << "0 a 100";
        // A percentage below zero gets the sentence with the range 0 to 100, not the one about
        // negative numbers that the quantity above gets.
        QTest::newRow("below zero") << true << "-1" << "" << "0 a 100";
        // Text that is no number at all is told so and isn't given the range; latitudes and
        // longitudes do this the other way.
        QTest::newRow("percentage in letters") << true << "dez" << "" << "número";
        QTest::newRow("percentage too precise") << true << "1,234" << "" << "casas";
    }

    void wholeNumbersAndPercentages()
    {
        QFETCH(bool, percent);
        QFETCH(QString, text);
        verify(percent ? FieldRules::percentage(text) : FieldRules::wholeNumber(text));
    }

    void dates_data()
    {
        QTest::addColumn<QString>("start");
        addColumns();
        // Read as 5 March: in a date with slashes the day comes first, whatever the machine's
        // locale.
        QTest::newRow("day first") << "" << "05/03/2026" << "2026-03-05" << "";
        QTest::newRow("day first with dashes") << "" << "5-3-2026" << "2026-03-05" << "";
        QTest::newRow("year first") << "" << "2026-03-05" << "2026-03-05" << "";
        QTest::newRow("leap day") << "" << "29/02/2028" << "2028-02-29" << "";
        // The form is right but 2026 is not a leap year, so the reader is told that the day
        // doesn't exist and not how to write a date.
        QTest::newRow("no leap day") << "" << "29/02/2026" << "" << "não existe";
        QTest::newRow("month thirteen") << "" << "2026-13-45" << "" << "não existe";
        QTest::newRow("day 32") << "" << "32/01/2026" << "" << "não existe";
        QTest::newRow("words") << "" << "amanhã" << "" << "dd/mm/aaaa";
        // The century isn't guessed: a year of two digits is refused as a wrong form.
        QTest::newRow("two-digit year") << "" << "05/03/26" << "" << "dd/mm/aaaa";
        // The same day is allowed, and the two dates needn't be typed in the same form.
        QTest::newRow("end on its start") << "2026-03-05" << "05/03/2026" << "2026-03-05" << "";
        QTest::newRow("end before start") << "05/03/2026" << "04/03/2026" << "" << "anterior a 05/03/2026";
        // A start that can't be read sets no limit, so the end is judged on its own and a mistake
        // in one field isn't reported at the other.
        QTest::newRow("start not read") << "?" << "04/03/2026" << "2026-03-04" << "";
    }

    void dates()
    {
        QFETCH(QString, start);
        QFETCH(QString, text);
        // The rows about a single date go through the same call with no start given, so there is
        // nothing to compare them with.
        verify(FieldRules::dateNotBefore(text, start));
    }

    // A date or a bound in a refusal is written as the reader's language writes it.
    void refusalValuesInTheReadersForm_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("date");
        QTest::addColumn<QString>("shown");
        // The full stop belongs to the expected text: it shows that the sentence ends right after
        // the bound.
        QTest::newRow("pt bound") << "pt" << false << "inferior a 0,5.";
        QTest::newRow("en bound") << "en-GB" << false << "less than 0.5";
        QTest::newRow("ga bound") << "ga" << false << "0.5";
        QTest::newRow("de bound") << "de" << false << "0,5";
        QTest::newRow("pt date") << "pt" << true << "anterior a 04/03/2026.";
        QTest::newRow("en date") << "en-GB" << true << "04/03/2026";
        QTest::newRow("de date") << "de" << true << "04.03.2026";
        QTest::newRow("nl date") << "nl" << true << "04-03-2026";
    }
    void refusalValuesInTheReadersForm()
    {
        QFETCH(QString, language);
        QFETCH(bool, date);
        QFETCH(QString, shown);
        FieldRules::NumberRule rule;
        // The bound is set with a point and 0,1 is typed with a comma, so a comma or a point in
        // the sentence comes from the language and isn't copied from either.
        rule.minimum = QStringLiteral("0.5");
        const FieldRules::Checked checked = date
            ? FieldRules::dateNotBefore(QStringLiteral("01/03/2026"), QStringLiteral("04/03/2026"))
            : FieldRules::number(QStringLiteral("0,1"), rule);
        const QString sentence = FieldRuleText::sentence(checked, PosText::fromCode(language));
        QVERIFY2(sentence.contains(shown), qPrintable(sentence));
    }

    void taxIds_data()
    {
        QTest::addColumn<QString>("country");
        addColumns();
        // The ninth digit is a check on the others. The first eight times 9 down to 2 add up to
        // 156, which leaves 2 when divided by 11, and 11 - 2 = 9.
        QTest::newRow("portuguese") << "PT" << "123456789" << "123456789" << "";
        // The eight nines add up to 396, a multiple of 11; a remainder of 0 gives the check digit
        // 0.
        QTest::newRow("final consumer") << "" << "999 999 990" << "999999990" << "";
        QTest::newRow("with its prefix") << "PT" << "PT 501 964 843" << "501964843" << "";
        // The first eight digits call for a 9, as in the first row, so an 8 at the end is refused.
        QTest::newRow("wrong check digit") << "PT" << "123456788" << "" << "dígito de controlo";
        QTest::newRow("first digit never used") << "PT" << "012345675" << "" << "dígito de controlo";
        QTest::newRow("eight digits") << "PT" << "12345678" << "" << "9 algarismos";
        QTest::newRow("letters") << "PT" << "12345678A" << "" << "9 algarismos";
        // Only the country's prefix is taken off; the B belongs to the number and stays.
        QTest::newRow("spanish") << "ES" << "ESB12345678" << "B12345678" << "";
        QTest::newRow("spanish too short") << "ES" << "B1234567" << "" << "ES";
        QTest::newRow("dutch") << "NL" << "NL123456789B01" << "123456789B01" << "";
        // Greek tax numbers start with EL although the country's code is GR, so the prefix can't
        // simply be compared with the country.
        QTest::newRow("greek prefix") << "GR" << "EL123456789" << "123456789" << "";
        QTest::newRow("german letters") << "DE" << "DE12345678X" << "" << "DE";
        // For a country without a rule of its own the punctuation is dropped and the letters and
        // digits are kept; the next row shows that other symbols are refused and not dropped.
        QTest::newRow("elsewhere") << "BR" << "12.345.678/0001-95" << "12345678000195" << "";
        QTest::newRow("elsewhere with symbols") << "BR" << "12#45" << "" << "letras e algarismos";
        QTest::newRow("empty") << "PT" << "" << "" << "";
    }

    void taxIds()
    {
        QFETCH(QString, country);
        QFETCH(QString, text);
        verify(FieldRules::taxId(text, country));
    }

    void coordinates_data()
    {
        QTest::addColumn<bool>("isLatitude");
        addColumns();
        QTest::newRow("lisbon latitude") << true << "38,7223" << "38.7223" << "";
        // The poles themselves belong to the range, just as 180 does for longitudes.
        QTest::newRow("south pole") << true << "-90" << "-90" << "";
        QTest::newRow("beyond a pole") << true << "91" << "" << "-90 a 90";
        // Letters get the range sentence here, whereas a percentage in letters is told that it
        // isn't a number.
        QTest::newRow("latitude in letters") << true << "norte" << "" << "-90 a 90";
        QTest::newRow("lisbon longitude") << false << "-9.1393" << "-9.1393" << "";
        QTest::newRow("date line") << false << "180" << "180" << "";
        QTest::newRow("beyond the date line") << false << "-180,5" << "" << "-180 a 180";
    }

    void coordinates()
    {
        QFETCH(bool, isLatitude);
        QFETCH(QString, text);
        verify(isLatitude ? FieldRules::latitude(text) : FieldRules::longitude(text));
    }

    // The rules both the service desk's forms and the back end read a value by its type with.
    void typedValues_data()
    {
        QTest::addColumn<QString>("type");
        addColumns();
        QTest::newRow("amount") << "money" << "1.234,50" << "1234.5" << "";
        // The closing zeros don't help: a lone comma is the decimal sign, and three decimals are
        // one too many even when dropping the zeros would leave 12.5.
        QTest::newRow("amount, three decimals") << "money" << "12,500" << "" << "2 casas";
        QTest::newRow("amount, eleven whole digits") << "number" << "12345678901" << "" << "superior";
        QTest::newRow("amount, nan") << "numeric" << "nan" << "" << "número";
        QTest::newRow("amount, inf") << "money" << "inf" << "" << "número";
        QTest::newRow("amount, a lone comma") << "money" << "," << "" << "número";
        QTest::newRow("amount, negative") << "money" << "-1" << "" << "negativo";
        QTest::newRow("percent") << "percent" << "12,5" << "12.5" << "";
        QTest::newRow("percent past 100") << "percent" << "100,01" << "" << "0 a 100";
        // 10.5 is within 0 to 100 but still refused, because progress is counted in whole numbers.
        QTest::newRow("progress in tenths") << "progress" << "10,5" << "" << "inteiro";
        // A time after the day is kept as typed, while other words after it, as in the next row,
        // make the whole value a wrong form.
        QTest::newRow("day and time") << "date" << "2026-12-24 10:15" << "2026-12-24 10:15" << "";
        QTest::newRow("day with words after it") << "date" << "2026-12-24 lixo" << "" << "aaaa-mm-dd";
        // Typed values take only the year-first form, unlike the date fields tested in dates(),
        // which also read 24/12/2026.
        QTest::newRow("day first") << "date" << "24/12/2026" << "" << "aaaa-mm-dd";
        QTest::newRow("30 February") << "date" << "2026-02-30" << "" << "não existe";
        QTest::newRow("month 13") << "date" << "2026-13-45" << "" << "não existe";
        // 250 characters are the last length accepted and 251 the first refused; for the long text
        // the limit is 2000.
        QTest::newRow("text at its limit") << "text" << QString(250, u'a') << QString(250, u'a') << "";
        QTest::newRow("text one over") << "text" << QString(251, u'a') << "" << "250";
        QTest::newRow("long text one over") << "textarea" << QString(2001, u'a') << "" << "2000";
        // A value of this type isn't compared with a list here: only its length is checked, as the
        // next row shows. Whether it is one of the choices is what choice() tests.
        QTest::newRow("a choice is taken as it is") << "lov" << "ZZZ" << "ZZZ" << "";
        QTest::newRow("a choice past a text's length") << "lov" << QString(251, u'z') << "" << "250";
        QTest::newRow("a colour of the list, any case") << "color" << "teal" << "teal" << "";
        QTest::newRow("a colour by its code") << "color" << "#1b7485" << "#1b7485" << "";
        QTest::newRow("a colour of no list") << "color" << "ZZZ" << "" << "lista";
        // Starting with # isn't enough to count as a colour code: the whole text has to be one, so
        // nothing can follow it.
        QTest::newRow("a colour with a style after it") << "color" << "#GGG; background:url(x)" << "" << "lista";
    }

    void choices_data()
    {
        addColumns();
        QTest::newRow("one of the list") << "High" << "High" << "";
        QTest::newRow("none chosen") << "" << "" << "";
        // The value is compared letter for letter, so "high" isn't taken for "High".
        QTest::newRow("another case is another value") << "high" << "" << "lista";
        QTest::newRow("not in the list") << "ZZZ" << "" << "lista";
    }

    void choices()
    {
        QFETCH(QString, text);
        verify(FieldRules::choice(text, {QStringLiteral("High"), QStringLiteral("Medium"), QStringLiteral("Low")}));
    }

    void unlockPatterns_data()
    {
        addColumns();
        QTest::newRow("drawn through three dots") << "1-5-9" << "1-5-9" << "";
        QTest::newRow("one dot") << "5" << "5" << "";
        // Blanks around the pattern are cut off, and nine dots are the most there can be, since
        // none may come twice.
        QTest::newRow("all nine") << " 9-8-7-6-5-4-3-2-1 " << "9-8-7-6-5-4-3-2-1" << "";
        QTest::newRow("none drawn") << "" << "" << "";
        QTest::newRow("letters and a dot that is none") << "ZZZ-999" << "" << "1 a 9";
        QTest::newRow("dot 0") << "0-1-2" << "" << "1 a 9";
        // The form is right here, so the sentence is about the repeated dot and not about the
        // range 1 to 9.
        QTest::newRow("a dot twice") << "1-2-1" << "" << "uma só vez";
        // Each part between dashes is a single dot from 1 to 9; 12 isn't read as dot 1 followed by
        // dot 2.
        QTest::newRow("two digits as one dot") << "12-3" << "" << "1 a 9";
        QTest::newRow("joined otherwise") << "1,2,3" << "" << "1 a 9";
        QTest::newRow("a dash at the end") << "1-2-" << "" << "1 a 9";
    }

    void unlockPatterns()
    {
        QFETCH(QString, text);
        verify(FieldRules::unlockPattern(text));
    }

    void typedValues()
    {
        QFETCH(QString, type);
        QFETCH(QString, text);
        // The type picks the rule, so one call covers amounts, percentages, dates, texts, choices
        // and colours.
        verify(FieldRules::typedValue(type, text));
    }

    void quantities_data()
    {
        addColumns();
        // A quantity may have four decimals, two more than an amount of money.
        QTest::newRow("four decimals") << "1,2345" << "1.2345" << "";
        QTest::newRow("five decimals") << "1,23456" << "" << "4 casas";
        // The value must be above zero, so zero is refused although it isn't negative.
        QTest::newRow("zero") << "0" << "" << "maior que zero";
        QTest::newRow("eight whole digits") << "10000000" << "" << "superior";
    }

    void quantities()
    {
        QFETCH(QString, text);
        verify(FieldRules::quantity(text));
    }

    void requiredFieldsRefuseEmpty()
    {
        FieldRules::NumberRule rule;
        rule.required = true;
        QVERIFY(!FieldRules::number(QString(), rule).ok());
        // A blank counts as empty here too, so it doesn't satisfy a required field.
        QVERIFY(!FieldRules::date(QStringLiteral(" "), true).ok());
        QVERIFY(!FieldRules::taxId(QString(), QStringLiteral("PT"), true).ok());
        // The way back from the stored form to the field: the point becomes a comma, the closing
        // zero goes and the thousands stay ungrouped.
        QCOMPARE(FieldRules::localNumber(QStringLiteral("1234.50")), QStringLiteral("1234,5"));
    }

    // A refusal is a key and its values: each screen words it in its language, with nothing
    // left unfilled, and the back end in the same Portuguese as the client's texts.
    void refusalsAreWordedInEachLanguage()
    {
        // Matches a name in braces, the mark that a value was never put into the sentence.
        static const QRegularExpression placeholder(QStringLiteral("\\{[A-Za-z]+\\}"));
        const QList<PosText> languages{PosText::fromCode(QStringLiteral("de")), PosText::fromCode(QStringLiteral("ga")),
                                       PosText::fromCode(QStringLiteral("pt-BR")), PosText::fromCode(QStringLiteral("eu"))};
        for (const auto &[name, checked] : fieldRulesEveryRefusal()) {
            // Comes first because an example that was accepted has no sentence, and the checks
            // below would then say nothing about wording.
            QVERIFY2(!checked.ok(), name);
            const QString pt = fieldRulesInPortuguese(checked);
            // A sentence equal to its key means that no text was found for it.
            QVERIFY2(pt != checked.refusal && !pt.contains(placeholder), qPrintable(pt));
            // The back end words refusals with its own function; the two sentences must match to
            // the letter, or a user would read the same refusal in two ways.
            QCOMPARE(fieldRuleWords(checked), pt);
            for (const PosText &texts : languages) {
                const QString shown = FieldRuleText::sentence(checked, texts);
                QVERIFY2(shown != checked.refusal && !shown.contains(placeholder), qPrintable(shown));
                // Brazilian Portuguese may well share a sentence with the Portuguese one, so only
                // the other languages have to differ; an equal sentence there points to a missing
                // translation.
                if (texts.translationCode() != u"pt-BR") {
                    QVERIFY2(shown != pt, qPrintable(QStringLiteral("%1 is Portuguese in %2").arg(shown, texts.translationCode())));
                }
            }
        }
    }

    void refusalsCarryTheirValues_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        // "abcdef" has 6 characters against a limit of 5, and both numbers have to appear in the
        // sentence, each in its own place.
        QTest::newRow("German") << "de" << "Höchstens 5 Zeichen erlaubt (jetzt 6).";
        QTest::newRow("Irish") << "ga" << "Ná cuir isteach níos mó ná 5 carachtar (tá 6 ann).";
        QTest::newRow("Portuguese") << "pt" << "Escreva no máximo 5 caracteres (tem 6).";
    }

    void refusalsCarryTheirValues()
    {
        QFETCH(QString, language);
        QFETCH(QString, expected);
        const FieldRules::Checked checked = FieldRules::text(QStringLiteral("abcdef"), 5);
        QCOMPARE(FieldRuleText::sentence(checked, PosText::fromCode(language)), expected);
        // Three characters fit within five, and a check that was accepted gives no sentence at
        // all.
        QCOMPARE(FieldRuleText::sentence(FieldRules::text(QStringLiteral("abc"), 5), PosText::fromCode(language)), QString());
    }
};

QTEST_MAIN(TestFieldRules)
#include "tst_field_rules.moc"
