/*
 * Turns a partial close into envelope text and later decides whether a reply settles it. The
 * builder checks lines and credit note source before it writes anything, so a refused close yields
 * no text. The request id placed in the envelope head is the link between both halves: the parser
 * accepts a reply only when it is OK, echoes that id, and names both the issued and the remaining
 * ticket. No state is kept, so the caller must hold the id between the two calls.
 */
#include "pos/protocol/close/pos_partial_close_contract.h"

#include "platform/argument_error.h"
#include "platform/errors/format_error.h"
#include "pos/protocol/pos_service.h"
#include "pos/protocol/readers/pos_fiscal_parser.h"

#include <QSet>

namespace {
// The reply's order decides, not the list's: <STATUS>ERRO</STATUS><Status>OK</Status> is
// an error.
QString partialCloseFirst(const Row &fields, const QStringList &names)
{
    // Both sides go through the same name normalization, so the spelling variants it folds
    // together count as one field. Blank values are skipped rather than returned: an empty Status
    // followed by a Status of OK gives OK, and an empty result means that no wanted field had
    // text.
    QSet<QString> wanted;
    for (const QString &name : names) {
        wanted.insert(PosFiscalParser::normalizedName(name));
    }
    for (const auto &[key, value] : fields) {
        const QString trimmed = value.trimmed();
        if (!trimmed.isEmpty() && wanted.contains(PosFiscalParser::normalizedName(key))) {
            return trimmed;
        }
    }
    return {};
}
} // namespace

bool PosPartialCloseContract::isCreditNote(const QString &documentType)
{
    return PosService::isCreditNote(documentType);
}

QString PosPartialCloseContract::buildSoapEnvelope(
    const QString &amount, const QString &requestId, const QString &documentType, const QString &email,
    const QList<PosPartialCloseLine> &lines, const QString &name, const QString &sourceNumber,
    const QString &sourceDocumentType, const QString &paymentType, const QList<PosInvoicePaymentPart> &paymentParts,
    const QString &reason, const QString &sourceSeries, const QString &series, const QString &sessionId,
    const QString &table, const QString &taxId, const QString &ticket)
{
    if (lines.isEmpty()) {
        throw ArgumentError(QStringLiteral("POS.PartialClose exige pelo menos uma linha."), QStringLiteral("lines"));
    }
    for (const PosPartialCloseLine &line : lines) {
        // Written as a negated comparison so that a NaN quantity is refused too, since NaN > 0 is
        // false.
        if (line.lineNumber.trimmed().isEmpty() || line.documentLineNumber.trimmed().isEmpty() || !(line.quantity > 0)) {
            throw ArgumentError(
                QStringLiteral("Cada linha parcial exige Numero_Linha, Numero_Linha_Documento e quantidade positiva."),
                QStringLiteral("Numero_Linha_Documento"), line.documentLineNumber);
        }
    }
    PosService::checkCreditNoteReference(documentType, sourceDocumentType, sourceSeries, sourceNumber, reason);
    QList<PosInvoicePaymentPart> parts = paymentParts;
    // A close without a payment split becomes a single part with the whole amount under the main
    // payment type, so the Pagamentos block below always has at least one entry.
    if (parts.isEmpty()) {
        parts.append(PosInvoicePaymentPart{paymentType, QString(), amount});
    }

    QString out = PosService::envelopeHead(true, sessionId, requestId);
    const auto add = [&out](const QString &element, const QString &value) { out += PosService::element(element, value); };
    add(QStringLiteral("Action"), QStringLiteral("POS.PartialClose"));
    add(QStringLiteral("Version"), QStringLiteral("1.0"));
    add(QStringLiteral("Query"), ticket);
    add(QStringLiteral("Table"), table);
    add(QStringLiteral("Talao"), ticket);
    add(QStringLiteral("Doc_Type"), documentType);
    add(QStringLiteral("Serie"), series);
    add(QStringLiteral("Payment_Type"), paymentType);
    add(QStringLiteral("Amount"), amount);
    add(QStringLiteral("Contribuinte"), taxId);
    add(QStringLiteral("Nome"), name);
    add(QStringLiteral("Telefone"), QString());
    add(QStringLiteral("Email"), email);
    // The source document goes out only for credit notes, the same types whose reference was
    // checked above.
    if (isCreditNote(documentType)) {
        add(QStringLiteral("Original_Doc_Type"), sourceDocumentType.trimmed().toUpper());
        add(QStringLiteral("Serial"), sourceSeries);
        add(QStringLiteral("Number"), sourceNumber);
        add(QStringLiteral("Raison"), reason);
    }
    out += QStringLiteral("<Linhas>");
    for (const PosPartialCloseLine &line : lines) {
        out += QStringLiteral("<Linha>");
        add(QStringLiteral("Numero_Linha"), line.lineNumber);
        add(QStringLiteral("Numero_Linha_Documento"), line.documentLineNumber);
        add(QStringLiteral("Reference"), line.reference);
        // Three fixed decimals with a dot whatever the system locale: 1.5 is written as 1.500.
        add(QStringLiteral("Quantity"), QString::number(line.quantity, 'f', 3));
        out += QStringLiteral("</Linha>");
    }
    out += QStringLiteral("</Linhas><Pagamentos>");
    for (const PosInvoicePaymentPart &part : parts) {
        out += QStringLiteral("<Pagamento>");
        add(QStringLiteral("Payment_Type"), part.paymentType);
        // Works on a copy, so the caller's part keeps its text: 12,50 is sent as 12.50.
        add(QStringLiteral("Amount"), QString(part.amount).replace(QLatin1Char(','), QLatin1Char('.')));
        out += QStringLiteral("</Pagamento>");
    }
    out += QStringLiteral("</Pagamentos>");
    return out + PosService::envelopeTail();
}

