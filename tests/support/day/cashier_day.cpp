/*
 * Plays a cashier's sales on the real sale screens and records what was charged and what the paper
 * showed. One workspace per kind of place is kept in m_tills, and m_workspace points at the one in
 * use; open() sets it, and the other steps need it set. runSale() opens the place, taps the
 * articles, checks the ticket against the taps and closes it, with the sale's fault played on the
 * way. The payment page is answered by a coroutine that shares m_paying with the closing code. A
 * step that returns a QString reports failure in it, and an empty one means success.
 */
#include "cashier_day.h"

#include "await_task.h"
#include "close_sale_workspace.h"
#include "test_wait.h"

#include "platform/ui/navigator.h"
#include "platform/ui/task_runner.h"
#include "pos/controls/classic/classic_keypad.h"
#include "pos/history/pos_history_list_model.h"
#include "pos/history/pos_history_screen.h"
#include "pos/models/pos_numbers.h"
#include "pos/models/pos_partial_close_line.h"
#include "pos/protocol/close/pos_close_attempt_store.h"
#include "pos/sale/classic_article_button.h"
#include "pos/sale/classic_pos_screen.h"
#include "pos/sale/classic_workspace.h"
#include "pos/sale/close/classic_sale_close.h"
#include "pos/sale/copy/copy_document_request.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>
#include <functional>
#include <optional>

