/*
 * Works out from the receipt's state what is left to pay, which entries a list offers and which
 * buttons apply. Nothing is cached, so a change to the payments or the document type counts from
 * the next call. Both button rules rest on `remaining()`, which works in whole cents.
 */
#include "office/finance/debts/receipt_draft.h"

#include "core/numbers/office_number.h"

namespace {
// With "A" as document type, a "Series" row for "B" is skipped, while rows of other kinds match on
// kind alone.
bool receiptRowOf(const Row &row, const QString &kind, const ReceiptDraft &draft)
{
    if (row.value(QStringLiteral("Kind")) != kind) {
        return false;
    }
    return kind != u"Series" || row.value(QStringLiteral("Tipo_Documento")) == draft.documentType;
}
} // namespace

std::optional<mpz_class> ReceiptDraft::remaining() const
{
    mpz_class left = total;
    for (const Row &payment : payments) {
        try {
            // A payment without "Valor" counts as 0; one unreadable amount voids the whole sum,
            // which makes `canFinish()` and `canAdd()` both false.
            left -= OfficeNumber::debtCents(payment.value(QStringLiteral("Valor"), QStringLiteral("0")));
        } catch (...) {
            return std::nullopt;
        }
    }
    return left;
}

QList<JqValueListItem> ReceiptDraft::entries(const QString &kind) const
{
    QList<JqValueListItem> items;
    for (const Row &row : lookups) {
        if (receiptRowOf(row, kind, *this)) {
            const QString label = row.value(QStringLiteral("Descricao"));
            items.append({row.value(QStringLiteral("Codigo")), label.isEmpty() ? QStringLiteral("Sem descrição") : label});
        }
    }
    return items;
}

QString ReceiptDraft::firstCode(const QString &kind) const
{
    for (const Row &row : lookups) {
        if (receiptRowOf(row, kind, *this)) {
            return row.value(QStringLiteral("Codigo"));
        }
    }
    return {};
}

bool ReceiptDraft::canFinish() const
{
    const std::optional<mpz_class> left = remaining();
    return paymentsConfirmed && !payments.isEmpty() && left && *left == 0;
}

bool ReceiptDraft::canAdd() const
{
    // An unanswered payment keeps this open although the list is unconfirmed, since it could not
    // be sent again otherwise.
    const std::optional<mpz_class> left = remaining();
    return !busy && (paymentsConfirmed || paymentUnanswered) && !created && !createUnanswered && left && *left > 0;
}
