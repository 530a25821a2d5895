/*
 * Splits what was taken off a sale into each line's own discount and the general one, working in
 * cents. For each line, `of` sets the gross from PosInvoiceBuilder against the charged total and
 * finds the amount after the line's own discount in between; what lies below that amount is the
 * line's share of the general discount. The shares are summed, and the two local helpers decide
 * how the general discount is worded.
 */
#include "pos/documents/pos_invoice_discounts.h"

#include "pos/documents/pos_invoice_builder.h"
#include "pos/models/pos_line_charge.h"
#include "pos/models/pos_numbers.h"

#include <cmath>

namespace {

// 10 -> "10", 7.5 -> "7,50"; as the line discounts beside it are written.
QString discountsPercentText(double percent)
{
    const qint64 hundredths = std::llround(percent * 100);
    return hundredths % 100 == 0 ? QString::number(hundredths / 100) : PosNumbers::formatCents(hundredths);
}

// A percentage typed at the till has two decimals at most; lines that do not say the general
// discount was an amount but carry a percentage no one types took a share of one.
bool discountsTypedAsPercent(double percent)
{
    // The tolerance absorbs binary noise: 1.1 * 100 is not exactly 110. 12.5 passes, 3.3333 does
    // not.
    return std::abs(percent * 100 - std::round(percent * 100)) < 1e-6;
}

} // namespace

PosInvoiceDiscounts PosInvoiceDiscounts::of(const QList<LinhaPos> &lines)
{
    PosInvoiceDiscounts out;
    double generalPercent = 0;
    bool typedAsAmount = false;
    for (const LinhaPos &line : lines) {
        typedAsAmount = typedAsAmount || !line.descontoGeralValor.trimmed().isEmpty();
        Line worked;
        const qint64 gross = PosInvoiceBuilder::grossLineCents(line);
        const qint64 charged = PosNumbers::moneyCents(PosInvoiceBuilder::lineTotal(line));
        const double own = PosNumbers::parseMoney(line.descontoLinha);
        const double general = PosNumbers::parseMoney(line.descontoGeral);
        // The two discounts can be separated only if the line states a usable general percentage
        // and its own total. Otherwise lineDiscount describes the whole gap, and the line adds
        // nothing to `general`.
        const bool apart = !line.descontoGeral.trimmed().isEmpty() && general > 0 && general <= 100 && own >= 0
            && own <= 100 && !line.valorLinhaTotal.trimmed().isEmpty();
        if (apart) {
            generalPercent = general;
            worked.afterOwn = own > 0 ? PosLineCharge::cents(PosNumbers::parseMoney(line.quantidade),
                                                             PosNumbers::moneyCents(line.valor), own)
                                      : gross;
            if (own > 0 && gross - worked.afterOwn > 0) {
                worked.detail = QStringLiteral("-%1% (-%2)").arg(discountsPercentText(own),
                                                                PosNumbers::formatCents(gross - worked.afterOwn));
            }
        } else {
            worked.afterOwn = charged;
            worked.detail = PosInvoiceBuilder::lineDiscount(line);
        }
        out.gross += gross;
        out.charged += charged;
        out.general += worked.afterOwn - charged;
        // One entry is added per input line, in order; buildItems relies on that to index them.
        out.lines.append(worked);
    }
    if (out.general > 0) {
        out.generalTyped = !typedAsAmount && discountsTypedAsPercent(generalPercent)
            ? discountsPercentText(generalPercent) + QStringLiteral(" %")
            : PosNumbers::formatCents(out.general) + QStringLiteral(" €");
    }
    return out;
}
