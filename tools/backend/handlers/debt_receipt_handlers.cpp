// Debt receipts: the value lists of a receipt (its type, its series, how it is paid and the
// accounts the money goes to), each row saying which kind it is.
#include "handler_areas.h"
#include "handler_context.h"
#include "handler_registry.h"
#include "soap_reply.h"

namespace {
SoapReply receiptLookup(HandlerContext &context)
{
    const auto row = [](const char *kind, const QString &code, const QString &description) {
        return Fields{{QStringLiteral("Kind"), QString::fromLatin1(kind)},
                      {QStringLiteral("Codigo"), code},
                      {QStringLiteral("Descricao"), description}};
    };
    QList<Fields> rows{row("Type", QStringLiteral("RC"), QStringLiteral("Recibo"))};
    for (const Fields &series : context.rows(QStringLiteral("SELECT series FROM series WHERE company = ? "
                                                             "AND document_type = 'RC' ORDER BY series"),
                                             {context.company()})) {
        rows.append(row("Series", series.constFirst().second, QStringLiteral("Série ") + series.constFirst().second));
    }
    rows.append(row("Payment", QStringLiteral("NU"), QStringLiteral("Numerário")));
    rows.append(row("Payment", QStringLiteral("TB"), QStringLiteral("Transferência bancária")));
    rows.append(row("Payment", QStringLiteral("CC"), QStringLiteral("Cartão")));
    rows.append(row("Account", QStringLiteral("CX"), QStringLiteral("Caixa")));
    rows.append(row("Account", QStringLiteral("BCO1"), QStringLiteral("Banco, conta à ordem")));
    return SoapReply::jqRows(rows);
}
} // namespace

void registerDebtReceiptHandlers(HandlerRegistry &registry)
{
    registry.add(QStringLiteral("JQ"), QStringLiteral("DebtReceipt.Lookup"), {}, HandlerRegistry::Kind::Read,
                 receiptLookup);
}
