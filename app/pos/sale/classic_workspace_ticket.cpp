// The ticket side of the sale workspace: reading the open ticket, the queue of article
// requests with its delayed re-read, the drain, the position and the waiter entry.

#include "pos/sale/classic_workspace.h"

#include "core/texts/pos_text.h"
#include "platform/errors/format_error.h"
#include "platform/errors/state_error.h"
#include "platform/ui/dialog_waiter.h"
#include "platform/ui/task_runner.h"
#include "pos/controls/classic/classic_keypad.h"
#include "pos/models/ticket_lines.h"
#include "pos/protocol/classic_pos_repository.h"
#include "pos/protocol/pos_service.h"
#include "pos/protocol/pos_temporary_service.h"
#include "pos/sale/classic_mutation_queue.h"
#include "pos/sale/classic_ticket_panel_notifier.h"
#include "pos/sale/classic_ticket_reader.h"

#include <QFont>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>

#include <cmath>
#include <functional>

// Accepts one to six digits after trimming: " 42 " passes, while "1234567", "A1" and an empty text
// do not.
bool ClassicWorkspace::isOrderCardNumberText(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,6}$"));
    return digits.match(text.trimmed()).hasMatch();
}

// Sets the members and the panel's value together, so that what later code reads matches what is
// shown. A missing net or tax means the source gave only a total, as with a waiter entry.
void ClassicWorkspace::updateTicketPanel(QList<ClassicTicketLine> lines, std::optional<double> net,
                                         std::optional<double> tax, double total)
{
    // Copied, not moved, because the list is moved into the panel value below.
    m_ticketLines = lines;
    m_net = net;
    m_tax = tax;
    m_total = total;
    m_ticketPanel->setValue({std::move(lines), net, tax, total});
}

// Leaves the position, the customer and the drawing to the caller. Emptying m_talao has an effect
// later: applyRead() then sees no previous ticket and does not drop the customer by itself.
void ClassicWorkspace::clearTicket()
{
    m_ticketLines.clear();
    m_lines.clear();
    m_talao.clear();
    m_net = 0;
    m_tax = 0;
    m_total = 0;
    m_command = QStringLiteral("I");
    m_ticketTime.reset();
    m_ticketPanel->setValue({});
}

// Reads the active position from one of two sources: the temporary entry in entry-only mode, the
// open ticket otherwise. Errors pass through to the caller, and a result that arrives after the
// workspace is gone is discarded.
QCoro::Task<void> ClassicWorkspace::ticket()
{
    const QString table = activeMesa();
    if (table.isEmpty()) {
        co_return;
    }
    QPointer<ClassicWorkspace> self(this);
    if (entryOnly()) {
        const PosTemporaryResult entry = co_await PosTemporaryService::readTemporary(m_inputs.data, table, positionCode());
        if (self) {
            applyTemporaryLines(entry.lines());
        }
        co_return;
    }
    // A named value, not a braced temporary: g++ 12 destroys braced coroutine arguments twice.
    ClassicTicketReader::Query query{m_inputs.data, table, orderCard(), m_documentType};
    const ClassicTicketRead read = co_await ClassicTicketReader::read(std::move(query), text());
    if (self) {
        applyRead(read);
    }
}

void ClassicWorkspace::applyRead(const ClassicTicketRead &read)
{
    // Another ticket number means the customer belonged to the previous ticket. From "120" to
    // "121" the customer is dropped; from no ticket to "121" it is kept, so a customer chosen
    // before the first article survives. This must run before m_talao is overwritten.
    if (!m_talao.isEmpty() && m_talao != read.ticket) {
        m_customer.customer.reset();
        m_customer.vat.clear();
    }
    m_customer = m_customer.applied(read.ticketRow, read.lineRows, companyCountry());
    m_lines = read.lines;
    m_talao = read.ticket;
    // An empty ticket has no time. Otherwise the date read wins, and the local clock is used only
    // if no time is set yet, so repeated reads do not move it.
    if (read.display.isEmpty()) {
        m_ticketTime.reset();
    } else if (read.date) {
        m_ticketTime = read.date;
    } else if (!m_ticketTime) {
        m_ticketTime = QDateTime::currentDateTime();
    }
    updateTicketPanel(read.display, read.net, read.tax, read.total);
    redraw();
}

// The temporary entry is shown without net or tax, and its total is summed here from the line
// totals.
void ClassicWorkspace::applyTemporaryLines(const QList<LinhaPos> &lines)
{
    m_lines = ordenarLinhasPorNumero(lines);
    const QList<ClassicTicketLine> display = ClassicTicketReader::displayLines(m_lines);
    double total = 0;
    for (const LinhaPos &line : std::as_const(m_lines)) {
        total += ClassicPosRepository::number(line.valorLinhaTotal);
    }
    if (display.isEmpty()) {
        m_ticketTime.reset();
    } else if (!m_ticketTime) {
        m_ticketTime = QDateTime::currentDateTime();
    }
    updateTicketPanel(display, std::nullopt, std::nullopt, total);
    redraw();
}

