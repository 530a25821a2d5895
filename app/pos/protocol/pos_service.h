#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"
#include "pos/models/global_data.h"
#include "pos/models/pos_invoice_payment_part.h"
#include "pos/models/pos_partial_close_line.h"
#include "pos/models/pos_partial_close_request.h"
#include "pos/models/pos_whole_close_request.h"
#include "pos/protocol/close/pos_partial_close_contract.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>
#include <utility>

// Elements inside a point-of-sale request's `xml`, in order: name and unescaped value.
using PosElements = QList<std::pair<QString, QString>>;

// The point of sale's request catalogue: one static operation per back-end action
// (operation element Mob). Each writes its whole envelope, posts it through
// SharedFunctions::soapPost and gives back the reply text, or nothing when no usable
// answer came. The only failure of a read is PosSessionExpiredException, besides the
// checks of its inputs, which fail before anything is sent.
class APP_EXPORT PosService
{
public:
    // --- Envelope, identifiers, endpoint ----------------------------------------------

    // The one source of point-of-sale request identifiers: the last 12 letters and
    // digits of the session id ("0" when none), the local date and time to the
    // microsecond, and a process-wide counter modulo 1000 (3 digits).
    static QString newComId(const GlobalData &session);
    // The endpoint for this session: its apiUrl normalised, or nothing (the configured
    // endpoint) when that text is blank or unusable.
    static std::optional<QUrl> apiOverride(const GlobalData &session);
    // A table or order-card number 0..999999 without leading zeros; FormatError otherwise.
    static QString formatMesa(const QString &table);
    // Service namespace followed by "Mob".
    static QString soapAction();

    // Full form: XML declaration, xsi/xsd/soap prefixes. Values escaped with QuenzorService::xmlText.
    static QString fullEnvelope(const QString &sessionId, const QString &comId, const PosElements &elements);
    // Short form: no declaration, only the soap prefix.
    static QString shortEnvelope(const QString &sessionId, const QString &comId, const PosElements &elements);
    // The envelope up to the opening `xml` tag, and from its closing tag to the end,
    // for requests whose content is nested.
    static QString envelopeHead(bool fullForm, const QString &sessionId, const QString &comId);
    static QString envelopeTail();
    // Element `name` around the escaped value.
    static QString element(const QString &name, const QString &value);

    // Posts a finished envelope to the session's endpoint.
    static QCoro::Task<std::optional<QString>> post(GlobalData session, QString envelope,
                                                    std::optional<std::chrono::milliseconds> timeout = std::nullopt);

    // --- Reads ------------------------------------------------------------------------

    static QCoro::Task<std::optional<QString>> getPosConfig(GlobalData session);
    // All open tickets.
    static QCoro::Task<std::optional<QString>> getMesasAbertas(GlobalData session);
    // The open ticket of one table or order card.
    static QCoro::Task<std::optional<QString>> getMesaTalao(GlobalData session, QString table, bool cardTerminal);
    // "1.0" for the ticket, "2.0" for the definitive fiscal data of a closed one.
    static QCoro::Task<std::optional<QString>> getTalaoCompleto(GlobalData session, QString ticket,
                                                                QString version = QStringLiteral("1.0"));
    static QCoro::Task<std::optional<QString>> getHistoricoUltimos50(GlobalData session);
    static QCoro::Task<std::optional<QString>> getMesaLinhas(GlobalData session, QString table);
    static QCoro::Task<std::optional<QString>> getPosTables(GlobalData session);
    static QCoro::Task<std::optional<QString>> searchProdutos(GlobalData session, QString customerEntity,
                                                              QString search);
    static QCoro::Task<std::optional<QString>> getPosReport(GlobalData session, QString reportQuery);
    static QCoro::Task<std::optional<QString>> readEntityDetail(GlobalData session, QString entityCode);
    // Customers by name or tax id.
    static QCoro::Task<std::optional<QString>> searchParties(GlobalData session, QString search);
    static QCoro::Task<std::optional<QString>> readEntityAddresses(GlobalData session, QString entityCode);
    // ArgumentError "documentId" unless the id is a positive number.
    static QCoro::Task<std::optional<QString>> getDocumentEmailPayload(GlobalData session, QString documentId,
                                                                       QString languageCode);
    static QCoro::Task<std::optional<QString>> searchDocumentEmailsByVat(GlobalData session, QString taxId);
    static QCoro::Task<std::optional<QString>> getIvaResumo(GlobalData session, QString ticket);

