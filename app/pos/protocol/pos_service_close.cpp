/*
 * Sends the requests that close part of a ticket, copy or discount one, or join several, and
 * checks the replies. Partial closes go through PosCloseAttemptStore, which receives the body
 * builder, the reply test and the sender as callbacks, so a first send and a resend use the same
 * envelope and the same test. Edits and joins build a short envelope, post it directly and compare
 * reply fields with what was asked, throwing when the change is not confirmed.
 */
#include "pos/protocol/pos_service.h"

#include "core/errors/keyed_error.h"
#include "platform/argument_error.h"
#include "platform/errors/format_error.h"
#include "pos/protocol/customer_document_policy.h"
#include "pos/protocol/close/pos_close_attempt_store.h"
#include "pos/protocol/pos_refused_exception.h"
#include "pos/protocol/readers/pos_fiscal_parser.h"
#include "pos/protocol/readers/pos_refusal_reason.h"
#include "pos/protocol/shared_functions.h"

#include <memory>

namespace {
// The reply's own explanation, else `fallback`.
QString posServiceRefusal(const Row &fields, const QString &fallback)
{
    const QString fault = fields.value(QStringLiteral("faultstring")).trimmed();
    if (!fault.isEmpty()) {
        return fault;
    }
    const QString error = fields.value(QStringLiteral("Error")).trimmed();
    return error.isEmpty() ? fallback : error;
}

// Empty text, decimals and values beyond 64 bits give no value instead of 0, so callers can tell a
// real "0" from unreadable text; " 57 " gives 57.
std::optional<qlonglong> posServiceWholeNumber(const QString &text)
{
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qlonglong>(value) : std::nullopt;
}
} // namespace

namespace {
QString partialCloseEnvelope(const PosPartialCloseRequest &request, const QString &requestId, const QString &sessionId)
{
    return PosPartialCloseContract::buildSoapEnvelope(
        request.amount, requestId, request.documentType, request.email, request.lines, request.name,
        request.sourceNumber, request.sourceDocumentType, request.paymentType, request.paymentParts, request.reason,
        request.sourceSeries, request.series, sessionId, PosService::formatMesa(request.table), request.taxId,
        request.ticket);
}

// Turns parseAck, which reports a bad acknowledgement by throwing, into the yes-or-no test handed
// to the store. The parsed value is dropped here, so partialClosePOS parses the reply again to get
// it.
bool partialCloseAccepted(const QString &reply, const QString &requestId)
{
    try {
        PosPartialCloseContract::parseAck(reply, requestId);
        return true;
    } catch (...) {
        return false;
    }
}

// Endpoint and timeout are read once here and copied into the callback, so it does not depend on
// the session object still existing, and a timeout changed later does not affect it.
PosCloseAttemptStore::Sender partialCloseSender(const GlobalData &session)
{
    const std::optional<QUrl> endpoint = PosService::apiOverride(session);
    const std::chrono::milliseconds timeout = PosService::closeTimeout();
    return [endpoint, timeout](QString body) {
        return SharedFunctions::soapPost(PosService::soapAction(), std::move(body), endpoint, timeout);
    };
}
} // namespace

QCoro::Task<std::optional<PosPartialCloseAck>>
PosService::partialClosePOS(QString amount, QString snapshot, QString taxId, GlobalData session, QString documentType,
                            QString email, QList<PosPartialCloseLine> lines, QString table, QString name,
                            QString sourceNumber, QString sourceDocumentType, QString paymentType,
                            QList<PosInvoicePaymentPart> paymentParts, QString reason, QString sourceSeries,
                            QString series, QString ticket)
{
    // Checked before an attempt exists, so a refused document reaches neither the store nor the
    // network. As this is a coroutine, the exception reaches the caller when the task is awaited.
    if (!CustomerDocumentPolicy::canIssue(documentType, taxId)) {
        throw FormatError(QStringLiteral("TAX_ID_REQUIRED"));
    }
    // The same object supplies both the envelope and the JSON handed to the store, so the two
    // describe the same close.
    const PosPartialCloseRequest request{.amount = amount,
                                         .taxId = taxId,
                                         .documentType = documentType,
                                         .email = email,
                                         .lines = lines,
                                         .table = table,
                                         .name = name,
                                         .sourceNumber = sourceNumber,
                                         .sourceDocumentType = sourceDocumentType,
                                         .paymentType = paymentType,
                                         .paymentParts = paymentParts,
                                         .reason = reason,
                                         .sourceSeries = sourceSeries,
                                         .series = series,
                                         .ticket = ticket};
    const QString sessionId = session.sessao;
    // The identifier the last built body carried: the one the reply must acknowledge.
    auto lastRequestId = std::make_shared<QString>();
    PosCloseAttemptStore::Attempt attempt;
    // The builder is moved into the store with the attempt, yet it shares the string behind
    // lastRequestId with this coroutine. Each call overwrites it, so after the send it holds the
    // id of the latest body.
    attempt.buildBody = [request, sessionId, lastRequestId](const QString &requestId) {
        *lastRequestId = requestId;
        return partialCloseEnvelope(request, requestId, sessionId);
    };
    attempt.isValid = partialCloseAccepted;
    attempt.snapshot = snapshot;
    attempt.session = session;
    const GlobalData forId = session;
    attempt.newComId = [forId]() { return newComId(forId); };
    attempt.ticket = ticket;
    attempt.sender = partialCloseSender(session);
    attempt.request = request.toJson();
    PosCloseAttemptStore store;
    const QString reply = co_await store.send(std::move(attempt));
    if (reply.trimmed().isEmpty()) {
        co_return std::nullopt;
    }
    co_return PosPartialCloseContract::parseAck(reply, *lastRequestId);
}

