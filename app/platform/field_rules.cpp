/*
 * Checks text typed into form fields and turns it into a value to store, or into a refusal key
 * with the values its message needs. Numbers go through fieldParse into digit strings and are
 * compared as strings, so no amount is rounded by floating point. Dates go through fieldReadDate
 * or, for the ISO form, through isoDate. The field checks settle blank input first through
 * fieldEmpty, then test the form, then the range, and the first failure is the one reported. The
 * state kept between calls is constant tables and patterns built on first use.
 */
#include "platform/field_rules.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {
// Space, no-break space and narrow no-break space, the blanks that group digits in formatted
// numbers. A tab is not one of them, so a tab inside a number makes it unreadable.
bool fieldIsBlank(QChar c)
{
    return c == u' ' || c == QChar(0x00A0) || c == QChar(0x202F);
}

// ASCII digits only. QChar::isDigit() also accepts the digits of other scripts, which would upset
// the comparisons further down, since they order digits by their character codes.
bool fieldIsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// False for empty text, so a caller that allows an empty part has to test for that first.
bool fieldAllDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), fieldIsDigit);
}

// "1 234", "1.234.567": a first group of one to three digits, then groups of three.
bool fieldGroupsOfThree(const QStringList &groups)
{
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const QString &group = groups.at(i);
        // An empty group fails here too, so two blanks in a row, or a mark at the end as in
        // "1.234.", make the number unreadable.
        if (!fieldAllDigits(group) || group.size() > 3 || (i > 0 && group.size() != 3)) {
            return false;
        }
    }
    return true;
}

// A decimal in normal form: "-012,500" becomes negative, "12", "5" with three typed decimals.
// Equal numbers have equal sign, integer and fraction, and the comparisons rely on that. Zero is
// never negative.
struct FieldDecimal
{
    bool negative = false;
    QString integer;  // no leading zeros, at least one digit
    QString fraction; // no trailing zeros
    qsizetype typedDecimals = 0; // as typed, trailing zeros too: "12,500" has three
};

// Writes the normal form with a point and no grouping. fieldParse reads it back as the same
// number, because a single point is taken as the decimal mark.
QString fieldDecimalText(const FieldDecimal &value)
{
    QString out = value.negative ? QStringLiteral("-") : QString();
    out += value.integer;
    if (!value.fraction.isEmpty()) {
        out += QLatin1Char('.') + value.fraction;
    }
    return out;
}

