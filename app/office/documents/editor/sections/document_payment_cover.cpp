/*
 * Decides whether a change would take a document's total below what has been paid on it.
 * refusalOfAction() turns a pending write into the values it would leave, and refusal()
 * recalculates those and compares the total with the payments. Both work on copies, so the
 * caller's document stays as it was.
 */
#include "office/documents/editor/sections/document_payment_cover.h"

#include "core/numbers/exact_decimal.h"
#include "core/numbers/office_number.h"

namespace DocumentPaymentCover {

namespace {
QString coverKey(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

// Looks at whether a key is present, not at its value: a line with an empty rate still counts as
// having one.
bool hasRate(const Row &line)
{
    return line.contains(coverKey("Taxa_IVA")) || line.contains(coverKey("Iva")) || line.contains(coverKey("IVA"));
}
} // namespace

std::optional<QString> refusal(DocumentFormValues after, const Rows &payments)
{
    ExactDecimal paid;
    for (const Row &payment : payments) {
        // Summed with their signs, so a reversal cancels its payment: 100 and -100 give zero and
        // nothing is refused, while 100 and -40 leave 60.
        paid = paid + OfficeNumber::editorNumber(payment.value(coverKey("Valor")));
    }
    // A credit note's payments give money back and count negative: what matters is how much.
    paid = paid.abs();
    if (paid.isZero()) {
        return std::nullopt;
    }
    for (const Row &line : std::as_const(after.lines)) {
        if (!hasRate(line)) {
            return std::nullopt;
        }
    }
    DocumentForm::recalculateTotals(after);
    const ExactDecimal total = OfficeNumber::editorNumber(after.field(coverKey("Total"))).abs();
    // Equal amounts pass: with 60 paid, a total of 60 is accepted and 59.99 is refused.
    if (total >= paid) {
        return std::nullopt;
    }
    return QStringLiteral("O total do documento ficaria em %1, abaixo do que já foi pago (%2). "
                          "Devolva primeiro o pagamento (um pagamento negativo).")
        .arg(OfficeNumber::documentDisplayPositive(total), OfficeNumber::documentDisplayPositive(paid));
}

std::optional<QString> refusalOfAction(const DocumentFormValues &values, const QString &action, const Rows &payments)
{
    DocumentFormValues after = values;
    if (action == u"Document.Lines.Delete") {
        after.lines.clear();
    } else if (action == u"Document.Discount.Save") {
        const QString percent = values.field(coverKey("ComandoDesconto")).trimmed();
        // A discount given as an amount is a share the back end works out; it checks that one.
        if (percent.isEmpty()) {
            return std::nullopt;
        }
        // Replaces each line's own discount in the copy; the totals follow when refusal()
        // recalculates them.
        for (Row &line : after.lines) {
            line.insert(coverKey("Desconto"), percent);
        }
    } else if (action != u"Document.Close") {
        return std::nullopt;
    }
    return refusal(std::move(after), payments);
}

} // namespace DocumentPaymentCover