    // --- Sale mutations, payments and closes --------------------------------------------

    // "I" adds, "E" removes, "R" (quantity 0, no reference) removes every line. Version
    // "1.0", or "2.0" on card terminals.
    static QCoro::Task<std::optional<QString>> insertPOS(QString command, GlobalData session, QString table,
                                                         QString position, int quantity, QString reference,
                                                         QString version, QString price = QStringLiteral("0"),
                                                         QString discount = QStringLiteral("0"));
    static QCoro::Task<std::optional<QString>> posVat(GlobalData session, QString entityCode, QString table,
                                                      QString position, QString ticket, QString taxId);
    static QCoro::Task<std::optional<QString>> clearTalaoPaymentsPOS(GlobalData session, QString ticket);
    static QCoro::Task<std::optional<QString>> addTalaoPaymentPOS(GlobalData session, PosInvoicePaymentPart part,
                                                                  QString ticket);
    // FormatError "TAX_ID_REQUIRED" or "CREDIT_NOTE_REFERENCE_REQUIRED" before anything is
    // sent; the reply is judged by the caller. Waits up to closeTimeout(). With `kept`, the
    // close (its elements and ticket filled in here) is kept until answered, to be offered
    // again after a restart cut it off.
    static QCoro::Task<std::optional<QString>> closePOS(QString amount, QString taxId, GlobalData session,
                                                        QString documentType, QString email, QString name,
                                                        QString sourceNumber, QString sourceDocumentType,
                                                        QString paymentType, QString reason, QString sourceSeries,
                                                        QString series, QString ticket,
                                                        std::optional<PosWholeCloseRequest> kept = std::nullopt);
    // Sends an unanswered whole close again exactly as it was, under `comId` and the
    // session's id now. The reply unjudged, or nothing when none came; it stays kept either
    // way, for the caller to settle once the answer is told.
    static QCoro::Task<std::optional<QString>> resendWholeClose(GlobalData session, QString comId,
                                                                PosWholeCloseRequest request);

    // Closes part of a ticket through PosCloseAttemptStore: one ComId per close of the
    // ticket until it is confirmed, the stored acknowledgement reused. Nothing when the
    // store gives no reply; PosCloseUncertainException when the outcome is unknown.
    static QCoro::Task<std::optional<PosPartialCloseAck>>
    partialClosePOS(QString amount, QString snapshot, QString taxId, GlobalData session, QString documentType,
                    QString email, QList<PosPartialCloseLine> lines, QString table, QString name, QString sourceNumber,
                    QString sourceDocumentType, QString paymentType, QList<PosInvoicePaymentPart> paymentParts,
                    QString reason, QString sourceSeries, QString series, QString ticket);
    // Sends the ticket's pending partial close again as it was asked (its content and
    // `comId`) under the session's id now, or returns its stored acknowledgement. The reply
    // unjudged; PosCloseUncertainException when no answer came or the record changed.
    static QCoro::Task<QString> resendPartialClose(GlobalData session, QString comId, PosPartialCloseRequest request);
    // "POS.Copy" or "POS.Discount" (short form); the reply's fields once it confirms this
    // request, FormatError otherwise.
    static QCoro::Task<Row> editTicket(QString action, QString requestId, GlobalData session, QString table,
                                       QString ticket, QString documentType = QString(), QString series = QString(),
                                       QString number = QString(), double percent = 0, double discountAmount = 0);
    // Moves the source tickets into the destination (short form); FormatError unless confirmed.
    static QCoro::Task<void> joinTables(QString requestId, GlobalData session, QString destinationTicket,
                                        QStringList sourceTickets);

    // True for "DB" and "NC", trimmed and in any case.
    static bool isCreditNote(const QString &documentType);
    // FormatError "CREDIT_NOTE_REFERENCE_REQUIRED" unless a credit note names its source
    // (type "VB" or "RC", series, number) and a reason.
    static void checkCreditNoteReference(const QString &documentType, const QString &sourceDocumentType,
                                         const QString &sourceSeries, const QString &sourceNumber,
                                         const QString &reason);

    // 120 s for closes; tests shorten it. nullopt restores it.
    static std::chrono::milliseconds closeTimeout();
    static void setCloseTimeoutForTesting(std::optional<std::chrono::milliseconds> timeout);

private:
    // A full-form request with a fresh identifier and the transport's default time-out.
    static QCoro::Task<std::optional<QString>> sendRequest(GlobalData session, QString action, QString version,
                                                    QString query, PosElements further = {});
};