// Reads a number in either the comma or the point convention, or gives nothing when the text is
// not clearly one number. A single mark is taken as decimal, so "1.234" is a little over one,
// while "1.234.567" is over a million.
std::optional<FieldDecimal> fieldParse(const QString &input)
{
    QString text = input.trimmed();
    FieldDecimal out;
    // U+2212 is the typographic minus sign, which arrives with pasted text. One sign is taken off;
    // a second one, as in "+-5", stays in the text and fails the digit test later.
    if (text.startsWith(u'-') || text.startsWith(QChar(0x2212))) {
        out.negative = true;
        text.remove(0, 1);
    } else if (text.startsWith(u'+')) {
        text.remove(0, 1);
    }
    // Trimmed again so that a blank after the sign, as in "- 5", does not count as a group
    // separator.
    text = text.trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    const qsizetype comma = text.lastIndexOf(u',');
    const qsizetype point = text.lastIndexOf(u'.');
    const qsizetype commas = text.count(u',');
    const qsizetype points = text.count(u'.');
    // A null QChar stands for "no such mark" in the tests below.
    QChar decimalMark;
    QChar groupMark;
    // With both marks present the later one is the decimal mark: "1.234,56" and "1,234.56" both
    // give 1234.56. It may occur once, so "1.234,5,6" is refused.
    if (commas > 0 && points > 0) {
        decimalMark = comma > point ? QChar(u',') : QChar(u'.');
        groupMark = comma > point ? QChar(u'.') : QChar(u',');
        if (text.count(decimalMark) != 1) {
            return std::nullopt;
        }
    } else if (commas == 1) {
        decimalMark = u',';
    } else if (points == 1) {
        decimalMark = u'.';
    } else if (points > 1) {
        // Several points and no comma can only be grouping.
        groupMark = u'.';
    } else if (commas > 1) {
        // Repeated commas without a point are not taken as grouping: "1,234,567" is refused
        // although "1.234.567" reads.
        return std::nullopt;
    }
    QString whole = text;
    QString fraction;
    if (!decimalMark.isNull()) {
        const qsizetype at = text.indexOf(decimalMark);
        whole = text.left(at);
        fraction = text.mid(at + 1);
        // An empty fraction is allowed, so "12," reads as 12. Blanks are not allowed after the
        // decimal mark.
        if (!fraction.isEmpty() && !fieldAllDigits(fraction)) {
            return std::nullopt;
        }
    }
    // Groups: by the group mark, or by blanks; never both.
    const bool blanks = std::any_of(whole.begin(), whole.end(), fieldIsBlank);
    if (!groupMark.isNull() || blanks) {
        // Mixed grouping such as "1 234.567,8" is refused rather than guessed at.
        if (!groupMark.isNull() && blanks) {
            return std::nullopt;
        }
        QStringList groups;
        if (blanks) {
            QString current;
            for (QChar c : whole) {
                if (fieldIsBlank(c)) {
                    groups.append(current);
                    current.clear();
                } else {
                    current.append(c);
                }
            }
            // The last group has no blank after it, so the loop leaves it in current.
            groups.append(current);
        } else {
            groups = whole.split(groupMark);
        }
        // This has to come before the join, which loses the group lengths: "1234.567,8" is refused
        // here because its first group has four digits.
        if (!fieldGroupsOfThree(groups)) {
            return std::nullopt;
        }
        whole = groups.join(QString());
    }
    // A mark with no digits on either side is not a number. One side is enough: ",5" becomes 0.5
    // and "5," becomes 5.
    if (whole.isEmpty() && fraction.isEmpty()) {
        return std::nullopt;
    }
    if (!whole.isEmpty() && !fieldAllDigits(whole)) {
        return std::nullopt;
    }
    // fieldCompareMagnitude takes the longer integer part as the larger number, so leading zeros
    // must go; one digit stays.
    while (whole.size() > 1 && whole.startsWith(u'0')) {
        whole.remove(0, 1);
    }
    if (whole.isEmpty()) {
        whole = QStringLiteral("0");
    }
    // Counted before the trailing zeros are cut, otherwise "12,500" would report one decimal and
    // not three.
    out.typedDecimals = fraction.size();
    while (fraction.endsWith(u'0')) {
        fraction.chop(1);
    }
    out.integer = whole;
    out.fraction = fraction;
    // "-0,00" becomes plain zero, so it equals a minimum of zero and is not refused as negative.
    if (out.integer == u"0" && out.fraction.isEmpty()) {
        out.negative = false;
    }
    return out;
}