PosPartialCloseAck PosPartialCloseContract::parseAck(const QString &reply, const QString &requestId)
{
    if (reply.trimmed().isEmpty()) {
        throw FormatError(QStringLiteral("POS.PartialClose sem resposta."));
    }
    Row fields;
    // Whatever the parser throws becomes a FormatError, so an unreadable reply fails with the same
    // type as a refused one.
    try {
        fields = PosFiscalParser::parseFields(reply.trimmed());
    } catch (...) {
        throw FormatError(QStringLiteral("Resposta POS.PartialClose inválida."));
    }
    // A missing status comes back empty and fails the comparison like any other value than OK; the
    // message then tells the two cases apart.
    const QString status = partialCloseFirst(fields, {QStringLiteral("Status")});
    if (status.toUpper() != u"OK") {
        throw FormatError(status.isEmpty() ? QStringLiteral("POS.PartialClose sem Status=OK.")
                                           : QStringLiteral("POS.PartialClose retornou ") + status + QLatin1Char('.'));
    }
    // The id must match exactly, case included. Without this test an OK meant for another close
    // could settle this one.
    if (partialCloseFirst(fields, {QStringLiteral("ComId"), QStringLiteral("CommandId")}) != requestId) {
        throw FormatError(QStringLiteral("ComId da resposta POS.PartialClose não corresponde ao pedido."));
    }
    // The names are alternatives for one value; if several are present, the first filled one in
    // the reply wins.
    const QString issued = partialCloseFirst(fields, {QStringLiteral("Talao_Emitido"), QStringLiteral("TalaoEmitido"),
                                                      QStringLiteral("Novo_Talao"), QStringLiteral("NovoTalao")});
    if (issued.isEmpty()) {
        throw FormatError(QStringLiteral("Resposta POS.PartialClose sem Talao_Emitido."));
    }
    // The remaining ticket is required as proof of a partial close but is not returned; callers
    // that need it have the full reply, which is passed on untrimmed.
    if (partialCloseFirst(fields, {QStringLiteral("Talao_Restante"), QStringLiteral("TalaoRestante")}).isEmpty()) {
        throw FormatError(QStringLiteral("Resposta POS.PartialClose sem Talao_Restante."));
    }
    return PosPartialCloseAck{issued, reply};
}
