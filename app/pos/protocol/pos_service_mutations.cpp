/*
 * Builds and posts the requests that change a ticket, from inserted lines and payments to the
 * whole close, and holds the document rules and the timeout that closes use. The small changes are
 * lists of elements handed to sendRequest. A whole close first passes its checks, then gets an id
 * from PosCloseAttemptStore, posts its envelope under that id and tells the store once a SOAP
 * reply has come. resendWholeClose posts a kept close again under a given id and leaves the
 * settling to its caller.
 */
#include "pos/protocol/pos_service.h"

#include "platform/errors/format_error.h"
#include "pos/protocol/customer_document_policy.h"
#include "pos/protocol/close/pos_close_attempt_store.h"
#include "pos/protocol/shared_functions.h"

namespace {
// Shared by the whole process; while it is empty, closeTimeout gives its default of 120 seconds.
std::optional<std::chrono::milliseconds> posServiceCloseTimeoutOverride;

QString posServicePosition(const QString &position)
{
    const QString trimmed = position.trimmed();
    // A blank position is sent as 00 rather than as an empty element; other text is only trimmed.
    return trimmed.isEmpty() ? QStringLiteral("00") : trimmed;
}
} // namespace

std::chrono::milliseconds PosService::closeTimeout()
{
    return posServiceCloseTimeoutOverride.value_or(std::chrono::seconds(120));
}

void PosService::setCloseTimeoutForTesting(std::optional<std::chrono::milliseconds> timeout)
{
    posServiceCloseTimeoutOverride = timeout;
}

bool PosService::isCreditNote(const QString &documentType)
{
    // Case and outer spaces are ignored, so " nc " counts as a credit note. closePOS uses this
    // test both for the reference check and for the extra elements, so the two agree.
    const QString type = documentType.trimmed().toUpper();
    return type == u"DB" || type == u"NC";
}

void PosService::checkCreditNoteReference(const QString &documentType, const QString &sourceDocumentType,
                                          const QString &sourceSeries, const QString &sourceNumber,
                                          const QString &reason)
{
    if (!isCreditNote(documentType)) {
        return;
    }
    const QString source = sourceDocumentType.trimmed().toUpper();
    // All the parts are needed together: VB or RC as the source type, in either case, plus a
    // series, a number and a reason that are not blank. VB with series A, number 12 and an empty
    // reason is refused.
    if ((source != u"VB" && source != u"RC") || sourceSeries.trimmed().isEmpty() || sourceNumber.trimmed().isEmpty()
        || reason.trimmed().isEmpty()) {
        throw FormatError(QStringLiteral("CREDIT_NOTE_REFERENCE_REQUIRED"));
    }
}

QCoro::Task<std::optional<QString>> PosService::insertPOS(QString command, GlobalData session, QString table,
                                                          QString position, int quantity, QString reference,
                                                          QString version, QString price, QString discount)
{
    PosElements further;
    further.append({QStringLiteral("Command"), command.trimmed()});
    further.append({QStringLiteral("Reference"), reference.trimmed()});
    further.append({QStringLiteral("Quantity"), QString::number(quantity)});
    further.append({QStringLiteral("Price"), price.trimmed()});
    further.append({QStringLiteral("Discount"), discount.trimmed()});
    further.append({QStringLiteral("Table"), formatMesa(table)});
    further.append({QStringLiteral("Position"), posServicePosition(position)});
    co_return co_await sendRequest(std::move(session), QStringLiteral("POS.Insert"), version, QString(), further);
}

QCoro::Task<std::optional<QString>> PosService::posVat(GlobalData session, QString entityCode, QString table,
                                                       QString position, QString ticket, QString taxId)
{
    PosElements further;
    further.append({QStringLiteral("Table"), formatMesa(table)});
    further.append({QStringLiteral("Position"), posServicePosition(position)});
    further.append({QStringLiteral("VatNumber"), taxId.trimmed()});
    further.append({QStringLiteral("Entity"), entityCode.trimmed()});
    // The ticket travels as the query argument and not among the elements, unlike in the two
    // payment methods below, which send it in both places.
    co_return co_await sendRequest(std::move(session), QStringLiteral("Pos.Vat"), QStringLiteral("2.0"), ticket.trimmed(),
                            further);
}

QCoro::Task<std::optional<QString>> PosService::clearTalaoPaymentsPOS(GlobalData session, QString ticket)
{
    PosElements further;
    further.append({QStringLiteral("Talao"), ticket});
    co_return co_await sendRequest(std::move(session), QStringLiteral("POS.Payment.Clear"), QStringLiteral("1.0"), ticket,
                            further);
}