// Compares without the sign and gives -1, 0 or 1. It needs normal form: with no leading zeros,
// "100" beats "99" by length alone, and integers of equal length sort as text in numeric order.
int fieldCompareMagnitude(const FieldDecimal &a, const FieldDecimal &b)
{
    if (a.integer.size() != b.integer.size()) {
        return a.integer.size() < b.integer.size() ? -1 : 1;
    }
    if (const int c = a.integer.compare(b.integer); c != 0) {
        return c < 0 ? -1 : 1;
    }
    // Fractions are padded to one width before the text comparison: 0.5 against 0.25 compares "50"
    // with "25".
    const qsizetype width = std::max(a.fraction.size(), b.fraction.size());
    const int c = a.fraction.leftJustified(width, u'0').compare(b.fraction.leftJustified(width, u'0'));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int fieldCompare(const FieldDecimal &a, const FieldDecimal &b)
{
    if (a.negative != b.negative) {
        return a.negative ? -1 : 1;
    }
    // Between two negatives the larger magnitude is the smaller number, so -5 against -3 gives 1
    // for the magnitude and -1 as the result.
    const int magnitude = fieldCompareMagnitude(a, b);
    return a.negative ? -magnitude : magnitude;
}

// A bound as a refusal's value: a plain decimal with a point, which each reader writes with the
// decimal mark of its own language.
QString fieldPlainNumber(const QString &bound)
{
    const std::optional<FieldDecimal> value = fieldParse(bound);
    return value ? fieldDecimalText(*value) : bound;
}

// A refusal carries an empty value, the key of its message and the values that message needs.
FieldRules::Checked fieldRefused(const char *key, const FieldRules::Values &values = {})
{
    return FieldRules::Checked{QString(), QString::fromLatin1(key), values};
}

// A blank optional field is accepted with an empty value, so callers that go on to compare the
// value must test it for emptiness.
FieldRules::Checked fieldEmpty(bool required)
{
    return required ? fieldRefused("fieldRequired") : FieldRules::Checked{};
}

// "form" means that the text matches neither date pattern; "missing" means that it does, but names
// a day that does not exist or lies before 1900.
enum class FieldDateReading { ok, form, missing };

// Reads year-first dates with hyphens and day-first dates with slash, point or hyphen, so
// "03-04-2024" is 3 April. The four-digit year keeps the two patterns from matching the same text.
// *out is written only when the result is ok.
FieldDateReading fieldReadDate(const QString &input, QDate *out)
{
    static const QRegularExpression dayFirst(QStringLiteral("^(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{4})$"));
    static const QRegularExpression yearFirst(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    const QString text = input.trimmed();
    int year = 0;
    int month = 0;
    int day = 0;
    if (const QRegularExpressionMatch m = yearFirst.match(text); m.hasMatch()) {
        year = m.captured(1).toInt();
        month = m.captured(2).toInt();
        day = m.captured(3).toInt();
    } else if (const QRegularExpressionMatch d = dayFirst.match(text); d.hasMatch()) {
        day = d.captured(1).toInt();
        month = d.captured(2).toInt();
        year = d.captured(3).toInt();
    } else {
        return FieldDateReading::form;
    }
    const QDate date(year, month, day);
    // QDate does not roll over: 31/02/2024 is invalid, not a day in March.
    if (!date.isValid() || year < 1900) {
        return FieldDateReading::missing;
    }
    *out = date;
    return FieldDateReading::ok;
}

// The form of each European VAT number after its country prefix.
const QHash<QString, QString> &fieldVatForms()
{
    // The patterns carry no anchors; taxId() adds them. Greece stands under both EL and GR because
    // the lookup uses the country code as the caller gave it. The Swiss form starts with E because
    // only the first two letters of "CHE" are removed as prefix.
    static const QHash<QString, QString> forms{
        {QStringLiteral("AT"), QStringLiteral("U\\d{8}")},
        {QStringLiteral("BE"), QStringLiteral("[01]\\d{9}")},
        {QStringLiteral("BG"), QStringLiteral("\\d{9,10}")},
        {QStringLiteral("CH"), QStringLiteral("E\\d{9}(MWST|TVA|IVA)?")},
        {QStringLiteral("CY"), QStringLiteral("\\d{8}[A-Z]")},
        {QStringLiteral("CZ"), QStringLiteral("\\d{8,10}")},
        {QStringLiteral("DE"), QStringLiteral("\\d{9}")},
        {QStringLiteral("DK"), QStringLiteral("\\d{8}")},
        {QStringLiteral("EE"), QStringLiteral("\\d{9}")},
        {QStringLiteral("EL"), QStringLiteral("\\d{9}")},
        {QStringLiteral("GR"), QStringLiteral("\\d{9}")},
        {QStringLiteral("ES"), QStringLiteral("[A-Z0-9]\\d{7}[A-Z0-9]")},
        {QStringLiteral("FI"), QStringLiteral("\\d{8}")},
        {QStringLiteral("FR"), QStringLiteral("[A-HJ-NP-Z0-9]{2}\\d{9}")},
        {QStringLiteral("GB"), QStringLiteral("\\d{9}|\\d{12}|GD\\d{3}|HA\\d{3}")},
        {QStringLiteral("HR"), QStringLiteral("\\d{11}")},
        {QStringLiteral("HU"), QStringLiteral("\\d{8}")},
        {QStringLiteral("IE"), QStringLiteral("\\d{7}[A-W][A-IW]?|\\d[A-Z+*]\\d{5}[A-W]")},
        {QStringLiteral("IT"), QStringLiteral("\\d{11}")},
        {QStringLiteral("LT"), QStringLiteral("\\d{9}|\\d{12}")},
        {QStringLiteral("LU"), QStringLiteral("\\d{8}")},
        {QStringLiteral("LV"), QStringLiteral("\\d{11}")},
        {QStringLiteral("MT"), QStringLiteral("\\d{8}")},
        {QStringLiteral("NL"), QStringLiteral("\\d{9}B\\d{2}")},
        {QStringLiteral("NO"), QStringLiteral("\\d{9}(MVA)?")},
        {QStringLiteral("PL"), QStringLiteral("\\d{10}")},
        {QStringLiteral("RO"), QStringLiteral("\\d{2,10}")},
        {QStringLiteral("SE"), QStringLiteral("\\d{12}")},
        {QStringLiteral("SI"), QStringLiteral("\\d{8}")},
        {QStringLiteral("SK"), QStringLiteral("\\d{10}")},
    };
    return forms;
}

FieldRules::Checked fieldCoordinate(const QString &text, bool required, const QString &limit, const char *refusal)
{
    // Settled here because any refusal by number() below is replaced with the coordinate's own
    // message, which would hide that a required field is blank.
    if (text.trimmed().isEmpty()) {
        return fieldEmpty(required);
    }
    FieldRules::NumberRule rule;
    // The range is symmetric: a limit of "90" allows -90 to 90, both ends included.
    rule.minimum = QLatin1Char('-') + limit;
    rule.maximum = limit;
    const FieldRules::Checked checked = FieldRules::number(text, rule);
    return checked.ok() ? checked : fieldRefused(refusal);
}
} // namespace

// The common path of the numeric checks: blank, readable, decimals, minimum, maximum, in that
// order. An accepted value comes back in normal form, so "1.234,50" gives "1234.5".
FieldRules::Checked FieldRules::number(const QString &text, const NumberRule &rule)
{
    if (text.trimmed().isEmpty()) {
        return fieldEmpty(rule.required);
    }
    const std::optional<FieldDecimal> value = fieldParse(text);
    if (!value) {
        return fieldRefused("fieldNotNumber");
    }
    // For "12,500" this is three when decimals count as typed and one otherwise, so a limit of two
    // refuses the first and accepts the second.
    const qsizetype decimals = rule.decimalsAsTyped ? value->typedDecimals : value->fraction.size();
    // A negative limit turns the decimals check off.
    if (rule.decimals >= 0 && decimals > rule.decimals) {
        return rule.decimals == 0 ? fieldRefused("fieldWholeNumber")
                                  : fieldRefused("fieldDecimals", {{QStringLiteral("decimals"), rule.decimals}});
    }
    // A bound that does not read as a number, such as an empty one, sets no limit. The bound
    // itself is allowed.
    if (const std::optional<FieldDecimal> minimum = fieldParse(rule.minimum);
        minimum && fieldCompare(*value, *minimum) < 0) {
        // Compared in normal form, so a minimum written "0,00" gets the message about negative
        // numbers too.
        if (fieldDecimalText(*minimum) == u"0") {
            return fieldRefused("fieldNegative");
        }
        return fieldRefused("fieldBelowMinimum", {{QStringLiteral("minimum"), fieldPlainNumber(rule.minimum)}});
    }
    if (const std::optional<FieldDecimal> maximum = fieldParse(rule.maximum);
        maximum && fieldCompare(*value, *maximum) > 0) {
        return fieldRefused("fieldAboveMaximum", {{QStringLiteral("maximum"), fieldPlainNumber(rule.maximum)}});
    }
    return Checked{fieldDecimalText(*value), QString(), {}};
}

FieldRules::Checked FieldRules::wholeNumber(const QString &text, const QString &minimum, const QString &maximum,
                                            bool required)
{
    NumberRule rule;
    rule.minimum = minimum;
    rule.maximum = maximum;
    // With no decimals allowed, number() answers "2,5" with fieldWholeNumber and not with the
    // message about too many decimals.
    rule.decimals = 0;
    rule.required = required;
    return number(text, rule);
}

FieldRules::Checked FieldRules::percentage(const QString &text, int decimals, bool required)
{
    NumberRule rule;
    // Without a minimum, a negative number gets past number() and meets the range test below, so
    // both ends of the range share one message.
    rule.minimum.clear();
    rule.decimals = decimals;
    rule.required = required;
    const Checked checked = number(text, rule);
    // The emptiness test matters: compareDecimal() puts unreadable text below zero, so a blank
    // optional field would otherwise be refused.
    if (checked.ok() && !checked.value.isEmpty()
        && (compareDecimal(checked.value, QStringLiteral("0")) < 0
            || compareDecimal(checked.value, QStringLiteral("100")) > 0)) {
        return fieldRefused("fieldPercentage");
    }
    return checked;
}

FieldRules::NumberRule FieldRules::amountRule()
{
    NumberRule rule;
    // Bounds are read by fieldParse like typed text; the single point here is the decimal mark.
    rule.maximum = QStringLiteral("9999999999.99");
    rule.decimals = 2;
    return rule;
}

FieldRules::Checked FieldRules::amount(const QString &text, bool required)
{
    NumberRule rule = amountRule();
    rule.required = required;
    return number(text, rule);
}

FieldRules::Checked FieldRules::quantity(const QString &text, bool required)
{
    NumberRule rule;
    rule.maximum = QStringLiteral("9999999");
    rule.decimals = 4;
    rule.required = required;
    const Checked checked = number(text, rule);
    // Zero is recognised by value, so "0,000" is refused like "0".
    if (checked.ok() && !checked.value.isEmpty() && compareDecimal(checked.value, QStringLiteral("0")) == 0) {
        return fieldRefused("fieldQuantityZero");
    }
    return checked;
}

// Picks the check from the field's type name, compared exactly, case included. An unknown type
// falls through to plain text of up to 250 characters.
FieldRules::Checked FieldRules::typedValue(const QString &type, const QString &text, bool required)
{
    // All three types follow the amount rule, so a "number" field is also held to two decimals and
    // the amount's maximum.
    if (type == u"money" || type == u"number" || type == u"numeric") {
        return amount(text, required);
    }
    if (type == u"percent") {
        return percentage(text, 2, required);
    }
    if (type == u"progress") {
        return wholeNumber(text, QStringLiteral("0"), QStringLiteral("100"), required);
    }
    if (type == u"date") {
        // These fields take the year-first form; a day-first date, which date() would accept, is
        // refused.
        return isoDate(text, required);
    }
    if (type == u"color") {
        return cardColour(text, required);
    }
    if (type == u"lov") {
        // Its values come with the field: the caller checks them (choice).
        return FieldRules::text(text, 250, required);
    }
    return FieldRules::text(text, type == u"textarea" ? 2000 : 250, required);
}

// Replaces commas with points and keeps the typed zeros: "12,50" gives "12.50". Text that is not a
// number gets the same replacement and nothing more.
QString FieldRules::wireNumber(const QString &text)
{
    QString wire = QString(text).replace(QLatin1Char(','), QLatin1Char('.'));
    const std::optional<FieldDecimal> value = fieldParse(text);
    // With both marks present the replacement breaks the number: "1.234,56" becomes "1.234.56",
    // which no longer reads. The comparison then differs from zero and the normal form "1234.56"
    // is used instead.
    if (value && compareDecimal(wire, fieldDecimalText(*value)) != 0) {
        wire = fieldDecimalText(*value);
    }
    return wire;
}

// Gives the normal form with a decimal comma and no grouping: "1234.50" becomes "1234,5". Text
// that does not read comes back unchanged.
QString FieldRules::localNumber(const QString &text)
{
    const std::optional<FieldDecimal> value = fieldParse(text);
    if (!value) {
        return text;
    }
    return fieldDecimalText(*value).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Negative, zero or positive as a is below, equal to or above b, by value and not by spelling.
// Unreadable text sorts below any number and equals other unreadable text, so zero alone does not
// prove that both sides are numbers.
int FieldRules::compareDecimal(const QString &a, const QString &b)
{
    const std::optional<FieldDecimal> left = fieldParse(a);
    const std::optional<FieldDecimal> right = fieldParse(b);
    if (!left || !right) {
        return left ? 1 : (right ? -1 : 0);
    }
    return fieldCompare(*left, *right);
}

// For callers that need no reason: a wrong form and a day that does not exist both give nothing.
std::optional<QDate> FieldRules::parseDate(const QString &text)
{
    QDate date;
    if (fieldReadDate(text, &date) != FieldDateReading::ok) {
        return std::nullopt;
    }
    return date;
}

FieldRules::Checked FieldRules::date(const QString &text, bool required)
{
    if (text.trimmed().isEmpty()) {
        return fieldEmpty(required);
    }
    QDate date;
    switch (fieldReadDate(text, &date)) {
    case FieldDateReading::form:
        return fieldRefused("fieldDateForm");
    case FieldDateReading::missing:
        return fieldRefused("fieldDateMissing");
    case FieldDateReading::ok:
        break;
    }
    // Whatever form was typed, the value is the ISO date: "3/4/2024" gives "2024-04-03".
    // dateNotBefore() depends on this.
    return Checked{date.toString(Qt::ISODate), QString(), {}};
}

FieldRules::Checked FieldRules::isoDate(const QString &text, bool required)
{
    // Month and day need two digits here, so "2024-4-3" is refused although date() takes it. The
    // time is optional; once present it needs hours and minutes, and may have seconds with up to
    // three decimals.
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})([ T]\\d{2}:\\d{2}(:\\d{2}(\\.\\d{1,3})?)?)?$"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return fieldEmpty(required);
    }
    const QRegularExpressionMatch match = form.match(trimmed);
    if (!match.hasMatch()) {
        return fieldRefused("fieldIsoDateForm");
    }
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    if (!date.isValid() || date.year() < 1900) {
        return fieldRefused("fieldDateMissing");
    }
    // The trimmed text is returned rather than the QDate, which would lose the time.
    return Checked{trimmed, QString(), {}};
}

