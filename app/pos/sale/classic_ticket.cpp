// The open ticket of the sale page: reading it, the queue of article requests with its
// delayed re-read, the commands on the whole ticket and the waiter's entry.

#include "pos/sale/classic_ticket.h"

#include "core/texts/pos_text.h"
#include "platform/errors/format_error.h"
#include "platform/errors/state_error.h"
#include "platform/ui/task_runner.h"
#include "pos/controls/classic/classic_brand.h"
#include "pos/controls/classic/classic_keypad.h"
#include "pos/models/pos_numbers.h"
#include "pos/models/ticket_lines.h"
#include "pos/protocol/classic_pos_repository.h"
#include "pos/protocol/pos_service.h"
#include "pos/protocol/pos_temporary_service.h"
#include "pos/sale/classic_mutation_queue.h"
#include "pos/sale/classic_terminal.h"
#include "pos/sale/classic_ticket_panel_notifier.h"
#include "pos/sale/classic_ticket_reader.h"
#include "pos/sale/close/classic_payment_snapshot.h"

#include <QHash>
#include <QPointer>

#include <cmath>

// The terminal is held by reference and the panel by plain pointer, so both must outlive the
// ticket; what is read into the terminal later is seen here without being passed again.
ClassicTicket::ClassicTicket(ClassicSaleHost host, const ClassicTerminal &terminal, ClassicTicketPanelNotifier *panel,
                             ReadListener onRead, QObject *parent)
    : QObject(parent)
    , m_host(std::move(host))
    , m_terminal(terminal)
    , m_panel(panel)
    , m_onRead(std::move(onRead))
{
    m_queue = new ClassicMutationQueue([this](ClassicPendingMutation m) { return sendMutation(std::move(m)); },
                                       [this](std::exception_ptr error) { requestEnded(error); }, this);
    // sendMutation() asks for a re-read only after a request the back end accepted; the idle
    // signal asks for one whatever the outcome of the last request was.
    connect(m_queue, &ClassicMutationQueue::idle, this, &ClassicTicket::scheduleTicketRefresh);
    m_refreshTimer.setSingleShot(true);
    // A coarse timer may fire up to a twentieth of its interval late: the quiet wait is 450 ms.
    m_refreshTimer.setTimerType(Qt::PreciseTimer);
    m_refreshTimer.setInterval(refreshDelayMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] { TaskRunner::run(this, refreshTicket()); });
}

ClassicTicket::~ClassicTicket()
{
    m_refreshTimer.stop();
}

// Runs once per request, failed or not, so the count of ended requests can be compared with the
// count of queued ones. Example: three are queued and the first fails, so m_failureSeenAfter is 3.
// The second and third succeed, but 2 and 3 are not above 3 and the message stays; a fourth,
// tapped later, ends as number 4 and clears it.
void ClassicTicket::requestEnded(std::exception_ptr error)
{
    ++m_requestsEnded; // in the order they were queued
    if (error) {
        m_host.showFailure(error);
        m_failureSeenAfter = m_requestsQueued;
        return;
    }
    // What the status line said (no connection, a refusal) stands until a request tapped after
    // it goes through.
    if (m_requestsEnded > m_failureSeenAfter && m_host.clearMessage()) {
        m_host.redraw();
    }
}

QString ClassicTicket::activeMesa() const
{
    return m_terminal.mesaZero() ? QStringLiteral("0") : m_mesa.trimmed();
}

QString ClassicTicket::positionCode() const
{
    return m_terminal.orderCard() ? QStringLiteral("-1") : QStringLiteral("00");
}

int ClassicTicket::pendingRequests() const
{
    return m_queue->pending();
}

QString ClassicTicket::paymentTicketSnapshot() const
{
    // The snapshot's form is kept: the total as a number of euros.
    const std::optional<double> total = m_total ? std::optional<double>(double(*m_total) / 100.0) : std::nullopt;
    // A total not read yet stays unset instead of becoming 0; 1250 cents are passed on as 12.5.
    return ClassicPaymentSnapshot::text(activeMesa(), m_talao, total, m_lines);
}

