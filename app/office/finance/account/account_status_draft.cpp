/*
 * Turns one row of the account list into the state the status dialog opens with, and decides
 * whether a cancellation may be sent.
 */
#include "office/finance/account/account_status_draft.h"

#include "core/errors/office_failure_text.h"
#include "office/finance/finance_row_rules.h"

AccountStatusDraft AccountStatusDraft::fromRow(const Row &row)
{
    AccountStatusDraft d;
    d.annulled = financeFlag(row.value(QStringLiteral("Anulado")));
    d.system = financeFlag(row.value(QStringLiteral("Sistema")));
    d.settled = financeFlag(row.value(QStringLiteral("Abatido")));
    d.document = row.value(QStringLiteral("Documento"));
    d.description = row.value(QStringLiteral("Descricao"));
    d.reason = row.value(QStringLiteral("Motivo_Estado"));
    // A line neither system nor settled starts at "1", ready to cancel. A settled one starts at
    // "0", but an annulled one shows "1" even when it is also settled.
    d.situation = d.annulled || (!d.system && !d.settled) ? QStringLiteral("1") : QStringLiteral("0");
    return d;
}

std::optional<QString> AccountStatusDraft::refusal() const
{
    if (situation != QLatin1String("1")) {
        return OfficeFailureText::localize(QStringLiteral("Selecione a situação Anulado."),
                                           QStringLiteral("INVALID_REQUEST"));
    }
    // The reason from fromRow is not trimmed, so blanks are dropped before counting: "  erro "
    // counts 4 and is refused, "engano" counts 6 and passes.
    if (reason.trimmed().size() <= 5) {
        return OfficeFailureText::localize(QStringLiteral("Indique um motivo com mais de 5 caracteres."),
                                           QStringLiteral("INVALID_REQUEST"));
    }
    return std::nullopt;
}