// Checks the end date by itself first, then against the start. Equal days pass. A start that is
// blank or does not read sets no limit.
FieldRules::Checked FieldRules::dateNotBefore(const QString &end, const QString &start, bool required)
{
    const Checked checked = date(end, required);
    if (!checked.ok() || checked.value.isEmpty()) {
        return checked;
    }
    const std::optional<QDate> from = parseDate(start);
    const QDate to = QDate::fromString(checked.value, Qt::ISODate);
    if (from && to < *from) {
        // A date, which each reader writes in its own form.
        return fieldRefused("fieldDateBefore", {{QStringLiteral("date"), *from}});
    }
    return checked;
}

// Checks length, first digits and check digit. The length test must come first, since the later
// steps read fixed positions.
bool FieldRules::portugueseTaxIdValid(const QString &digits)
{
    if (digits.size() != 9 || !fieldAllDigits(digits)) {
        return false;
    }
    // First digits in use: 1-3 people, 45 non-residents, 5 companies, 6 public bodies,
    // 7x and 9x special cases, 8 sole traders.
    if (digits.at(0) == u'0' || (digits.at(0) == u'4' && digits.at(1) != u'5')) {
        return false;
    }
    // The first eight digits are weighted 9 down to 2. For 123456789 the sum is 156, the remainder
    // by 11 is 2, and 11 - 2 gives 9, which is the last digit.
    int sum = 0;
    for (int i = 0; i < 8; ++i) {
        sum += digits.at(i).digitValue() * (9 - i);
    }
    int check = 11 - sum % 11;
    // Remainders 0 and 1 would give 11 and 10, which do not fit one digit; both stand for 0.
    if (check >= 10) {
        check = 0;
    }
    return digits.at(8).digitValue() == check;
}