void ClassicTicket::updateTicketPanel(QList<ClassicTicketLine> lines, std::optional<qint64> net,
                                      std::optional<qint64> tax, qint64 total)
{
    // The member takes its copy first, because the list is moved into the panel's value at the
    // end.
    m_ticketLines = lines;
    m_net = net;
    m_tax = tax;
    m_total = total;
    m_panel->setValue({std::move(lines), net, tax, total});
}

// Leaves m_mesa alone: the position stays chosen, and a caller that wants to leave it clears it
// itself, as registerEntry() does.
void ClassicTicket::clearTicket()
{
    m_ticketLines.clear();
    m_lines.clear();
    m_talao.clear();
    // Forgotten together with m_talao, so the next reread() has no held ticket to ask for.
    m_talaoMesa.clear();
    m_net = 0;
    m_tax = 0;
    m_total = 0;
    m_command = QStringLiteral("I");
    m_ticketTime.reset();
    // An empty table owes nothing: its subtotal and tax read 0,00, not blank. Waiter-entry
    // terminals show neither.
    const std::optional<qint64> none = m_terminal.entryOnly() ? std::nullopt : std::optional<qint64>(0);
    m_panel->setValue({{}, none, none, 0});
}

QCoro::Task<void> ClassicTicket::read()
{
    co_await readTicket(false);
}

QCoro::Task<void> ClassicTicket::reread()
{
    co_await readTicket(true);
}

QCoro::Task<void> ClassicTicket::readTicket(bool sameTicketLikely)
{
    // Taken once before the wait, so the request and the position recorded with its answer are the
    // same even if another one is chosen meanwhile.
    const QString table = activeMesa();
    if (table.isEmpty()) {
        co_return;
    }
    QPointer<ClassicTicket> self(this);
    // Waiter entries live in the temporary service and have no ticket number, so m_talao,
    // m_talaoMesa and the read listener are not involved here.
    if (m_terminal.entryOnly()) {
        const PosTemporaryResult entry =
            co_await PosTemporaryService::readTemporary(m_host.data, table, positionCode());
        if (self) {
            applyTemporaryLines(entry.lines());
        }
        co_return;
    }
    // A named value, not a braced temporary: g++ 12 destroys braced coroutine arguments twice.
    ClassicTicketReader::Query query{m_host.data, table, m_terminal.orderCard(), m_terminal.documentType()};
    // The held number is of use only at the position it was read at. After a move from table 5 to
    // table 7, m_talaoMesa is still "5", so the query for "7" goes without it.
    if (sameTicketLikely && m_talaoMesa == table) {
        query.heldTicket = m_talao;
    }
    const ClassicTicketRead found = co_await ClassicTicketReader::read(std::move(query), m_host.text());
    if (self) {
        m_talaoMesa = table;
        applyRead(found);
    }
}

// The listener must run before the members are replaced, since it is told whether the ticket
// number differs from the one still held. With no number held, the first read never counts as
// another ticket.
void ClassicTicket::applyRead(const ClassicTicketRead &read)
{
    if (m_onRead) {
        m_onRead(read, !m_talao.isEmpty() && m_talao != read.ticket);
    }
    m_lines = read.lines;
    m_talao = read.ticket;
    // An empty ticket has no time. Otherwise the date read wins; without one, the time already
    // shown is kept, and the current time is used only when there is none, so repeated reads do
    // not move it.
    if (read.display.isEmpty()) {
        m_ticketTime.reset();
    } else if (read.date) {
        m_ticketTime = read.date;
    } else if (!m_ticketTime) {
        m_ticketTime = QDateTime::currentDateTime();
    }
    updateTicketPanel(read.display, read.netCents, read.taxCents, read.totalCents);
    m_host.redraw();
}