// Turns the keypad's content into one queued request. The checks throw before the keypad is
// cleared, so what was typed is still there to correct.
void ClassicWorkspace::insert(const ClassicArticle &article, ClassicKeypad *keypad, const QString &typedPosition)
{
    if (m_closing) {
        return; // dropped: the ticket being charged must stay as the cashier saw it
    }
    // In order card mode a number typed before the article opens that card. This has to come
    // before the check for a missing position.
    if (orderCard() && activeMesa().isEmpty() && isOrderCardNumberText(typedPosition)) {
        m_mesa = typedPosition.trimmed();
    }
    if (activeMesa().isEmpty()) {
        throw FormatError(QStringLiteral("Selecione a mesa ou comanda."));
    }
    const QString quantityText = keypad->value(ClassicField::quantity);
    const double quantity = quantityText.isEmpty() ? 1.0 : ClassicPosRepository::number(quantityText);
    // An empty field means 1. Writing the test as !(quantity > 0) also rejects NaN, and the floor
    // comparison rejects fractions: 2.5 is not equal to 2.
    if (!(quantity > 0) || quantity != std::floor(quantity)) {
        throw StateError(QStringLiteral("Indique uma quantidade inteira maior do que zero."));
    }
    const QString valueText = keypad->value(ClassicField::value);
    // Sent as text with two decimals, so a parsed 3.5 becomes "3.50"; an empty field is sent as
    // "0".
    const QString price = valueText.isEmpty()
                              ? QStringLiteral("0")
                              : QString::number(ClassicPosRepository::number(valueText), 'f', 2);
    QString discount = keypad->value(ClassicField::discount);
    // The discount stays text, with only the decimal comma changed: "2,5" becomes "2.5".
    discount.replace(u',', u'.');
    if (discount.isEmpty()) {
        discount = QStringLiteral("0");
    }
    // Position, command and mode are captured now. The request may wait in the queue, and a later
    // change on screen must not redirect it.
    ClassicPendingMutation mutation{article,          activeMesa(), m_command, static_cast<int>(quantity), price,
                                    discount,         positionCode(),
                                    orderCard() ? QStringLiteral("2.0") : QStringLiteral("1.0"), entryOnly()};
    keypad->clear();
    // A different command applies to a single article; the next one starts from "I" again.
    m_command = QStringLiteral("I");
    m_message.reset();
    // The request leaves before the screen is drawn again, so a tap costs the back end no frame.
    m_queue->enqueue(std::move(mutation));
    redraw();
}

// In entry-only mode the reply already carries the lines, so they are shown at once. A normal
// insert only confirms, and the ticket is read again later through the timer.
QCoro::Task<void> ClassicWorkspace::sendMutation(ClassicPendingMutation mutation)
{
    QPointer<ClassicWorkspace> self(this);
    const GlobalData data = m_inputs.data;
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
    // A fault throws here, before a re-read is scheduled.
    ClassicPosRepository::requireNoFault(reply);
    if (self) {
        scheduleTicketRefresh();
    }
}

// Each call starts the delay over, so a quick run of articles ends in one re-read after the last
// of them.
void ClassicWorkspace::scheduleTicketRefresh()
{
    m_refreshPending = true;
    m_refreshTimer.start(); // restarts a running timer
}

QCoro::Task<void> ClassicWorkspace::refreshTicket()
{
    // With requests still queued, a read would show a ticket that lacks them, and a second read
    // must not overlap the first. In both cases the re-read is put off, not dropped.
    if (m_queue->pending() > 0 || m_refreshing) {
        scheduleTicketRefresh();
        co_return;
    }
    QPointer<ClassicWorkspace> self(this);
    m_refreshing = true;
    // Cleared before the wait, so that a request finishing during the read can set it again and be
    // noticed below.
    m_refreshPending = false;
    bool failed = false;
    try {
        co_await ticket();
    } catch (...) {
        failed = true; // a failed re-read is shown nowhere; the panel keeps its content
    }
    if (!self) {
        co_return;
    }
    m_refreshing = false;
    // The read may have begun before that newer request was booked, so one more is needed. After a
    // failure no retry is started from here.
    if (!failed && m_refreshPending) {
        scheduleTicketRefresh();
    }
}

// Returns true only when no article request is pending, so the caller can close on a settled
// ticket. An empty queue answers at once without touching the busy state.
QCoro::Task<bool> ClassicWorkspace::drainServerQueueForClose()
{
    if (m_queue->pending() == 0) {
        co_return true;
    }
    QPointer<ClassicWorkspace> self(this);
    m_busy = true;
    m_message = text().ui(QStringLiteral("finishingPendingRequests"));
    redraw();
    // Marks the present end of the queue: the wait covers what was queued up to now, not what is
    // added later.
    const ClassicMutationQueue::Marker marker = m_queue->tail();
    const bool finished = co_await marker->wait();
    if (!self || !finished) {
        co_return false;
    }
    // More requests came in during the wait, so the ticket is still changing. The workspace is
    // released and the caller has to stop.
    if (m_queue->pending() > 0) {
        m_busy = false;
        redraw();
        co_return false;
    }
    m_message.reset();
    m_busy = false;
    redraw();
    co_return true;
}

