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
    const double plain = PosNumbers::plainNumber(text);
    FuzzInput::require(std::isfinite(plain), "a plain number is finite");
    (void)PosNumbers::formatQuantity(plain);
    (void)PosNumbers::formatQtd(plain);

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
