// The article panels' number and date readers: no text crashes them, a number shown is shown
// the same when read again, and what they accept has the form they promise.
#include "fuzz_input.h"

#include "core/numbers/office_number.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

// Feeds one text to the OfficeNumber readers and checks two kinds of rule: the shape of what they
// return, and that reading a result again gives the same result. The panel readers take the text
// itself, at 0 to 5 decimals where that applies. The stock movement part first reads a number and
// then formats it in two locales, so its checks run only when the text reads as a number.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = FuzzInput::text(data, size);
    for (int decimals = 0; decimals <= 5; ++decimals) {
        const QString shown = OfficeNumber::panelNumber(text, decimals);
        FuzzInput::require(OfficeNumber::panelNumber(shown, decimals) == shown, "a shown number shows the same again");
        // A text that comes back unchanged is exempt from the format check, so input that is no
        // number may pass through as it is.
        if (shown != text) {
            // Written as every office amount, Portuguese until a language is chosen.
            static const QRegularExpression grouped(QStringLiteral("^-?[0-9]{1,3}(\\x{00A0}[0-9]{3})*(,[0-9]+)?$"));
            // The first group holds at most three digits, so 1234567,50 fails while the same
            // number with no-break spaces after the 1 and the 4 passes.
            FuzzInput::require(grouped.match(shown).hasMatch(), "a number shows grouped digits and one decimal comma");
            // Counts what follows the first comma: 12,50 gives "50", so two decimals. Without a
            // comma the count is 0, which fails for one decimal or more.
            FuzzInput::require(decimals == 0 || shown.section(QLatin1Char(','), 1).size() == decimals,
                               "a number shows exactly its decimals");
        }
    }
    const QString money = OfficeNumber::panelMoney(text);
    FuzzInput::require(OfficeNumber::panelMoney(money) == money, "a shown amount shows the same again");
    const QString decimal = OfficeNumber::panelDecimal(text);
    FuzzInput::require(!decimal.isEmpty() && !decimal.contains(QLatin1Char(',')), "a typed amount is never empty and has no comma");
    FuzzInput::require(OfficeNumber::panelDecimal(decimal) == decimal, "a typed amount reads the same again");
    if (const std::optional<QString> date = OfficeNumber::panelDate(text)) {
        FuzzInput::require(date->isEmpty() || date->size() == 10, "a date is empty or yyyy-MM-dd");
        // Both sides are optionals, so the second reading must succeed as well as match; an empty
        // date has to read as an empty date, not as none.
        FuzzInput::require(OfficeNumber::panelDate(*date) == date, "a date reads the same again");
    }
    for (const QString &field : {QStringLiteral("Quantidade"), QStringLiteral("Factor")}) {
        const QString shown = OfficeNumber::industryNumber(text, field);
        FuzzInput::require(OfficeNumber::industryNumber(shown, field) == shown, "an industrialisation cell shows the same again");
    }
    // Stock movements: a number read is finite and shows grouped, at most three decimals.
    if (const std::optional<double> number = OfficeNumber::movementNumber(text)) {
        FuzzInput::require(std::isfinite(*number), "a movement number is finite");
        for (const QLocale &locale : {QLocale(QLocale::Portuguese, QLocale::Brazil), QLocale(QLocale::English)}) {
            const QString shown = OfficeNumber::movementAmount(*number, locale);
            FuzzInput::require(!shown.isEmpty(), "a movement number shows something");
            // The decimal sign depends on the locale. In 1.234,567 the comma is at index 5 of 9
            // characters, so 9 - 5 - 1 = 3 decimals; a whole number gives -1 and passes.
            const qsizetype point = shown.indexOf(locale.decimalPoint());
            FuzzInput::require(point < 0 || shown.size() - point - 1 <= 3, "at most three decimals");
        }
    }
    for (const bool numeric : {false, true}) {
        for (const bool date : {false, true}) {
            const QString cell = OfficeNumber::movementCell(text, numeric, date, QLocale(QLocale::Portuguese, QLocale::Brazil));
            // Only the cell with both flags off has a fixed result; the other three combinations
            // are just run.
            FuzzInput::require(numeric || date || cell == text, "a plain cell shows as it came");
        }
    }
    return 0;
}
