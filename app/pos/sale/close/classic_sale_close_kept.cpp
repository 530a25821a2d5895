// A whole close of this table kept since its reply was lost is decided before anything else is
// sent for the table, as the table opens and again before it is closed: the back end is read
// again and the close recognised by its ticket, through the one rule every area follows.

#include "pos/sale/close/classic_sale_close.h"

#include "core/client/kept_write_rule.h"
#include "core/texts/pos_text.h"
#include "platform/errors/general_error.h"
#include "platform/ui/snack_bar.h"
#include "pos/history/pos_history_reader.h"
#include "pos/models/pos_numbers.h"
#include "pos/protocol/classic_pos_repository.h"
#include "pos/protocol/close/pos_close_attempt_record.h"
#include "pos/protocol/close/pos_close_attempt_store.h"
#include "pos/protocol/close/pos_close_record_unavailable_exception.h"
#include "pos/protocol/pos_service.h"
#include "pos/protocol/readers/pos_fiscal_parser.h"
#include "pos/sale/classic_terminal.h"
#include "pos/sale/classic_ticket.h"

#include "core/client/no_answer.h"

#include <QHash>
#include <QRegularExpression>
#include <QWidget>

#include <stdexcept>

namespace {

// The row a kept close's read gives: what the back end shows of its ticket, under "state".
const QString keptIssued = QStringLiteral("issued");
const QString keptOpen = QStringLiteral("open");

Rows keptStateRow(const QString &state)
{
    Row row;
    row.insert(QStringLiteral("state"), state);
    return Rows{row};
}

std::optional<PosWholeCloseRequest> keptRequestOf(const OutboxWrite &write)
{
    try {
        return PosWholeCloseRequest::fromJson(PosCloseAttemptRecord::read(write.request).request);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// The ticket's document in the history, else whether the ticket is still open on its table;
// throws when the back end cannot be read, which proves nothing.
QCoro::Task<Rows> readKeptWholeClose(GlobalData data, OutboxWrite write)
{
    const std::optional<PosWholeCloseRequest> request = keptRequestOf(write);
    if (!request) {
        throw noAnswer(); // kept close without its request: proves nothing
    }
    const std::optional<QString> history = co_await PosService::getHistoricoUltimos50(data);
    if (!history || history->trimmed().isEmpty()) {
        throw noAnswer(); // history not read: proves nothing
    }
    for (const PosHistoryDocument &document : PosHistoryReader::parseHistoryReply(*history)) {
        if (document.ticket.trimmed() == request->ticket.trimmed() && !document.number.trimmed().isEmpty()) {
            Rows rows = keptStateRow(keptIssued);
            rows.first().insert(QStringLiteral("Documento"), document.displayNumber());
            rows.first().insert(QStringLiteral("Total"), document.total);
            rows.first().insert(QStringLiteral("Data"), document.date.isEmpty()
                                                            ? document.raw.value(QStringLiteral("Data_Documento"))
                                                            : document.date);
            co_return rows;
        }
    }
    const std::optional<QString> table = co_await PosService::getMesaTalao(data, request->table, false);
    if (!table || table->trimmed().isEmpty()) {
        throw noAnswer(); // table not read: proves nothing
    }
    const std::optional<Row> open =
        ClassicPosRepository::openTicket(ClassicPosRepository::rows(*table), request->table, request->documentType);
    if (open && open->value(QStringLiteral("Talao")).trimmed() == request->ticket.trimmed()) {
        co_return keptStateRow(keptOpen);
    }
    // Gone from the table and not in the latest documents: issued earlier than they reach, or
    // moved or voided without a document. Only the document itself tells.
    const std::optional<QString> document =
        co_await PosService::getTalaoCompleto(data, request->ticket, QStringLiteral("2.0"));
    if (!document || document->trimmed().isEmpty()) {
        throw noAnswer(); // ticket not read: proves nothing
    }
    const bool issued = PosFiscalParser::parse(*document).hasFiscalIdentity();
    co_return keptStateRow(issued ? QString() : keptOpen);
}

KeptWriteFinding recogniseKeptWholeClose(const OutboxWrite &, const Rows &rows)
{
    const QString state = rows.size() == 1 ? rows.first().value(QStringLiteral("state")) : QString();
    if (state == keptIssued) {
        return KeptWriteFinding::applied;
    }
    // A ticket closes only with its document: one still open, or gone without one, was not closed.
    return state == keptOpen ? KeptWriteFinding::notApplied : KeptWriteFinding::cannotTell;
}

// "12:03" of "2026-12-18 12:03:41"; the date as written when it carries no time.
QString issuedAt(const QString &date)
{
    static const QRegularExpression time(QStringLiteral("(\\d{1,2}:\\d{2})"));
    const QRegularExpressionMatch match = time.match(date);
    return match.hasMatch() ? match.captured(1) : date.trimmed();
}

// A sale found issued after its reply was lost, as the cashier was told it. The same sale rung
// on that table again is asked about once before a second document goes; for this run only.
struct ToldIssued
{
    QString document;
    QString amount;
    QString time;
    qint64 totalCents = 0;
};

QHash<QString, ToldIssued> &toldIssued()
{
    static QHash<QString, ToldIssued> told;
    return told;
}

QString tableKey(const GlobalData &data, const QString &table)
{
    return data.apiUrl + QLatin1Char('\n') + data.empresa + QLatin1Char('\n') + table;
}

} // namespace

ClassicAcceptedClose ClassicSaleClose::acceptedFromKept(const PosWholeCloseRequest &request)
{
    ClassicAcceptedClose accepted;
    accepted.values.documentType = request.documentType;
    accepted.values.taxId = request.taxId;
    accepted.values.amount = request.amount;
    accepted.values.paymentMethod = request.paymentType;
    accepted.values.paymentParts = request.paymentParts;
    accepted.closedTicket = request.ticket;
    accepted.documentTicket = request.ticket;
    accepted.paymentType = request.paymentType;
    accepted.invoiceLines = request.lines;
    accepted.netCents = classicKeptCents(request.net);
    accepted.taxCents = classicKeptCents(request.tax);
    accepted.totalCents = classicKeptCents(request.total);
    return accepted;
}

QCoro::Task<bool> ClassicSaleClose::decideKeptClose(QString closing)
{
    const std::shared_ptr<ClassicSaleClose> keep = shared_from_this();
    const QString table = m_ticket.activeMesa();
    if (table.isEmpty() || m_terminal.entryOnly()) {
        co_return true;
    }
    const GlobalData data = m_host.data;
    const WriteOutbox outbox = PosCloseAttemptStore::outbox(data);
    std::optional<OutboxWrite> found;
    std::optional<PosWholeCloseRequest> request;
    for (const OutboxWrite &write : outbox.all(PosCloseAttemptStore::wholeAction)) {
        request = keptRequestOf(write);
        if (request && request->table == table && !request->elements.isEmpty()) {
            found = write;
            break;
        }
    }
    if (!found) {
        if (closing.isEmpty()) {
            co_return true;
        }
        co_return co_await confirmSecondDocument(table);
    }
    KeptWriteRule::Area area;
    area.read = [data](OutboxWrite write) { return readKeptWholeClose(data, std::move(write)); };
    area.recognise = recogniseKeptWholeClose;
    const KeptWriteRule::Decision decision = co_await KeptWriteRule::decide(outbox, *found, std::move(area));
    if (!m_alive) {
        co_return false;
    }
    const PosText texts = m_host.text();
    const qint64 total = classicKeptCents(request->total).value_or(PosNumbers::moneyCents(request->amount));
    const QString amount = PosNumbers::shownCents(total);
    if (decision.finding == KeptWriteFinding::notApplied && request->ticket == closing) {
        co_return true; // this very ticket is being closed now, under the kept close's id or in its place
    }
    endCloseBarrier(); // what follows needs the cashier
    if (decision.finding == KeptWriteFinding::cannotTell) {
        throw GeneralError(texts.ui(QStringLiteral("keptCloseUnknown"), {{QStringLiteral("ticket"), request->ticket},
                                                                        {QStringLiteral("amount"), amount},
                                                                        {QStringLiteral("document"), request->documentType}}));
    }
    if (decision.finding == KeptWriteFinding::notApplied) {
        ClassicQuestion question{QStringLiteral("unanswered-close"), texts.ui(QStringLiteral("unansweredCloseTitle")),
                                 texts.ui(QStringLiteral("unansweredCloseQuestion"),
                                          {{QStringLiteral("ticket"), request->ticket},
                                           {QStringLiteral("amount"), amount},
                                           {QStringLiteral("document"), request->documentType}}),
                                 texts.ui(QStringLiteral("cancel")), texts.ui(QStringLiteral("unansweredCloseResend"))};
        const std::optional<bool> resend = co_await m_host.askQuestion(std::move(question));
        if (!m_alive || !resend.value_or(false)) {
            // Never issued: it stays kept and offered, and the close asked now may go on.
            co_return m_alive && !closing.isEmpty();
        }
        co_await resendUnansweredClose(found->comId, *request);
        co_return false;
    }
    const Row &issued = decision.record.first();
    const QString issuedTotal = issued.value(QStringLiteral("Total")).trimmed();
    const qint64 issuedCents = issuedTotal.isEmpty() ? total : PosNumbers::moneyCents(issuedTotal);
    const ToldIssued told{issued.value(QStringLiteral("Documento")), PosNumbers::shownCents(issuedCents),
                          issuedAt(issued.value(QStringLiteral("Data"))), issuedCents};
    toldIssued().insert(tableKey(data, table), told);
    ClassicQuestion question{QStringLiteral("issued-document"), texts.ui(QStringLiteral("document")),
                             texts.ui(QStringLiteral("keptCloseIssued"), {{QStringLiteral("ticket"), request->ticket},
                                                                          {QStringLiteral("document"), told.document},
                                                                          {QStringLiteral("amount"), told.amount},
                                                                          {QStringLiteral("time"), told.time}}),
                             texts.ui(QStringLiteral("cancel")), texts.ui(QStringLiteral("open"))};
    const std::optional<bool> open = co_await m_host.askQuestion(std::move(question));
    if (m_alive && open.value_or(false)) {
        co_await afterClose(acceptedFromKept(*request));
    }
    co_return false; // said; the same sale rung again is asked about once more at its close
}

QCoro::Task<bool> ClassicSaleClose::confirmSecondDocument(QString table)
{
    const QString key = tableKey(m_host.data, table);
    // Only the table's next close: asked once, or forgotten when another total shows another sale.
    if (!toldIssued().contains(key)) {
        co_return true;
    }
    const ToldIssued told = toldIssued().take(key);
    if (m_ticket.totalCents().value_or(-1) != told.totalCents) {
        co_return true;
    }
    endCloseBarrier();
    const PosText texts = m_host.text();
    ClassicQuestion question{QStringLiteral("issued-again"), texts.ui(QStringLiteral("document")),
                             texts.ui(QStringLiteral("keptCloseIssuedAgain"), {{QStringLiteral("document"), told.document},
                                                                               {QStringLiteral("amount"), told.amount},
                                                                               {QStringLiteral("time"), told.time}}),
                             texts.ui(QStringLiteral("cancel")), texts.ui(QStringLiteral("keptCloseIssueAgain"))};
    const std::optional<bool> again = co_await m_host.askQuestion(std::move(question));
    co_return m_alive && again.value_or(false);
}

QCoro::Task<bool> ClassicSaleClose::agreeToUnrecordedClose(QString ticket)
{
    endCloseBarrier();
    const PosText texts = m_host.text();
    ClassicQuestion question{QStringLiteral("unrecorded-close"), texts.ui(QStringLiteral("unansweredCloseTitle")),
                             texts.ui(QStringLiteral("closeUnrecordedQuestion")), texts.ui(QStringLiteral("cancel")),
                             texts.ui(QStringLiteral("closeUnrecordedSend"))};
    const std::optional<bool> send = co_await m_host.askQuestion(std::move(question));
    if (!m_alive || !send.value_or(false)) {
        co_return false;
    }
    PosCloseAttemptStore::sendNextUnrecorded(m_host.data, ticket);
    beginCloseBarrier();
    co_return true;
}

QCoro::Task<bool> ClassicSaleClose::goOnUnrecorded(QString ticket, bool askedBefore)
{
    if (askedBefore) {
        throw PosCloseRecordUnavailableException();
    }
    const bool agreed = co_await agreeToUnrecordedClose(std::move(ticket));
    if (!m_alive) {
        co_return false;
    }
    if (!agreed) {
        throw PosCloseRecordUnavailableException();
    }
    co_return true;
}

void ClassicSaleClose::showDamagedOutbox()
{
    const QString key = WriteOutbox::takeNoticeKey();
    if (!key.isEmpty() && m_host.page->isVisible()) {
        const bool newer = key == QLatin1String("outboxNewer");
        SnackBar::show(m_host.page, m_host.text().ui(newer ? key : QStringLiteral("keptClosesDamaged")));
    }
}
