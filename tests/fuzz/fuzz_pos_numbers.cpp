// The amount and quantity readers of the point of sale, and the writers fed from them.
#include "fuzz_input.h"

#include "pos/models/pos_numbers.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = FuzzInput::text(data, size);

    const double money = PosNumbers::parseMoney(text);
    FuzzInput::require(std::isfinite(money), "a money text reads as a finite number");
    FuzzInput::require(std::isfinite(PosNumbers::parseMoney(PosNumbers::formatMoney(money))),
                       "a written amount reads back");
    (void)PosNumbers::formatQuantity(money);
    (void)PosNumbers::formatQtd(money);

    // The one reader: what it reads, its cents and its number agree.
    const std::optional<qint64> read = PosNumbers::readCents(text);
    // Cents are refused past 18 digits only: what they read, the amount reads.
    FuzzInput::require(!read || PosNumbers::readAmount(text).has_value(), "cents read only what the amount reads");
    FuzzInput::require(read.value_or(0) == PosNumbers::moneyCents(text), "one reader behind every cents");
    if (!PosNumbers::readAmount(text)) {
        FuzzInput::require(money == 0, "an unreadable text is no number");
    }

    const qint64 cents = PosNumbers::moneyCents(text);
    FuzzInput::require(PosNumbers::moneyCents(PosNumbers::formatCents(cents)) == cents,
                       "written cents read back as the same cents");

    if (const auto whole = PosNumbers::parseWholeNumber(text)) {
        FuzzInput::require(PosNumbers::parseWholeNumber(QString::number(*whole)) == whole,
                           "a whole number reads back");
    }
    if (PosNumbers::isZeroLike(text)) {
        FuzzInput::require(PosNumbers::moneyCents(text) == 0 || text.contains(QLatin1String("ATCUD"), Qt::CaseInsensitive)
                               || text.contains(QLatin1Char(':')),
                           "a zero-like amount has no cents");
    }
    return 0;
}