// Takes the full list of lines from a temporary-service reply, so reading, inserting and removing
// all end here. Lines are added up in whole cents, which avoids the drift of summing fractions;
// subtotal and tax are left unset.
void ClassicTicket::applyTemporaryLines(const QList<LinhaPos> &lines)
{
    m_lines = ordenarLinhasPorNumero(lines);
    const QList<ClassicTicketLine> display = ClassicTicketReader::displayLines(m_lines);
    qint64 total = 0;
    for (const LinhaPos &line : std::as_const(m_lines)) {
        total += PosNumbers::moneyCents(line.valorLinhaTotal);
    }
    if (display.isEmpty()) {
        m_ticketTime.reset();
    } else if (!m_ticketTime) {
        m_ticketTime = QDateTime::currentDateTime();
    }
    updateTicketPanel(display, std::nullopt, std::nullopt, total);
    m_host.redraw();
}

// All refusals come before the keypad is cleared, so after an exception the typed values and the
// chosen command are still there to correct. Only a card number taken from typedPosition may
// already have become the position.
void ClassicTicket::insert(const ClassicArticle &article, ClassicKeypad *keypad, const QString &typedPosition)
{
    if (m_closing) {
        return; // dropped: the ticket being charged must stay as the cashier saw it
    }
    // On an order-card terminal with no position yet, the number typed so far is taken as the
    // card, so it need not be confirmed before the first article.
    if (m_terminal.orderCard() && activeMesa().isEmpty() && ClassicTerminal::isOrderCardNumberText(typedPosition)) {
        m_mesa = typedPosition.trimmed();
    }
    if (activeMesa().isEmpty()) {
        throw FormatError(m_host.text().ui(QStringLiteral("chooseTableOrCommand")));
    }
    const QString quantityText = keypad->value(ClassicField::quantity);
    const double quantity = quantityText.isEmpty() ? 1.0 : PosNumbers::parseMoney(quantityText);
    // Written as a negated comparison so that a NaN is refused as well. A blank quantity counts as
    // 1; 2.5 fails because its floor is 2.
    if (!(quantity > 0) || quantity != std::floor(quantity)) {
        throw StateError(m_host.text().ui(QStringLiteral("quantityWholePositive")));
    }
    const QString valueText = keypad->value(ClassicField::value);
    // "12,3,4" is no number: refused, never sent as another one.
    for (const ClassicField field : {ClassicField::value, ClassicField::discount}) {
        const QString typed = keypad->value(field);
        if (!typed.isEmpty() && !PosNumbers::readAmount(typed)) {
            throw FormatError(m_host.text().ui(QStringLiteral("fieldNotNumber")));
        }
    }
    const QString price = valueText.isEmpty() ? QStringLiteral("0")
                                              : PosNumbers::pointCents(PosNumbers::moneyCents(valueText));
    // Only the decimal comma is turned into a point, "7,5" into "7.5"; unlike the price, the
    // discount is not converted to cents.
    QString discount = keypad->value(ClassicField::discount);
    discount.replace(u',', u'.');
    if (discount.isEmpty()) {
        discount = QStringLiteral("0");
    }
    const bool orderCard = m_terminal.orderCard();
    // Position, command and amounts are fixed in the request now, so choosing another table or
    // command while it waits in the queue does not alter it.
    ClassicPendingMutation mutation{article,          activeMesa(), m_command, static_cast<int>(quantity), price,
                                    discount,         positionCode(),
                                    orderCard ? QStringLiteral("2.0") : QStringLiteral("1.0"), m_terminal.entryOnly()};
    keypad->clear();
    // "E" holds for a single article; the next tap inserts again.
    m_command = QStringLiteral("I");
    // Counted before it is queued, so a failure reported from then on includes this request in
    // m_failureSeenAfter.
    ++m_requestsQueued;
    // The request leaves before the screen is drawn again, so a tap costs the back end no frame.
    m_queue->enqueue(std::move(mutation));
    m_host.redraw();
}

QCoro::Task<bool> ClassicTicket::requestsSent()
{
    // The marker stands for the end of the queue at this moment; requests added later are not
    // waited for. This frame holds it, so the wait does not go through m_queue, which is destroyed
    // with the ticket.
    const ClassicMutationQueue::Marker marker = m_queue->tail();
    co_return co_await marker->wait();
}