// Reduces the text to capitals and digits, drops the country prefix and checks the rest by
// country. The accepted value has neither separators nor prefix: "pt 123.456.789" gives
// "123456789".
FieldRules::Checked FieldRules::taxId(const QString &text, const QString &country, bool required)
{
    QString id;
    for (QChar c : text) {
        if (!fieldIsBlank(c) && c != u'.' && c != u'-' && c != u'/') {
            id.append(c.toUpper());
        }
    }
    // Tested after the separators are gone, so text made of nothing but hyphens or points counts
    // as blank.
    if (id.isEmpty()) {
        return fieldEmpty(required);
    }
    QString code = country.trimmed().toUpper();
    if (code.isEmpty()) {
        code = QStringLiteral("PT");
    }
    // Greek numbers are written with EL although the country code is GR; for GR both prefixes are
    // removed.
    const QString prefix = code == u"GR" ? QStringLiteral("EL") : code;
    if (id.size() > 2 && (id.startsWith(prefix) || id.startsWith(code)) && !id.at(0).isDigit()) {
        id.remove(0, 2);
    }
    if (code == u"PT") {
        // Kept apart from the check digit test, so the user learns whether the length or a digit
        // is wrong.
        if (id.size() != 9 || !fieldAllDigits(id)) {
            return fieldRefused("fieldTaxIdDigits");
        }
        if (!portugueseTaxIdValid(id)) {
            return fieldRefused("fieldTaxIdCheckDigit");
        }
        return Checked{id, QString(), {}};
    }
    const auto form = fieldVatForms().constFind(code);
    if (form != fieldVatForms().constEnd()) {
        // The pattern must cover the whole number. anchoredPattern() also groups it, which forms
        // with alternatives need: in "\d{9}|\d{12}" a bare anchor would bind to one alternative
        // only.
        const QRegularExpression pattern(QRegularExpression::anchoredPattern(*form));
        if (!pattern.match(id).hasMatch()) {
            return fieldRefused("fieldTaxIdForm", {{QStringLiteral("country"), code}});
        }
        return Checked{id, QString(), {}};
    }
    // Countries without a form of their own accept 2 to 20 capitals or digits; small letters were
    // raised above.
    static const QRegularExpression other(QStringLiteral("^[A-Z0-9]{2,20}$"));
    if (!other.match(id).hasMatch()) {
        return fieldRefused("fieldTaxIdCharacters");
    }
    return Checked{id, QString(), {}};
}

