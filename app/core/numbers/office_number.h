#pragma once

#include "core/numbers/exact_decimal.h"
#include "platform/app_export.h"

#include <QLocale>
#include <QString>

#include <gmpxx.h>

#include <optional>

// Numbers of the office screens. Every amount shown is written by format(), in Portuguese
// (Portugal) as the office's screens are, whatever the session's or the till's language: a
// decimal comma and thousands grouped by a no-break space, half away from zero. Worked on the decimal digits of
// the text, so nothing is lost to binary fractions. Each screen's way of reading a value is its own function.
namespace OfficeNumber {

struct APP_EXPORT Decimal
{
    bool negative = false;
    QString integer;  // digits, at least one
    QString fraction; // digits, maybe none
};

// "-12", "3.5", ".5", "+7." after trimming; anything else is none.
APP_EXPORT std::optional<Decimal> parsePoint(const QString &text);
APP_EXPORT bool isZero(const Decimal &value);
// Portuguese (Portugal): the locale of every office amount.
APP_EXPORT QLocale userLocale();
// "#,##0.00" when `decimals` is 2, "#,##0" when 0, by the marks of `locale` (the user's when
// not given): "1 234,50" in Portuguese, "1,234.50" in English.
APP_EXPORT QString format(const Decimal &value, int decimals, const QLocale &locale);
APP_EXPORT QString format(const Decimal &value, int decimals);
// A value put in a field to be typed over: the user's decimal mark, no grouping ("1234,50").
APP_EXPORT QString editable(const Decimal &value, int decimals);
// A plain number as it came ("1234.5", "12,50"), put in a field to be typed over: every
// decimal kept, the user's decimal mark, no grouping; any other text (a grouped number
// included) unchanged.
APP_EXPORT QString editableText(const QString &text);

// Home dashboard: a text that is not a number counts as 0.
APP_EXPORT QString homeNumber(const QString &text, bool decimals);
// Document search amounts: a decimal comma reads like a point; other texts stay as received.
APP_EXPORT QString documentSearchAmount(const QString &text);
// Current account amounts: zero shows nothing; texts that are not numbers stay as received.
APP_EXPORT QString currentAccountAmount(const QString &text);
// A value for sorting a numeric column; none when the text is not a number.
APP_EXPORT std::optional<double> sortValue(const QString &text);

// Debt receipts count in whole cents. A comma anywhere is the decimal mark and every point a
// thousands separator ("1.234" is 1.234, the back end's point); blanks anywhere are dropped;
// empty is 0. Rounds half up on the third decimal alone. Throws FormatError.
APP_EXPORT mpz_class debtCents(const QString &text);
// For the back end: "-1234.56".
APP_EXPORT QString debtDecimal(const mpz_class &cents);
// For the screen, by format(): "-1 234,56".
APP_EXPORT QString debtMoney(const mpz_class &cents);
// For a field the clerk may type over, as debtCents reads it: the user's decimal mark, no
// grouping ("-1234,56").
APP_EXPORT QString debtField(const mpz_class &cents);
// A document number that counts: a whole number above zero, blanks around and a sign allowed.
APP_EXPORT bool isPositiveDocumentNumber(const QString &text);

// Current-account balance in ten-thousandths: as debtCents' marks, at most four decimals,
// nothing rounded. Throws FormatError.
APP_EXPORT mpz_class accountTenThousandths(const QString &text);
// "-1234.5000".
APP_EXPORT QString accountBalanceText(const mpz_class &tenThousandths);

// Document editor: blanks dropped, "," read as "."; anything else that is not a plain decimal
// number (exponents included) is 0.
APP_EXPORT ExactDecimal editorNumber(const QString &text);
// "1234,50": two decimals, decimal comma, no grouping.
APP_EXPORT QString editorMoney(const ExactDecimal &value);

// Document lines and totals: the later of "," and "." is the decimal mark, the other one
// groups thousands; none when the text is blank or not a number.
APP_EXPORT std::optional<ExactDecimal> displayNumber(const QString &text);
// The magnitude by format(), "1 234,50"; "—" when there is no number.
APP_EXPORT QString documentDisplayPositive(const std::optional<ExactDecimal> &value);
APP_EXPORT QString documentDisplayPositive(const QString &text);
// The same with its sign: "-1 234,50" (a returned quantity, a credit), "—" when there is no number.
APP_EXPORT QString documentDisplaySigned(const std::optional<ExactDecimal> &value);
APP_EXPORT QString documentDisplaySigned(const QString &text);
// A table cell of `decimals` decimals: "," read as "."; a number is written by format(), an
// empty text shows "—", any other text shows as it came.
APP_EXPORT QString decimalCell(const QString &text, int decimals);

// Catalogue article panels: cells by format(), values typed over without grouping.
// Reads as a decimal number: optional sign, digits, optional point and digits; no exponent.
APP_EXPORT std::optional<Decimal> parsePlain(const QString &text);
// `decimals` decimals, the user's decimal mark, no grouping: a value to type over.
APP_EXPORT QString formatPlain(const Decimal &value, int decimals);
// Prices panel money cell: "," read as "."; a number shows two decimals by format() ("1 212,50"),
// any other text shows as it came.
APP_EXPORT QString panelMoney(const QString &text);
// Links panel number cell: as panelMoney with the field's own decimals.
APP_EXPORT QString panelNumber(const QString &text, int decimals);
// Price editor amounts: trimmed, every blank dropped, "," read as "."; empty is "0". Whether
// the result is a valid price or discount is the editor's own check.
APP_EXPORT QString panelDecimal(const QString &text);
// Price editor dates: trimmed; empty stays empty; otherwise exactly yyyy-MM-dd naming a real
// calendar day, else none.
APP_EXPORT std::optional<QString> panelDate(const QString &text);

// Industrialisation cells: "," read as "."; a number shows 3 decimals for Quantidade and 2 for
// every other field ("2,000", "12,50") by format(); any other text shows as it came.
APP_EXPORT QString industryNumber(const QString &text, const QString &field);
// Stock movements as the back end writes them: blanks dropped; with a "," every "." groups
// thousands ("1.234,5" is 1234.5), else the point is the decimal mark; none when not a number.
APP_EXPORT std::optional<double> movementNumber(const QString &text);
// A number as "#,##0.###" by `locale`'s marks: grouped, at most three decimals, none when whole.
APP_EXPORT QString movementAmount(double value, const QLocale &locale);
// A movement cell: a numeric field's number as movementAmount; a date field's leading
// "yyyy-MM-dd" with an optional "THH:mm:ss" or " HH:mm:ss" as "yyyy-MM-dd HH:mm:ss", the rest
// dropped; anything else as it came.
APP_EXPORT QString movementCell(const QString &value, bool numeric, bool date, const QLocale &locale);

} // namespace OfficeNumber