QCoro::Task<void> ClassicTicket::sendMutation(ClassicPendingMutation mutation)
{
    QPointer<ClassicTicket> self(this);
    const GlobalData data = m_host.data;
    // The temporary service answers with the lines themselves, so they are shown at once, with no
    // delayed re-read needed to see them.
    if (mutation.entryOnly) {
        const PosTemporaryResult entry = co_await PosTemporaryService::insertTemporary(
            mutation.command, data, mutation.table, mutation.position, mutation.quantity, mutation.article.code,
            mutation.price, mutation.discount);
        if (self) {
            applyTemporaryLines(entry.lines());
        }
        co_return;
    }
    const std::optional<QString> reply =
        co_await PosService::insertPOS(mutation.command, data, mutation.table, mutation.position, mutation.quantity,
                                       mutation.article.code, mutation.version, mutation.price, mutation.discount);
    // Throws on a refusal, which the queue hands to requestEnded(). It comes before the test of
    // self, so a refusal is raised even when the ticket is gone.
    ClassicPosRepository::requireNoFault(reply);
    if (self) {
        scheduleTicketRefresh();
    }
}

// Each call starts the quiet wait over, so a burst of requests leads to one read. With requests
// ending at 0 and 300 ms, the read starts at 750 ms, not at 450.
void ClassicTicket::scheduleTicketRefresh()
{
    m_refreshPending = true;
    m_refreshTimer.start(); // restarts a running timer
}

QCoro::Task<void> ClassicTicket::refreshTicket()
{
    // Lines read now would soon be out of date, or two reads would overlap, so the attempt is put
    // off by another full wait.
    if (m_queue->pending() > 0 || m_refreshing) {
        scheduleTicketRefresh();
        co_return;
    }
    QPointer<ClassicTicket> self(this);
    m_refreshing = true;
    // Cleared before the read starts, so that finding it set afterwards means a request ended
    // during the read and its effect may be missing from the lines.
    m_refreshPending = false;
    bool failed = false;
    try {
        co_await reread();
    } catch (...) {
        failed = true; // a failed re-read is shown nowhere; the panel keeps its content
    }
    if (!self) {
        co_return;
    }
    m_refreshing = false;
    // After a failure no new wait is started here, which keeps a lost connection from causing
    // endless retries; a wait begun during the read still runs out normally.
    if (!failed && m_refreshPending) {
        scheduleTicketRefresh();
    }
}

// Sends command "R" with quantity 0 and no article. The ticket is then read with read(), not
// reread(), so the number held is not assumed to be still open. A refusal throws and leaves the
// shown lines as they were.
QCoro::Task<void> ClassicTicket::removeAllLines()
{
    QPointer<ClassicTicket> self(this);
    const GlobalData data = m_host.data;
    if (m_terminal.entryOnly()) {
        const PosTemporaryResult entry = co_await PosTemporaryService::insertTemporary(
            QStringLiteral("R"), data, activeMesa(), positionCode(), 0, QString());
        if (self) {
            applyTemporaryLines(entry.lines());
        }
        co_return;
    }
    // Named first: g++ 12 destroys a conditional's temporaries twice inside a co_await'ed call.
    const QString version = m_terminal.orderCard() ? QStringLiteral("2.0") : QStringLiteral("1.0");
    const std::optional<QString> reply =
        co_await PosService::insertPOS(QStringLiteral("R"), data, activeMesa(), positionCode(), 0, QString(), version);
    ClassicPosRepository::requireNoFault(reply);
    if (self) {
        co_await read();
    }
}