QCoro::Task<std::optional<QString>> PosService::addTalaoPaymentPOS(GlobalData session, PosInvoicePaymentPart part,
                                                                   QString ticket)
{
    PosElements further;
    further.append({QStringLiteral("Talao"), ticket});
    further.append({QStringLiteral("Payment_Type"), part.paymentType});
    further.append({QStringLiteral("Amount"), part.amount});
    further.append({QStringLiteral("Method"), part.method});
    co_return co_await sendRequest(std::move(session), QStringLiteral("POS.Payment.Add"), QStringLiteral("1.0"), ticket,
                            further);
}

QCoro::Task<std::optional<QString>> PosService::closePOS(QString amount, QString taxId, GlobalData session,
                                                         QString documentType, QString email, QString name,
                                                         QString sourceNumber, QString sourceDocumentType,
                                                         QString paymentType, QString reason, QString sourceSeries,
                                                         QString series, QString ticket,
                                                         std::optional<PosWholeCloseRequest> kept)
{
    // This check and the next run before an id is asked for, so a rejected close never reaches the
    // store.
    if (!CustomerDocumentPolicy::canIssue(documentType, taxId)) {
        throw FormatError(QStringLiteral("TAX_ID_REQUIRED"));
    }
    checkCreditNoteReference(documentType, sourceDocumentType, sourceSeries, sourceNumber, reason);

    // The same list feeds the stored content, the kept request and the posted envelope, so an
    // element added after the content is built would make them differ.
    PosElements elements;
    elements.append({QStringLiteral("Action"), QStringLiteral("POS.Close")});
    elements.append({QStringLiteral("Version"), QStringLiteral("1.0")});
    elements.append({QStringLiteral("Query"), ticket});
    elements.append({QStringLiteral("Doc_Type"), documentType});
    elements.append({QStringLiteral("Serie"), series});
    elements.append({QStringLiteral("Payment_Type"), paymentType});
    elements.append({QStringLiteral("Amount"), amount});
    elements.append({QStringLiteral("Contribuinte"), taxId});
    elements.append({QStringLiteral("Nome"), name});
    elements.append({QStringLiteral("Telefone"), QString()});
    elements.append({QStringLiteral("Email"), email});
    if (isCreditNote(documentType)) {
        // Sent in the form the check accepted, so " vb " goes out as VB; the other three values go
        // out as given.
        elements.append({QStringLiteral("Original_Doc_Type"), sourceDocumentType.trimmed().toUpper()});
        elements.append({QStringLiteral("Serial"), sourceSeries});
        elements.append({QStringLiteral("Number"), sourceNumber});
        elements.append({QStringLiteral("Raison"), reason});
    }
    // One id for every attempt of this close until the back end answers one: a repeat after a
    // lost reply, a restart or another cashier's sign-in gets what the first attempt did.
    // Named, not temporaries: g++ 12 destroys temporaries of a coroutine call twice.
    const GlobalData forId = session;
    PosCloseAttemptStore::ComIdSource newId = [forId] { return newComId(forId); };
    PosCloseAttemptStore::WholeClose close;
    close.session = session;
    close.ticket = ticket;
    // With session and id left blank, this text depends on the elements alone and stays the same
    // when another session repeats the close.
    close.content = fullEnvelope(QString(), QString(), elements);
    // The store gets a JSON request only when the caller passed one. Its elements and ticket are
    // overwritten first so that it describes this close and resendWholeClose can post the same
    // elements.
    if (kept) {
        kept->elements = elements;
        kept->ticket = ticket;
        close.request = kept->toJson();
    }
    close.newComId = std::move(newId);
    PosCloseAttemptStore store;
    // The envelope carries this id, so the store must be asked first; if that call throws, nothing
    // is posted.
    const QString comId = co_await store.wholeCloseId(std::move(close));
    const QString envelope = fullEnvelope(session.sessao, comId, elements);
    const std::optional<std::chrono::milliseconds> timeout = closeTimeout();
    // The session is copied here, not moved, because wholeCloseAnswered still needs it.
    const std::optional<QString> reply = co_await post(session, envelope, timeout);
    // Only the service's own answer settles it; any other page leaves it kept.
    if (reply && SharedFunctions::isSoapEnvelope(*reply)) {
        co_await store.wholeCloseAnswered(session, ticket, comId);
    }
    // The raw reply is returned whether or not it settled the close, so judging success is left to
    // the caller.
    co_return reply;
}

// Runs none of the checks of closePOS and asks for no new id: the caller supplies the id and the
// elements to repeat.
QCoro::Task<std::optional<QString>> PosService::resendWholeClose(GlobalData session, QString comId,
                                                                 PosWholeCloseRequest request)
{
    // The kept elements as they were sent; only the session around them is today's.
    const QString envelope = fullEnvelope(session.sessao, comId, request.elements);
    const std::optional<std::chrono::milliseconds> timeout = closeTimeout();
    // Settled by the caller once the answer was told: an issued close stays kept until then.
    co_return co_await post(session, envelope, timeout);
}