QCoro::Task<void> ClassicWorkspace::choosePosition()
{
    if (m_busy || mesaZero() || orderCard()) {
        co_return;
    }
    QPointer<ClassicWorkspace> self(this);
    if (!m_inputs.pages.choosePosition) {
        co_await pendingPage();
        co_return;
    }
    const auto page = m_inputs.pages.choosePosition;
    ClassicPositionRequest request{m_inputs.data, m_inputs.terminal, m_mesa, m_documentType, m_tableCount};
    const std::optional<QString> chosen = co_await page(this, std::move(request));
    if (!self || !chosen) {
        co_return;
    }
    const QString position = *chosen;
    // The customer is cleared explicitly because clearTicket() empties m_talao, and applyRead()
    // would then take the old customer for one chosen before the new ticket. All of it is reset
    // before the read, so nothing of the former position remains if the read fails.
    run([this, position] {
        m_mesa = position;
        m_customer.customer.reset();
        m_customer.vat.clear();
        clearTicket();
        return ticket();
    });
}

QCoro::Task<QList<ClassicTicketLine>> ClassicWorkspace::commitTemporaryEntry()
{
    const PosTemporaryResult result =
        co_await PosTemporaryService::commitTemporary(m_inputs.data, activeMesa(), positionCode());
    // Any other operation in the reply means the entry was not registered. Throwing here stops
    // registerEntry() before it clears the lines on screen.
    if (result.operation != u"Commit") {
        throw FormatError(QStringLiteral("A entrada ainda não foi registada."));
    }
    co_return ClassicTicketReader::displayLines(ordenarLinhasPorNumero(result.lines()));
}

// Commits first, then clears, then shows the review. The position and the lines are held in
// locals, so the review still has them once the ticket is emptied.
QCoro::Task<void> ClassicWorkspace::registerEntry()
{
    QPointer<ClassicWorkspace> self(this);
    const QString position = activeMesa();
    const QList<ClassicTicketLine> lines = co_await commitTemporaryEntry();
    if (!self) {
        co_return;
    }
    clearTicket();
    redraw();
    if (m_inputs.pages.reviewEntry) {
        const auto page = m_inputs.pages.reviewEntry;
        ClassicEntryReviewRequest request{position, m_inputs.data.utilizador, orderCard(), lines,
                                          classicBrandForServer(m_inputs.data.apiUrl)};
        co_await page(this, std::move(request));
    } else {
        co_await pendingPage();
    }
    if (!self) {
        co_return;
    }
    // Done last, after the review has closed: finishEntry() takes an empty m_mesa as the sign that
    // the entry went through.
    m_mesa.clear();
    redraw();
}

QCoro::Task<void> ClassicWorkspace::finishEntry()
{
    if (m_busy || m_ticketLines.isEmpty() || activeMesa().isEmpty()) {
        co_return;
    }
    QPointer<ClassicWorkspace> self(this);
    // The commit must include the articles still on their way, so nothing is registered until the
    // queue is empty.
    const bool drained = co_await drainServerQueueForClose();
    if (!self || !drained) {
        co_return;
    }
    // Through run(), awaited here so the selector opens only after the review closed.
    m_busy = true;
    m_message.reset();
    redraw();
    co_await runOperation(std::bind(&ClassicWorkspace::registerEntry, this));
    if (!self) {
        co_return;
    }
    // The next position is offered only if registerEntry() reached its end and no message is
    // waiting to be read. In order card mode choosePosition() returns at once.
    if (m_mesa.isEmpty() && !m_message) {
        co_await choosePosition();
    }
}

QCoro::Task<void> ClassicWorkspace::notice(QString title, QString body)
{
    if (m_inputs.pages.notice) {
        const auto page = m_inputs.pages.notice;
        co_await page(this, title, body);
        co_return;
    }
    auto *box = new QMessageBox(QMessageBox::NoIcon, title, body, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("workspace-notice"));
    if (!title.isEmpty()) {
        // The window title is not shown where the sheet has no frame: the title heads the text.
        box->setTextFormat(Qt::PlainText);
        box->setText(title);
        box->setInformativeText(body);
        QFont heading = box->font();
        heading.setBold(true);
        // Looks up Qt's own label by its object name. If it is not found, the heading merely stays
        // in normal weight.
        if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
            label->setFont(heading);
        }
    }
    box->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once and the event loop keeps running; the coroutine resumes through
    // awaitDialog().
    box->open();
    co_await awaitDialog(box);
}

QCoro::Task<void> ClassicWorkspace::pendingPage()
{
    const PosText texts = PosText::of(this);
    co_await notice(QString(), texts.ui(QStringLiteral("originalButtonPending")));
}

// Changes local state only. Unlike applyCustomerVat() it neither checks the tax id nor writes to
// the ticket.
void ClassicWorkspace::setCustomer(std::optional<PosEntitySearchResult> customer, QString vat)
{
    m_customer.customer = std::move(customer);
    m_customer.vat = std::move(vat);
    redraw();
}