// Repeats a close under the id passed in comId and draws no new one, with the session id of the
// session given now. Unlike partialClosePOS it makes no tax id check and returns the reply text
// unparsed.
QCoro::Task<QString> PosService::resendPartialClose(GlobalData session, QString comId, PosPartialCloseRequest request)
{
    const QString sessionId = session.sessao;
    PosCloseAttemptStore::Resend resend;
    resend.buildBody = [request, sessionId](const QString &requestId) {
        return partialCloseEnvelope(request, requestId, sessionId);
    };
    resend.isValid = partialCloseAccepted;
    resend.session = session;
    resend.ticket = request.ticket;
    resend.comId = comId;
    resend.sender = partialCloseSender(session);
    PosCloseAttemptStore store;
    co_return co_await store.resend(std::move(resend));
}

QCoro::Task<Row> PosService::editTicket(QString action, QString requestId, GlobalData session, QString table,
                                        QString ticket, QString documentType, QString series, QString number,
                                        double percent, double discountAmount)
{
    if (action != u"POS.Copy" && action != u"POS.Discount") {
        throw ArgumentError(QStringLiteral("Ação de edição do talão desconhecida."), QStringLiteral("action"), action);
    }
    PosElements elements;
    elements.append({QStringLiteral("Action"), action});
    elements.append({QStringLiteral("Version"), QStringLiteral("1.0")});
    elements.append({QStringLiteral("Query"), ticket});
    elements.append({QStringLiteral("Table"), formatMesa(table)});
    elements.append({QStringLiteral("Doc_Type"), documentType});
    elements.append({QStringLiteral("Serie"), series});
    elements.append({QStringLiteral("Number"), number});
    // QString::number writes a point as the decimal mark whatever the locale: a percent of 12.5
    // becomes 12.50000 and an amount of 3 becomes 3.00.
    elements.append({QStringLiteral("Discount"), QString::number(percent, 'f', 5)});
    elements.append({QStringLiteral("Amount"), QString::number(discountAmount, 'f', 2)});
    const QString envelope = shortEnvelope(session.sessao, requestId, elements);
    const std::optional<QString> reply = co_await post(std::move(session), envelope);
    const Row fields = PosFiscalParser::parseFields(reply.value_or(QString()));

    // An OK status alone is not enough: the echoed ComId ties the reply to this very request.
    bool confirmed = fields.value(QStringLiteral("Status")) == u"OK"
        && fields.value(QStringLiteral("ComId")) == requestId;
    const QString talao = fields.value(QStringLiteral("Talao"));
    // A copy of ticket 0 gets a number not known beforehand, so any whole number above zero
    // passes, such as 57. Otherwise Talao must equal the ticket text exactly, so 057 does not
    // confirm 57.
    if (action == u"POS.Copy" && ticket.trimmed() == u"0") {
        const std::optional<qlonglong> opened = posServiceWholeNumber(talao);
        confirmed = confirmed && opened && *opened > 0; // a copy that opened a new ticket
    } else {
        confirmed = confirmed && talao == ticket;
    }
    if (!confirmed) {
        // The most specific explanation wins: a reason found by PosRefusalReason throws
        // PosRefusedException, then comes the service's own fault text, and a reply that explains
        // nothing gets the general operationNotConfirmed.
        const QString reason = PosRefusalReason::fromFields(fields);
        if (!reason.isEmpty()) {
            throw PosRefusedException(reason);
        }
        const QString said = posServiceRefusal(fields, QString());
        if (!said.isEmpty()) {
            throw FormatError(said);
        }
        throw KeyedError<FormatError>(QStringLiteral("operationNotConfirmed"));
    }
    co_return fields;
}

QCoro::Task<void> PosService::joinTables(QString requestId, GlobalData session, QString destinationTicket,
                                         QStringList sourceTickets)
{
    const std::optional<qlonglong> destination = posServiceWholeNumber(destinationTicket);
    bool valid = destination.has_value() && !sourceTickets.isEmpty();
    for (const QString &source : sourceTickets) {
        const std::optional<qlonglong> value = posServiceWholeNumber(source);
        // The order of the tests matters: valid is already false when the destination did not
        // parse, so an empty destination is never dereferenced. Comparing numbers rather than text
        // also catches 012 against 12.
        valid = valid && value && *value != *destination;
    }
    if (!valid) {
        throw ArgumentError(QStringLiteral("Invalid tickets"));
    }
    PosElements elements;
    elements.append({QStringLiteral("Action"), QStringLiteral("POS.JoinTables")});
    elements.append({QStringLiteral("Version"), QStringLiteral("1.0")});
    elements.append({QStringLiteral("DestinationTicket"), destinationTicket});
    elements.append({QStringLiteral("SourceTickets"), sourceTickets.join(QLatin1Char(','))});
    const QString envelope = shortEnvelope(session.sessao, requestId, elements);
    const std::optional<QString> reply = co_await post(std::move(session), envelope);
    const Row fields = PosFiscalParser::parseFields(reply.value_or(QString()));
    // The flag must read Ok in exactly this case and the echoed destination must match the text
    // that was sent; otherwise the service's own words, or the fallback, become the error.
    if (fields.value(QStringLiteral("OK")) != u"Ok" || fields.value(QStringLiteral("Talao_Destino")) != destinationTicket) {
        throw FormatError(posServiceRefusal(fields, QStringLiteral("POS.JoinTables: no confirmation")));
    }
}