namespace {
// Reads a number as the screen writes it: "1 250,50" loses its space, gets a point for the comma
// and gives 1250.5. Empty or unreadable text gives 0, so a line without a discount counts as
// discount 0.
double shownNumber(QString text)
{
    return text.remove(u' ').replace(u',', u'.').toDouble();
}

// Runs the event loop until `done` holds; false after `ms`. Unlike QTest::qWaitFor it never
// sleeps between turns: each turn of a request in-process (the handshake, the reply) would
// otherwise wait 10 ms, a few seconds a sale.
template <typename Done>
bool cashierWaitFor(Done done, int ms)
{
    QDeadlineTimer deadline(ms);
    // The condition is tested before the deadline, so it is looked at once even when no time is
    // left.
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        // processEvents does not deliver deferred deletes, so objects released with deleteLater
        // would pile up during the wait without this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// A tap as the ticket shows it: the article, its quantity and its own discount.
QString tapKey(const QString &article, double quantity, double discount)
{
    // Article A100, quantity 2 and discount 10 give "A100 x2 -10%". Taps and ticket lines both get
    // their text here, so the two can be compared as strings.
    return QStringLiteral("%1 x%2 -%3%").arg(article).arg(quantity).arg(discount);
}

// A line as the ticket shows it, with its own discount.
QString shownKey(const LinhaPos &line)
{
    // The line's own discount comes first; desconto stands in only when that field is empty.
    const QString own = line.descontoLinha.isEmpty() ? line.desconto : line.descontoLinha;
    return tapKey(line.referencia, shownNumber(line.quantidade), shownNumber(own));
}
// Stands in for the cashier at the payment page: joins tables, applies the general discount,
// chooses the payment and notes in `paying` what was charged. The arguments are taken by value, so
// they live in the coroutine's frame across each co_await. No request is returned when the join or
// the discount throws.
QCoro::Task<std::optional<ClassicPaymentRequest>> cashierAnswersPage(std::shared_ptr<CashierDay::Paying> paying,
                                                                    ClassicPaymentScreenArgs args)
{
    // These start as the page's figures and are replaced by the ticket that a join or discount
    // returns, so the payment is worked out on the latest total.
    qint64 total = args.totalCents;
    QList<LinhaPos> lines = args.lines;
    if (!paying->joinTickets.isEmpty() && args.onJoinTables) {
        try {
            const ClassicPaymentTicket joined = co_await args.onJoinTables(paying->joinTickets);
            total = joined.first;
            lines = joined.second;
            // Cleared only after the join went through: a failed join is tried again when the page
            // next opens, and a done one is not repeated.
            paying->joinTickets.clear();
        } catch (...) {
            co_return std::nullopt; // the page said why; the cashier goes back and tries again
        }
    }
    // Comes after the join, so the discount meets the joined ticket. A partial close skips it,
    // which leaves it for the close of the rest.
    if (paying->sale.generalDiscount != 0 && !paying->partial && args.onApplyDiscount) {
        try {
            const ClassicPaymentTicket discounted = co_await args.onApplyDiscount(paying->sale.generalDiscount, 0);
            total = discounted.first;
            lines = discounted.second;
        } catch (...) {
            co_return std::nullopt; // the page said why; the cashier goes back and tries again
        }
    }
    ClassicPaymentRequest request;
    request.documentType = QStringLiteral("FS");
    request.paymentType = paying->sale.paidWith;
    // The page can open several times for one sale, and amounts from an earlier opening must not
    // stay in the record.
    paying->paid.clear();
    // A partial close takes the first line with its whole quantity, and only that line's amount is
    // charged and recorded.
    if (paying->partial && !lines.isEmpty()) {
        const LinhaPos first = lines.first();
        const PosPartialCloseLine chosen = PosPartialCloseLine::fromLinha(first, shownNumber(first.quantidade));
        request.partialLines = {chosen};
        paying->totalCents = chosen.chosenCents();
        paying->lines = {first};
        paying->paid.insert(request.paymentType, paying->totalCents);
    } else {
        paying->totalCents = total;
        paying->lines = lines;
        if (!paying->sale.secondMethod.isEmpty()) {
            // The odd cent goes to the second method: 1001 cents split into 500 and 501, so the
            // parts add up to the total.
            const qint64 half = paying->totalCents / 2;
            request.paymentParts = {{request.paymentType, QString(), PosNumbers::pointCents(half)},
                                    {paying->sale.secondMethod, QString(),
                                     PosNumbers::pointCents(paying->totalCents - half)}};
            paying->paid.insert(request.paymentType, half);
            // Added, not inserted: if both methods are the same, 500 and 501 end as 1001 under the
            // one key.
            paying->paid[paying->sale.secondMethod] += paying->totalCents - half;
        } else {
            paying->paid.insert(request.paymentType, paying->totalCents);
        }
    }
    request.amount = PosNumbers::pointCents(paying->totalCents);
    if (paying->asAnswered) {
        // The fault is taken out before it runs, so it strikes once. It runs when the answer is
        // complete but the close has not yet received it.
        const std::function<void()> fault = std::exchange(paying->asAnswered, {});
        fault();
    }
    co_return request;
}
} // namespace

CashierDay::CashierDay(CloseSaleBackend &backend, Options options)
    : m_backend(backend)
    , m_options(options)
    , m_paying(std::make_shared<Paying>())
{
    // The page answers the sale under way, however many times it opens.
    const std::shared_ptr<Paying> paying = m_paying;
    // The callback holds the shared state and not `this`, so a page coroutine that is still
    // suspended keeps the state alive by itself.
    m_pages.answerEveryPayment(
        [paying](ClassicPaymentScreenArgs args) { return cashierAnswersPage(paying, std::move(args)); });
}

// Drops the records of earlier sales, whose copied lines are keyed by sale index. The last
// document's number and lines stay, so a later sale can still copy it.
void CashierDay::forgetHistory()
{
    m_pages.forgetCalls();
    m_closes.clear();
    m_copied.clear();
}

CashierDay::~CashierDay() = default;

// The switch has no default, which lets a compiler warn about a place without a terminal. The
// return after it covers values outside the enum.
PosTerminal CashierDay::terminalOf(CashierPlace place)
{
    switch (place) {
    case CashierPlace::counter:
        return PosTerminal::mesaZero;
    case CashierPlace::table:
        return PosTerminal::restaurante;
    case CashierPlace::orderCard:
        return PosTerminal::balcao;
    }
    return PosTerminal::mesaZero;
}

// Waits until the screen is neither busy nor closing and the ticket has no request pending; false
// when that takes longer than waitMs. It reads m_workspace unchecked, so a till must be open.
bool CashierDay::idle() const
{
    ClassicWorkspace *workspace = m_workspace;
    return cashierWaitFor(
        [workspace] {
            return !workspace->isBusy() && !workspace->isClosing() && workspace->ticket().pendingRequests() == 0;
        },
        m_options.waitMs);
}

// Opens the counter, empties its ticket and collects the articles that can be tapped. A screen
// without visible tiles is a failure, since no sale could be rung up on it.
QString CashierDay::start()
{
    if (QString failure = open(CashierPlace::counter, QStringLiteral("0")); !failure.isEmpty()) {
        return failure;
    }
    // The counter's ticket is the day's first sale: start it empty.
    if (!awaitTask(m_workspace->ticket().removeAllLines()).ok() || !idle()) {
        return QStringLiteral("the counter's ticket could not be emptied");
    }
    for (auto *button : m_workspace->findChildren<ClassicArticleButton *>()) {
        if (button->isVisible() && button->objectName().startsWith(QStringLiteral("article-"))) {
            // The article is what follows the fourth hyphen, later hyphens included:
            // "article-a-b-c-10-23" gives "10-23". tap() looks for a tile by this same ending.
            m_articles.append(button->objectName().section(u'-', 4));
        }
    }
    return m_articles.isEmpty() ? QStringLiteral("no article on the sale screen") : QString();
}

// Switches to the till of `place`, building it on first use, and opens `position` there. It
// succeeds once that position is the active one and the screen is idle.
QString CashierDay::open(CashierPlace place, const QString &position)
{
    m_place = place;
    m_position = position;
    // The place's enum value is the index into m_tills. The reference lets the code below store a
    // new workspace in that slot.
    std::unique_ptr<ClassicWorkspace> &till = m_tills.at(std::size_t(place));
    // The till left behind is hidden, not destroyed, so its state is still there when the day
    // returns to it.
    if (m_workspace && m_workspace != till.get()) {
        m_workspace->hide();
    }
    const bool made = !till;
    if (made) {
        till = makeCloseWorkspace(m_backend, m_pages, terminalOf(place));
    } else if (!till->isVisible()) {
        till->show();
    }
    m_workspace = till.get();
    ClassicWorkspace *workspace = m_workspace;
    // Not being busy is not enough: the categories must have arrived too, or the screen has
    // nothing to sell yet.
    const bool started = cashierWaitFor(
        [workspace] { return !workspace->isBusy() && !workspace->terminal().categories().isEmpty(); },
        m_options.waitMs);
    if (!started) {
        // A question left open can be what holds the screen up, so the visible ones go into the
        // failure text.
        QStringList asked;
        for (auto *box : workspace->findChildren<QMessageBox *>()) {
            if (box->isVisible()) {
                asked.append(box->objectName() + QStringLiteral(": ") + box->informativeText());
            }
        }
        return QStringLiteral("the sale screen of the %1 never started%2")
            .arg(QString::fromLatin1(CashierDayPlan::placeName(place)),
                 asked.isEmpty() ? QString() : QStringLiteral(" (it asks: %1)").arg(asked.join(QStringLiteral("; "))));
    }
    // The counter has no position to choose below, so a till that already existed has its ticket
    // read again here. A newly built one skips this.
    if (place == CashierPlace::counter && !made && !awaitTask(workspace->ticket().read()).ok()) {
        return QStringLiteral("the counter's ticket could not be read");
    }
    if (place == CashierPlace::table) {
        // The answer has to be in place before the choice is asked for. Whether it worked is
        // judged by the active position below, not by this task's result.
        m_pages.answerPosition(position);
        awaitTask(workspace->choosePosition());
    } else if (place == CashierPlace::orderCard) {
        // The order card's number is typed into the position field.
        auto *field = workspace->findChild<QLineEdit *>(QStringLiteral("command-position-input"));
        if (!field || !field->isVisible()) {
            return QStringLiteral("the order card's field is not on the screen");
        }
        // With the old text selected, the typed number replaces it; otherwise its digits would
        // join those already in the field.
        field->selectAll();
        QTest::keyClicks(field, position);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // Being idle would not prove the change of position, as the screen may still be quiet on the
    // old one, so the active position is awaited first.
    const bool opened = cashierWaitFor([workspace, position] { return workspace->ticket().activeMesa() == position; },
                                        m_options.waitMs);
    if (!opened || !idle()) {
        return QStringLiteral("the %1 %2 never opened")
            .arg(QString::fromLatin1(CashierDayPlan::placeName(place)), position);
    }
    return {};
}

// Enters quantity and discount on the keypad, then clicks the article's tile. It does not wait for
// the request to end; completeTaps() later checks what reached the ticket.
QString CashierDay::tap(const CashierTap &tap)
{
    ClassicKeypad *keypad = m_workspace->screen()->keypad();
    // Digits are pressed singly, as on the real keypad: 12 is "1", then "2".
    const auto type = [keypad](ClassicField field, int value) {
        keypad->select(field);
        for (const QChar digit : QString::number(value)) {
            keypad->press(QString(digit));
        }
    };
    // Quantity 1 and discount 0 are not typed; the tap relies on the keypad standing at those
    // values.
    if (tap.quantity != 1) {
        type(ClassicField::quantity, tap.quantity);
    }
    if (tap.discount != 0) {
        type(ClassicField::discount, tap.discount);
    }
    for (auto *button : m_workspace->findChildren<ClassicArticleButton *>()) {
        // The hyphen belongs to the match: without it, article 23 would also fit a tile ending in
        // "-1023".
        if (button->objectName().endsWith(u'-' + tap.article) && button->isVisible()) {
            QTest::mouseClick(button, Qt::LeftButton);
            return {};
        }
    }
    return QStringLiteral("the tile of %1 is not on the screen").arg(tap.article);
}

// Compares the ticket with the sale's taps, rings missing ones up again once, and fails on a line
// too many. `copied` holds the lines that a document copy put there, which belong to no tap.
QString CashierDay::completeTaps(const CashierSale &sale, const QStringList &copied)
{
    // The first round may tap again what is missing; the second only checks the outcome.
    for (int round = 0; round < 2; ++round) {
        if (!idle()) {
            return QStringLiteral("the taps never settled");
        }
        // The screen re-reads on its own once the queue is quiet; a lost reply is read back now.
        if (!awaitTask(m_workspace->ticket().read()).ok()) {
            return QStringLiteral("the ticket could not be read: %1").arg(m_workspace->message().value_or(QString()));
        }
        QStringList shown;
        for (const LinhaPos &line : m_workspace->ticket().lines()) {
            shown.append(shownKey(line));
        }
        // Copied lines are taken out first, so they are neither mistaken for taps nor reported as
        // too many.
        for (const QString &line : copied) {
            if (!shown.removeOne(line)) {
                return QStringLiteral("the copied line %1 is no longer on the ticket").arg(line);
            }
        }
        QList<CashierTap> missing;
        for (const CashierTap &tap : sale.taps) {
            // Each tap uses up one matching line. Two equal taps against one such line therefore
            // leave the second as missing.
            if (!shown.removeOne(tapKey(tap.article, tap.quantity, tap.discount))) {
                missing.append(tap);
            }
        }
        // What is left matches no tap. This is checked before anything is tapped again, so a
        // ticket with a surplus is reported as it stands.
        if (!shown.isEmpty()) {
            return QStringLiteral("the ticket shows %1 lines for %2 taps: %3 was applied twice or never tapped")
                .arg(m_workspace->ticket().lines().size())
                .arg(sale.taps.size())
                .arg(shown.join(QStringLiteral(", ")));
        }
        if (missing.isEmpty()) {
            return {};
        }
        if (round == 1) {
            break;
        }
        for (const CashierTap &tap : std::as_const(missing)) {
            // The loop variable hides the method's name, hence `this->`.
            if (QString failure = this->tap(tap); !failure.isEmpty()) {
                return failure;
            }
        }
    }
    return QStringLiteral("the ticket shows %1 lines for %2 taps: a tap was lost")
        .arg(m_workspace->ticket().lines().size())
        .arg(sale.taps.size());
}

// Deletes the session's row behind the application's back. m_backend.session keeps the old id, so
// the session ends without the client being told.
void CashierDay::expireSession()
{
    QSqlQuery query(m_backend.sample->database());
    query.prepare(QStringLiteral("DELETE FROM sessions WHERE id = ?"));
    query.addBindValue(m_backend.session);
    query.exec();
}

// Gets a new session and destroys every till. m_workspace is null afterwards, so open() must come
// before any further step on the screen.
void CashierDay::signInAgain()
{
    m_backend.session = m_backend.backend.sampleSession(m_backend.company);
    m_workspace = nullptr;
    for (std::unique_ptr<ClassicWorkspace> &till : m_tills) {
        till.reset();
    }
}

// Runs one sale from opening the place to the record of its close. The order matters: a table to
// be joined is filled first, a copy goes on the still empty ticket, and the taps are verified
// before the close. The first failure ends the sale.
QString CashierDay::runSale(int index, const CashierSale &sale)
{
    // A sale that failed before its payment may have left tickets here, and the next one must not
    // join them.
    m_paying->joinTickets.clear();
    if (!sale.joinedTable.isEmpty()) {
        CashierSale joined;
        joined.place = CashierPlace::table;
        joined.position = sale.joinedTable;
        joined.taps = sale.joinedTaps;
        if (QString failure = open(joined.place, joined.position); !failure.isEmpty()) {
            return failure;
        }
        for (const CashierTap &tap : joined.taps) {
            if (QString failure = this->tap(tap); !failure.isEmpty()) {
                return failure;
            }
        }
        if (QString failure = completeTaps(joined); !failure.isEmpty()) {
            return QStringLiteral("table %1, to be joined: %2").arg(joined.position, failure);
        }
        // The joined table stays open; only its ticket is noted, for the payment page to join. It
        // is read after completeTaps(), when the taps are known to be on it.
        m_paying->joinTickets = {m_workspace->ticket().talao()};
    }
    if (QString failure = beforeSale(sale); !failure.isEmpty()) {
        return failure;
    }
    if (QString failure = open(sale.place, sale.position); !failure.isEmpty()) {
        return failure;
    }
    if (QString failure = afterOpen(sale); !failure.isEmpty()) {
        return failure;
    }
    // completeTaps() accounts for all lines on the ticket, so one left from before would show up
    // there as a tap applied twice.
    if (!m_workspace->ticket().lines().isEmpty()) {
        return QStringLiteral("the %1 %2 opened with %3 lines on it")
            .arg(QString::fromLatin1(CashierDayPlan::placeName(sale.place)), sale.position)
            .arg(m_workspace->ticket().lines().size());
    }
    if (sale.copiesLast) {
        if (QString failure = copyLast(index, sale); !failure.isEmpty()) {
            return failure;
        }
    }
    // Without taps this is -1 and the loop does not run, so the faults inside it are not played
    // either.
    const qsizetype last = sale.taps.size() - 1;
    for (qsizetype t = 0; t <= last; ++t) {
        // The session ends before the tap at this index: 0 for one tap, 1 for two, 3 for five (4 /
        // 2 + 1). From two taps on, at least one is made beforehand.
        if (sale.fault == CashierFault::sessionExpiredInSale && t == last / 2 + (last > 0 ? 1 : 0)) {
            // Lets the earlier taps finish first, so that they are still sent under the valid
            // session.
            idle();
            expireSession();
        }
        if (sale.fault == CashierFault::tapReplyLost && t == last) {
            // Set up just before the last tap. completeTaps() reads the ticket back and so finds
            // out whether that tap was applied.
            m_backend.backend.faultNext(QStringLiteral("POS.Insert"), FakeBackend::Fault::replyLost);
        }
        if (QString failure = tap(sale.taps.at(t)); !failure.isEmpty()) {
            return failure;
        }
    }
    if (sale.fault == CashierFault::leftDuringTap) {
        // The page goes while its last request is under way; the cashier comes back to the sale.
        m_workspace = nullptr;
        // m_workspace pointed into this till and is cleared before the till goes. open() then
        // builds a new one on the same position.
        m_tills.at(std::size_t(sale.place)).reset();
        if (QString failure = open(sale.place, sale.position); !failure.isEmpty()) {
            return failure;
        }
    }
    if (sale.fault == CashierFault::sessionExpiredInSale) {
        idle();
        // Taps made after the session ended may not be on the ticket; completeTaps() below rings
        // those up again under the new session.
        signInAgain();
        if (QString failure = open(sale.place, sale.position); !failure.isEmpty()) {
            return failure;
        }
    }
    // For a sale that copied nothing, value() gives an empty list.
    if (QString failure = completeTaps(sale, m_copied.value(index)); !failure.isEmpty()) {
        return failure;
    }
    const QString closed = sale.keptFault == KeptCloseFault::cancelledAndRungAgain ? closeCutOffThenRungAgain(index, sale)
                                                                              : close(index, sale);
    // Runs before the result is looked at, so a failed close goes through it as well.
    restoreOutbox();
    if (!closed.isEmpty() || !sale.secondCopy) {
        return closed;
    }
    return secondCopy();
}

// Hands the command's key straight to the screen's input handling, so no button has to be found or
// visible.
void CashierDay::tapCommand(const QString &key)
{
    m_workspace->screen()->inputs().onAction(key, m_workspace->screen()->keypad(), QString());
}

// Copies the last issued document onto the open ticket, under the sale's copy fault, and checks
// that its lines arrive once and that no document is issued by it.
QString CashierDay::copyLast(int index, const CashierSale &sale)
{
    // The cashier names the document by the number its paper showed: "FS 2026/15".
    static const QRegularExpression named(QStringLiteral("^(\\S+) (\\S+)/(\\d+)$"));
    const QRegularExpressionMatch number = named.match(m_lastNumber);
    if (!number.hasMatch()) {
        return QStringLiteral("the last document's paper showed no number to copy it by (\"%1\")").arg(m_lastNumber);
    }
    // "FS 2026/15" gives the three parts "FS", "2026" and "15".
    const CopyDocumentRequest request{number.captured(1), number.captured(2), number.captured(3)};
    const QString document = m_lastNumber;
    // Kept under the sale's index, so that completeTaps() can tell these lines from the taps.
    m_copied.insert(index, m_lastLines);
    QSqlQuery count(m_backend.sample->database());
    // Counts the documents in the database itself, and gives -1 when the count cannot be read.
    const auto documents = [&count] {
        const bool read = count.exec(QStringLiteral("SELECT COUNT(*) FROM documents")) && count.next();
        return read ? count.value(0).toLongLong() : -1;
    };
    const qint64 documentsBefore = documents();
    // The fault is set up once, ahead of the first attempt. Faults are cleared after each attempt,
    // so a retry is not met by the same one.
    switch (sale.copyFault) {
    case CopyFault::replyLost:
        m_backend.backend.faultNext(QStringLiteral("POS.Copy"), FakeBackend::Fault::replyLost);
        break;
    case CopyFault::refused:
        m_backend.backend.faultNext(QStringLiteral("POS.Copy"), FakeBackend::Fault::refused);
        break;
    case CopyFault::delayed:
        m_backend.backend.faultNext(QStringLiteral("POS.Copy"), FakeBackend::Fault::delayed, m_options.pastDeadlineMs);
        break;
    case CopyFault::sessionExpired:
        expireSession();
        break;
    case CopyFault::restart:
        m_backend.backend.restartSampleBackend();
        break;
    case CopyFault::none:
    // The double tap needs no preparation here; it is played inside the loop below.
    case CopyFault::doubleTap:
        break;
    }
    bool copied = false;
    for (int attempt = 0; attempt < 3 && !copied; ++attempt) {
        m_pages.answerCopy(request);
        // The dialog has answered once the copy is under way.
        const int answered = m_pages.calls().copies;
        // The count of answers is taken before this tap, so an answer given at once is still seen
        // as a new one.
        tapCommand(QStringLiteral("Copiar"));
        if (!cashierWaitFor([this, answered] { return m_pages.calls().copies > answered; }, m_options.waitMs)) {
            return QStringLiteral("the copy dialog for %1 never answered").arg(document);
        }
        if (sale.copyFault == CopyFault::doubleTap && attempt == 0) {
            // The copy is under way: a bounce of the finger taps "Copiar" again.
            m_pages.answerCopy(request);
            tapCommand(QStringLiteral("Copiar"));
        }
        if (!idle()) {
            return QStringLiteral("the copy of %1 never ended").arg(document);
        }
        // The prepared answer is withdrawn, so a dialog opened later does not copy the document
        // again.
        m_pages.answerCopy(std::nullopt);
        m_backend.backend.clearFaults();
        // The screen says when the copy failed; the cashier then asks for it again.
        copied = !m_workspace->message().has_value();
        if (!copied && sale.copyFault == CopyFault::sessionExpired && attempt == 0) {
            // Only the first attempt can fail for the ended session. Signing in destroys the
            // tills, so the place is opened again before the next try.
            signInAgain();
            if (QString failure = open(sale.place, sale.position); !failure.isEmpty()) {
                return failure;
            }
        }
    }
    if (!copied) {
        return QStringLiteral("the copy of %1 never went through; the screen says: %2")
            .arg(document, m_workspace->message().value_or(QString()));
    }
    if (!awaitTask(m_workspace->ticket().read()).ok()) {
        return QStringLiteral("the ticket could not be read after the copy");
    }
    // Asked once, the copy is on the ticket once, as the document holds it, and issues nothing.
    QStringList shown;
    for (const LinhaPos &line : m_workspace->ticket().lines()) {
        shown.append(shownKey(line));
    }
    QStringList expected = m_lastLines;
    // Sorting makes the order of the lines irrelevant but keeps their number: a copy applied twice
    // shows each line twice and fails the comparison.
    std::sort(shown.begin(), shown.end());
    std::sort(expected.begin(), expected.end());
    if (shown != expected) {
        return QStringLiteral("the copy of %1 put %2 on the ticket, the document holds %3")
            .arg(document, shown.join(QStringLiteral(", ")), expected.join(QStringLiteral(", ")));
    }
    // A copy only fills the ticket, so the number of documents has to be what it was before.
    if (const qint64 after = documents(); after != documentsBefore) {
        return QStringLiteral("the copy of %1 issued %2 documents").arg(document).arg(after - documentsBefore);
    }
    return {};
}

// Opens the history in a window of its own, clicks its first document and stores that copy's tax
// and total with the last recorded close. m_closes must not be empty, since last() is taken
// unchecked.
QString CashierDay::secondCopy()
{
    // The history on a navigator of its own; the copy it opens is kept, not shown.
    QWidget window;
    window.resize(800, 600);
    auto *navigator = new Navigator(&window);
    navigator->resetTo(new QWidget);
    QList<PosInvoice> copies;
    PosHistoryScreenArgs args;
    args.data = m_backend.data();
    // Stands in for the preview: it keeps the invoice and returns an empty page, so the figures
    // can be read without a paper on screen.
    args.previewPage = [&copies](PosInvoice invoice, GlobalData) -> QWidget * {
        copies.append(invoice);
        return new QWidget;
    };
    // Turns null if the navigator destroys the screen, which is why each use below tests it first.
    QPointer<PosHistoryScreen> history = new PosHistoryScreen(std::move(args));
    TaskRunner::run(navigator, navigator->push(history), [](RouteResult) {}, [](std::exception_ptr) {});
    window.show();
    const bool listed = cashierWaitFor(
        [&history] { return history && !history->isLoading() && history->model()->rowCount() > 0; }, m_options.waitMs);
    auto *list = history ? history->findChild<QListView *>(QStringLiteral("history-list")) : nullptr;
    if (!listed || !list) {
        return QStringLiteral("the history listed no document");
    }
    // Clicks the middle of the first row, where the latest document is expected; the number is
    // compared below to make sure.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(history->model()->index(0, 0)).center());
    if (!cashierWaitFor([&copies] { return !copies.isEmpty(); }, m_options.waitMs)) {
        return QStringLiteral("the history never reopened the last document");
    }
    CashierClose &last = m_closes.last();
    const PosInvoice &copy = copies.constFirst();
    // Without a printed number from the close there is nothing to compare, and the first document
    // is accepted as it is.
    if (last.printedNumber && copy.documentNumber != last.printedNumber) {
        return QStringLiteral("the history's first document is %1, the last one issued %2")
            .arg(copy.documentNumber.value_or(QString()), *last.printedNumber);
    }
    last.copyTaxCents = PosNumbers::moneyCents(copy.taxes);
    last.copyTotalCents = PosNumbers::moneyCents(copy.total);
    return {};
}

// Closes the ticket, first one line apart if the sale asks for it, then the rest. An attempt that
// leaves the ticket open is followed by another, five in all at most, as a cashier would press
// again. Each document seen is recorded by seenIssued().
QString CashierDay::close(int index, const CashierSale &sale)
{
    bool partialPending = sale.partialFirst;
    // Set once the sale's fault has had its turn, so that retries run without it.
    bool faultMet = false;
    m_paying->sale = sale;
    // Tickets are joined by the payment page, and a sale without a payment method closes without
    // that page.
    if (!m_paying->joinTickets.isEmpty() && sale.paidWith.isEmpty()) {
        return QStringLiteral("a join needs the payment page");
    }
    // The number of papers shown so far; a higher count later means that a document was printed.
    qsizetype previews = m_pages.calls().previews.size();
    for (int attempt = 0; attempt < 5 && !m_workspace->ticket().talao().isEmpty(); ++attempt) {
        const bool partial = partialPending;
        bool twice = false;
        bool expired = false;
        if (partial && sale.fault == CashierFault::sessionExpiredInPartialClose && !faultMet) {
            faultMet = expired = true;
            // Ends the session between the page's answer and the request that follows it, a moment
            // this method cannot reach from outside.
            m_paying->asAnswered = [this] { expireSession(); };
        } else if (!partial && !faultMet) {
            faultMet = true;
            switch (sale.fault) {
            case CashierFault::closeReplyLost:
                m_backend.backend.faultNext(QStringLiteral("POS.Close"), FakeBackend::Fault::replyLost);
                break;
            case CashierFault::closeRefused:
                m_backend.backend.faultNext(QStringLiteral("POS.Close"), FakeBackend::Fault::refused);
                break;
            case CashierFault::closeDelayed:
                m_backend.backend.faultNext(QStringLiteral("POS.Close"), FakeBackend::Fault::delayed,
                                            m_options.pastDeadlineMs);
                break;
            case CashierFault::restartBeforeClose:
                m_backend.backend.restartSampleBackend();
                break;
            case CashierFault::doubleClose:
                twice = true;
                break;
            default:
                break;
            }
        }
        // Applies only if the first attempt closes the whole ticket. The reply has status 200 but
        // carries an HTML page, so the status alone says nothing about the close.
        if (!partial && attempt == 0 && sale.keptFault == KeptCloseFault::pageForAnswer) {
            m_backend.nextCloseAnsweredBy = FakeBackend::Reply{200, "<html><body>Servi&ccedil;o ocupado</body></html>",
                                                               "text/html"};
        }
        // A partial attempt starts from the current count. The whole close keeps its count over
        // retries, so a paper shown by an attempt that left the ticket open is still found.
        previews = partial ? m_pages.calls().previews.size() : previews;
        const bool readBackFails = partial && sale.keptFault == KeptCloseFault::partialReadBackFails;
        // Set to 0 only for the partial close whose read-back is to fail, and put back to 1 after
        // the attempt.
        m_backend.fiscalIdentityFromRead = readBackFails ? 0 : 1;
        if (QString failure = closeOnce(sale, partial, twice); !failure.isEmpty()) {
            return failure;
        }
        m_backend.fiscalIdentityFromRead = 1;
        // The message alone counts as proof here, as the paper may not have come. seenIssued()
        // then records the close without printed figures.
        if (readBackFails && m_workspace->message().value_or(QString()).startsWith(QStringLiteral("Documento fechado"))) {
            // Told the document was closed: the cashier finds it in the history, the rest goes on.
            partialPending = false;
            seenIssued(index, previews);
            previews = m_pages.calls().previews.size();
        }
        m_backend.backend.clearFaults();
        if (expired) {
            // The partial close stays pending if no paper appeared, and the loop tries it again on
            // the newly opened till.
            signInAgain();
            if (QString failure = open(sale.place, sale.position); !failure.isEmpty()) {
                return failure;
            }
        }
        // Only a new paper ends the partial stage; the count then moves on, so the rest is not
        // credited with this document.
        if (partial && m_pages.calls().previews.size() > previews) {
            partialPending = false;
            seenIssued(index, previews);
            previews = m_pages.calls().previews.size();
        }
    }
    m_backend.backend.clearFaults();
    if (!m_workspace->ticket().talao().isEmpty() || !m_workspace->ticket().ticketLines().isEmpty()) {
        return QStringLiteral("the sale never closed; the screen says: %1")
            .arg(m_workspace->message().value_or(QString()));
    }
    // The ticket can be empty while the line closed apart never showed a paper, and that must not
    // pass as a success.
    if (partialPending) {
        return QStringLiteral("the line closed apart was never seen issued");
    }
    m_backend.nextCloseAnsweredBy.reset();
    // Once the document has been shown, no record of the whole close may remain in the store of
    // attempts.
    if (sale.keptFault == KeptCloseFault::pageForAnswer
        && !PosCloseAttemptStore::outbox(m_backend.data()).all(PosCloseAttemptStore::wholeAction).isEmpty()) {
        return QStringLiteral("the close answered by a page stays kept after its document was shown");
    }
    // Records the closing of the whole ticket. After a line closed apart, this entry comes on top
    // of the earlier one under the same index.
    seenIssued(index, previews);
    return {};
}

// Adds a close to m_closes: the amounts the cashier paid, from m_paying, beside those printed on
// the paper. The paper's fields are filled only if more previews exist than the count passed in.
void CashierDay::seenIssued(int index, qsizetype previews)
{
    CashierClose seen;
    seen.sale = index;
    seen.lines = m_paying->lines;
    seen.totalCents = m_paying->totalCents;
    seen.paid = m_paying->paid;
    if (m_pages.calls().previews.size() > previews) {
        const PosInvoice &paper = m_pages.calls().previews.last();
        seen.printedTaxCents = PosNumbers::moneyCents(paper.taxes);
        // Each rate's tax is turned into cents before it is added. The sum is kept apart from the
        // paper's own tax figure, so the two can be compared.
        qint64 byRate = 0;
        for (const PosInvoiceTaxSummary &rate : paper.taxSummary) {
            byRate += PosNumbers::moneyCents(rate.taxAmount);
        }
        seen.printedRateTaxCents = byRate;
        // The paid total has precedence; the document's total is used when the paper has none.
        seen.printedTotalCents = PosNumbers::moneyCents(paper.paidTotal.value_or(paper.total));
        seen.printedNumber = paper.documentNumber;
    }
    m_lastLines.clear();
    for (const LinhaPos &line : seen.lines) {
        m_lastLines.append(shownKey(line));
    }
    // Together with m_lastLines this is what copyLast() works from. Without a paper the number is
    // empty, and a later copy stops with a message.
    m_lastNumber = seen.printedNumber.value_or(QString());
    m_closes.append(seen);
}

// Runs one close, or two at once for a double tap, and confirms the questions on the way. It
// succeeds when the closes have ended and the screen is idle; whether the ticket was really closed
// is for close() to judge.
QString CashierDay::closeOnce(const CashierSale &sale, bool partial, bool twice)
{
    ClassicWorkspace &workspace = *m_workspace;
    const bool quick = sale.paidWith.isEmpty();
    // Read by cashierAnswersPage() when the page opens, so it has to be set before the close
    // starts.
    m_paying->partial = partial;
    // A quick close never reaches the payment page, which would otherwise note these figures. They
    // are taken before the close, while the ticket still has its lines; an unknown total becomes
    // -1.
    if (quick) {
        m_paying->lines = workspace.ticket().lines();
        m_paying->totalCents = workspace.ticket().totalCents().value_or(-1);
        m_paying->paid = {{QStringLiteral("N"), m_paying->totalCents}};
    }
    QCoro::Task<void> first = workspace.newClose()->run(QStringLiteral("0"), quick);
    std::optional<QCoro::Task<void>> second;
    if (twice) {
        // Started before the event loop turns again, so both closes are under way on the same
        // ticket, as with a finger that bounces.
        second = workspace.newClose()->run(QStringLiteral("0"), quick);
    }
    // Every question the close asks on the way is confirmed.
    const bool ended = cashierWaitFor(
        [&] {
            for (auto *box : workspace.findChildren<QMessageBox *>()) {
                if (box->isVisible()) {
                    // The last part of the box's name is exchanged: "ask-total-box" leads to the
                    // button "ask-total-confirm". A box without such a button is left open.
                    const QString confirm = box->objectName().section(u'-', 0, -2) + QStringLiteral("-confirm");
                    if (auto *button = box->findChild<QPushButton *>(confirm)) {
                        button->click();
                    }
                }
            }
            // In a double close both have to end; the first one alone does not finish the wait.
            return first.isReady() && (!second || second->isReady());
        },
        2 * m_options.waitMs);
    if (!ended) {
        return QStringLiteral("the close never ended");
    }
    return idle() ? QString() : QStringLiteral("the close never settled");
}
