/*
 * Decides what became of a partial close whose outcome is in doubt, and which of its lines can
 * still be chosen. judge looks for proof in a fixed order, acknowledgement first, then a refusal
 * of the content, and settles for uncertain when it finds neither. The two line checks compare a
 * selection with a fresh read of the ticket: linesStillOnTicket asks for the quantities of the
 * time of the close, stillOpen for the chosen ones.
 */
#include "pos/sale/close/classic_pending_close_judge.h"

#include "pos/models/pos_numbers.h"
#include "pos/models/ticket_lines.h"
#include "pos/protocol/close/pos_partial_close_contract.h"
#include "pos/protocol/readers/pos_fiscal_parser.h"

#include <algorithm>

namespace {

// The back end's refusals of a close's content (tax id, credit-note reference, numbering, its
// lines or its ticket), given after it looked at the request, never by a failure on the way: a
// repeat of an id it applied is answered as it was then, so these say the close was not issued.
bool pendingCloseRefusesContent(const QString &value)
{
    // Compared whole, not searched for: a longer text that merely mentions a code proves no
    // refusal.
    const QString lower = value.trimmed().toLower();
    for (const char *code : {"erro_talao_contribuinte_obrigatorio", "erro_nota_credito_referencia_obrigatoria",
                             "erro_alterar_documento_erro_numeracao", "erro_talao_serie_nula", "erro_linhas",
                             "erro_linha_inexistente", "erro_quantidade", "erro_talao_inexistente",
                             "erro_talao_fechado", "erro_talao_vazio"}) {
        if (lower == QLatin1String(code)) {
            return true;
        }
    }
    return false;
}

} // namespace

ClassicPendingCloseJudge::Verdict ClassicPendingCloseJudge::judge(const QString &reply, const QString &comId)
{
    try {
        // A throw here just means that the reply does not acknowledge comId; the search for a
        // verdict goes on.
        PosPartialCloseContract::parseAck(reply, comId);
        return Verdict::issued;
    } catch (...) {
    }
    Row fields;
    try {
        fields = PosFiscalParser::parseFields(reply);
    } catch (...) {
        return Verdict::uncertain;
    }
    // A SOAP fault may come from anywhere on the way (a time-out, a database that is down).
    for (const char *fault : {"faultstring", "faultcode"}) {
        if (fields.contains(QString::fromLatin1(fault))) {
            return Verdict::uncertain;
        }
    }
    const QString status = fields.value(QStringLiteral("Status")).trimmed().toUpper();
    // An OK that failed the acknowledgement test says nothing certain about this id, nor does a
    // missing status.
    if (status.isEmpty() || status == u"OK") {
        return Verdict::uncertain;
    }
    // Status ERRO with Codigo_Erro erro_linhas gives refused; with a code outside the list it ends
    // as uncertain.
    for (const char *name : {"Codigo_Erro", "Erro", "Error", "ErrorCode"}) {
        if (pendingCloseRefusesContent(fields.value(QString::fromLatin1(name)))) {
            return Verdict::refused;
        }
    }
    return Verdict::uncertain;
}

bool ClassicPendingCloseJudge::linesStillOnTicket(const QList<PosPartialCloseLine> &chosen,
                                                  const QList<LinhaPos> &ticketLines)
{
    // all_of is true for an empty list, which would report lines as present when none was chosen.
    if (chosen.isEmpty()) {
        return false;
    }
    return std::all_of(chosen.cbegin(), chosen.cend(), [&ticketLines](const PosPartialCloseLine &line) {
        const QString id = line.documentLineNumber.trimmed();
        // If 1 of 3 was chosen, 3 are needed: a ticket now showing 2 fails, although 2 would cover
        // the 1, because the missing unit may be the one that was closed.
        const double needed = line.ticketQuantity > 0 ? line.ticketQuantity : line.quantity;
        return std::any_of(ticketLines.cbegin(), ticketLines.cend(), [&](const LinhaPos &onTicket) {
            // A blank id matches nothing, not even another blank id. The 1e-9 absorbs rounding in
            // the quantities.
            return !id.isEmpty() && onTicket.numeroLinhaDocumento.trimmed() == id
                && PosNumbers::parseMoney(onTicket.quantidade) + 1e-9 >= needed;
        });
    });
}

QList<PosPartialCloseLine> ClassicPendingCloseJudge::stillOpen(const QList<PosPartialCloseLine> &chosen,
                                                               const QList<LinhaPos> &ticketLines)
{
    QList<PosPartialCloseLine> kept;
    double keptQuantity = 0;
    for (const PosPartialCloseLine &line : chosen) {
        const QString id = line.documentLineNumber.trimmed();
        for (const LinhaPos &onTicket : ticketLines) {
            if (!id.isEmpty() && onTicket.numeroLinhaDocumento.trimmed() == id && line.quantity > 0
                && PosNumbers::parseMoney(onTicket.quantidade) + 1e-9 >= line.quantity) {
                kept.append(PosPartialCloseLine::fromLinha(onTicket, line.quantity));
                keptQuantity += line.quantity;
                break;
            }
        }
    }
    double open = 0;
    for (const LinhaPos &onTicket : ticketLines) {
        if (linhaContaParaParcial(onTicket)) {
            open += PosNumbers::parseMoney(onTicket.quantidade);
        }
    }
    // With 3 units open, a kept 2 is returned, but a kept 3 is not below 2.999999 and gives an
    // empty list.
    return keptQuantity < open - 0.000001 ? kept : QList<PosPartialCloseLine>{};
}