FieldRules::Checked FieldRules::latitude(const QString &text, bool required)
{
    return fieldCoordinate(text, required, QStringLiteral("90"), "fieldLatitude");
}

FieldRules::Checked FieldRules::longitude(const QString &text, bool required)
{
    return fieldCoordinate(text, required, QStringLiteral("180"), "fieldLongitude");
}

// Completes and parses an http or https address, or gives nothing. An address without "://" is
// taken as https, so "example.com" reads.
std::optional<QUrl> FieldRules::webAddress(const QString &text)
{
    QString address = text.trimmed();
    if (!address.contains(QLatin1String("://"))) {
        address.prepend(QLatin1String("https://"));
    }
    // Strict mode makes QUrl report malformed characters instead of repairing them.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty()) {
        return std::nullopt;
    }
    return url;
}

FieldRules::Checked FieldRules::link(const QString &text, bool required)
{
    if (text.trimmed().isEmpty()) {
        return fieldEmpty(required);
    }
    if (!webAddress(text)) {
        return fieldRefused("fieldLink");
    }
    // The text is kept as typed apart from outer blanks, without the https that webAddress() adds,
    // so a caller that needs a full URL has to go through webAddress() again.
    return Checked{text.trimmed(), QString(), {}};
}

// The longest text for a field name, 250 when the name is not listed. Names match by case, which
// is why the mail field appears in several spellings.
int FieldRules::textLimit(const QString &field)
{
    static const QHash<QString, int> limits{
        {QStringLiteral("Nome"), 100},           {QStringLiteral("Alias"), 100},
        {QStringLiteral("Nome_Contacto"), 100},  {QStringLiteral("Morada"), 100},
        {QStringLiteral("Morada1"), 100},        {QStringLiteral("Morada2"), 100},
        {QStringLiteral("Localidade"), 60},      {QStringLiteral("E_Mail"), 100},
        {QStringLiteral("Email"), 100},          {QStringLiteral("eMail"), 100},
        {QStringLiteral("Suframa"), 25},         {QStringLiteral("Motivo"), 50},
        {QStringLiteral("Referencia_Externa"), 25},
        {QStringLiteral("Imagem"), 1000},        {QStringLiteral("Observacoes"), 2000},
        {QStringLiteral("Observacao"), 2000},    {QStringLiteral("Informacao_Adicional"), 2000},
        {QStringLiteral("DescricaoCliente"), 2000},
        {QStringLiteral("Comentarios"), 2000},   {QStringLiteral("Texto"), 2000},
    };
    static const QRegularExpression numbered(QStringLiteral("_[0-9]+$"));
    QString name = field;
    // Numbered fields share one entry: "Texto_3" is looked up as "Texto" and gets 2000. "Morada1"
    // has no underscore, so it keeps its digit and needs its own entry.
    name.remove(numbered);
    return limits.value(name, 250);
}