namespace {
// A copy the back end has not confirmed, by endpoint, company and position. Asked again, it
// goes as it went first, under its own request id: a lost reply never copies a document twice,
// even from a sale screen opened anew.
struct PendingCopy
{
    CopyDocumentRequest request;
    QString ticket;
    QString comId;
};

// Kept for the life of the process and not by the ticket, so entries outlast a sale page but not a
// restart.
QHash<QString, PendingCopy> &pendingCopies()
{
    static QHash<QString, PendingCopy> copies;
    return copies;
}

QString pendingCopyKey(const GlobalData &data, const QString &mesa)
{
    return data.apiUrl + u'|' + data.empresa + u'|' + mesa;
}
} // namespace

QCoro::Task<void> ClassicTicket::copyInto(CopyDocumentRequest request)
{
    QPointer<ClassicTicket> self(this);
    const GlobalData data = m_host.data;
    const QString mesa = activeMesa();
    const QString key = pendingCopyKey(data, mesa);
    PendingCopy copy{request, m_talao.isEmpty() ? QStringLiteral("0") : m_talao, QString()};
    const auto pending = pendingCopies().constFind(key);
    // Example: a copy is first asked with no ticket, so it goes with "0", and the reply is lost
    // although ticket 57 was opened. Asked again with "57" held, it still matches through the "0"
    // and repeats the first request id. An entry stored for ticket 12 would not match 57, and the
    // copy would get a new id.
    if (pending != pendingCopies().cend() && pending->request == request
        && (m_talao.isEmpty() || pending->ticket == m_talao || pending->ticket == u"0")) {
        copy = *pending;
    } else {
        copy.comId = PosService::newComId(data);
        // Stored before sending: if the call throws, the entry remains for the next attempt.
        pendingCopies().insert(key, copy);
    }
    co_await PosService::editTicket(QStringLiteral("POS.Copy"), copy.comId, data, mesa, copy.ticket,
                                    copy.request.documentType, copy.request.series, copy.request.number);
    // Looked up afresh, because the table may have changed during the wait, and erased only if the
    // id is still this one, so a newer copy at the position is kept. This happens even when the
    // ticket is gone, since the confirmation still counts.
    if (const auto sent = pendingCopies().constFind(key);
        sent != pendingCopies().cend() && sent->comId == copy.comId) {
        pendingCopies().erase(sent);
    }
    if (self) {
        co_await read();
    }
}

// The key comes from the current activeMesa(), so this must be called before the closed position
// is left.
void ClassicTicket::forgetPendingCopy()
{
    // The position's ticket was closed: a copy asked from now on is a new one.
    pendingCopies().remove(pendingCopyKey(m_host.data, activeMesa()));
}

QCoro::Task<QList<ClassicTicketLine>> ClassicTicket::commitTemporaryEntry()
{
    const PosTemporaryResult result =
        co_await PosTemporaryService::commitTemporary(m_host.data, activeMesa(), positionCode());
    // Any other operation in the reply means nothing was registered; throwing here stops
    // registerEntry() before it clears the ticket.
    if (result.operation != u"Commit") {
        throw FormatError(m_host.text().ui(QStringLiteral("entryNotRegistered")));
    }
    co_return ClassicTicketReader::displayLines(ordenarLinhasPorNumero(result.lines()));
}

QCoro::Task<void> ClassicTicket::registerEntry()
{
    QPointer<ClassicTicket> self(this);
    const QString position = activeMesa();
    const QList<ClassicTicketLine> lines = co_await commitTemporaryEntry();
    if (!self) {
        co_return;
    }
    clearTicket();
    m_host.redraw();
    if (m_host.pages.reviewEntry) {
        // Copied into this frame, because m_host may be destroyed with the ticket while the review
        // page is open.
        const auto page = m_host.pages.reviewEntry;
        ClassicEntryReviewRequest request{position, m_host.data.utilizador, m_terminal.orderCard(), lines,
                                          classicBrandForServer(m_host.data.apiUrl)};
        co_await page(m_host.page, std::move(request));
    } else {
        co_await m_host.pendingPage();
    }
    if (!self) {
        co_return;
    }
    // The position is left only once the page has closed; at the counter activeMesa() remains "0"
    // all the same.
    m_mesa.clear();
    m_host.redraw();
}