int FieldRules::appointmentTextLimit(const QString &field)
{
    static const QHash<QString, int> limits{
        {QStringLiteral("Nome"), 50},           {QStringLiteral("Telefone"), 50},
        {QStringLiteral("Telemovel"), 50},      {QStringLiteral("eMail"), 100},
        {QStringLiteral("Cartao_Cliente"), 25}, {QStringLiteral("Chave"), 25},
        {QStringLiteral("Observacoes"), 2000}, {QStringLiteral("Atendente"), 50},
        {QStringLiteral("Posicao"), 25},
    };
    // The appointment table wins over the general one: "Nome" is 50 here and 100 there. A name it
    // lacks, such as "Morada", falls back to textLimit().
    return limits.value(field, textLimit(field));
}

FieldRules::Checked FieldRules::text(const QString &value, int limit, bool required)
{
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty()) {
        return fieldEmpty(required);
    }
    // The length is that of the trimmed text, in UTF-16 units, so a character outside the basic
    // plane, such as most emoji, counts as two. The value returned below keeps its outer blanks.
    if (trimmed.size() > limit) {
        return fieldRefused("fieldTooLong", {{QStringLiteral("limit"), limit}, {QStringLiteral("length"), int(trimmed.size())}});
    }
    return Checked{value, QString(), {}};
}

FieldRules::Checked FieldRules::email(const QString &text, bool required)
{
    // ASCII addresses with at least one dot in the domain: "a@b" is refused. No part of the domain
    // may start or end with a hyphen.
    static const QRegularExpression form(
        QStringLiteral("^[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?"
                       "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)+$"));
    const QString address = text.trimmed();
    if (address.isEmpty()) {
        return fieldEmpty(required);
    }
    if (address.size() > 254 || !form.match(address).hasMatch()) {
        return fieldRefused("fieldEmail");
    }
    return Checked{address, QString(), {}};
}
