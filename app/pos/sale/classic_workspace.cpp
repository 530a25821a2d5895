/*
 * Builds the sale workspace: the screen, the loading animation, and the setup, ticket, customer
 * and command objects, joined by the callbacks that host() hands out. Operations go through run()
 * or runToEnd(), which let one in at a time by means of m_busy and drop the others. State reaches
 * the screen through redraw(), which builds fresh inputs, so members must be set before it is
 * called. Coroutines that touch the workspace after a wait first check a QPointer to it, since the
 * widget may be destroyed meanwhile.
 */
#include "pos/sale/classic_workspace.h"

#include "core/texts/pos_text.h"
#include "platform/ui/dialog_waiter.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/task_runner.h"
#include "pos/controls/classic/classic_brand.h"
#include "pos/controls/classic/classic_keypad.h"
#include "pos/controls/pos_loading_gif.h"
#include "pos/protocol/classic_workspace_failure_text.h"
#include "pos/sale/classic_pos_screen.h"
#include "pos/sale/classic_pos_screen_inputs.h"
#include "pos/sale/classic_ticket_panel_notifier.h"
#include "pos/sale/close/classic_sale_close.h"

#include <QAbstractButton>
#include <QFont>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

// Marks `finished` once `operation` returned without failing.
QCoro::Task<void> markingEnd(std::function<QCoro::Task<void>()> operation, std::shared_ptr<bool> finished)
{
    // A throw leaves this function before the flag is set, so the flag tells success from failure.
    // The operation is held in the coroutine's own frame, which keeps its captures alive until it
    // ends.
    co_await operation();
    *finished = true;
}

} // namespace

// The ticket reaches the customer through a callback and the customer is handed the ticket
// directly, so the callback must not run before both are built. host() is already called here,
// which works because it copies from m_inputs and its lambdas merely capture this until used.
ClassicWorkspace::ClassicWorkspace(ClassicWorkspaceInputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
    , m_screen(new ClassicPosScreen)
    , m_loading(new PosLoadingGif(430, this))
    , m_ticketPanel(new ClassicTicketPanelNotifier(this))
    , m_setup(m_inputs.data, m_inputs.terminal)
    , m_ticket(host(), m_setup.terminal(), m_ticketPanel,
               [this](const ClassicTicketRead &read, bool otherTicket) { m_customer.follow(read, otherTicket); })
    , m_customer(host(), m_setup.terminal(), m_ticket)
    , m_commands(host(), m_setup.terminal(), m_ticket, m_customer,
                 {[this] { return newClose(); }, [this](QString shown) { say(shown); }, m_inputs.onExit,
                  m_inputs.onConfigure})
{
    setObjectName(QStringLiteral("classic-workspace"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_screen);
    // Taps pass through the animation: the screen itself ignores commands while busy.
    m_loading->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_loading->hide();
    m_loadingDelay.setSingleShot(true);
    m_loadingDelay.setInterval(loadingDelayMs);
    connect(&m_loadingDelay, &QTimer::timeout, this, [this] {
        // Asked again when the timer fires: a question may have opened since, which hides the
        // animation without stopping the timer.
        if (m_busy && m_questionsOpen == 0) {
            m_loading->setGeometry(rect());
            m_loading->raise();
            m_loading->show();
        }
    });
    connect(&m_setup, &ClassicTerminalSetup::changed, this, &ClassicWorkspace::redraw);
    redraw();
    TaskRunner::run(this, m_setup.syncConfiguredLocale());
    // The position is set before the sale starts, so the check for an unanswered close sees it.
    if (!m_inputs.position.trimmed().isEmpty()) {
        m_ticket.setMesa(m_inputs.position.trimmed());
    }
    run([this] { return startSale(); });
}

QCoro::Task<void> ClassicWorkspace::startSale()
{
    QPointer<ClassicWorkspace> self(this);
    const QPointer<ClassicTicket> ticket(&m_ticket);
    co_await m_setup.start(ticket);
    if (!self) {
        co_return;
    }
    co_await offerUnansweredClose();
}

QCoro::Task<void> ClassicWorkspace::openPosition()
{
    QPointer<ClassicWorkspace> self(this);
    co_await m_ticket.read();
    if (!self) {
        co_return;
    }
    co_await offerUnansweredClose();
}

QCoro::Task<void> ClassicWorkspace::offerUnansweredClose()
{
    if (m_ticket.activeMesa().isEmpty()) {
        co_return;
    }
    // A close of this table a restart cut off may have issued a document the customer paid:
    // offered before the table is rung again.
    const std::shared_ptr<ClassicSaleClose> close = newClose();
    // The local shared pointer keeps the close alive until the awaited call ends.
    co_await close->offerUnansweredClose();
}

// Collects what the ticket, customer, commands and closes may ask of the workspace. The lambdas
// capture a bare this, so they must not be called after the workspace is gone.
ClassicSaleHost ClassicWorkspace::host()
{
    ClassicSaleHost host;
    host.page = this;
    host.data = m_inputs.data;
    host.pages = m_inputs.pages;
    host.text = [this] { return text(); };
    host.redraw = [this] { redraw(); };
    host.showFailure = [this](std::exception_ptr error) { showFailure(error); };
    // Returns whether a message was there to clear; the screen shows the change only at the next
    // redraw.
    host.clearMessage = [this] {
        const bool said = m_message.has_value();
        m_message.reset();
        return said;
    };
    host.isBusy = [this] { return m_busy; };
    host.run = [this](ClassicSaleHost::Operation operation) { run(std::move(operation)); };
    host.runToEnd = [this](ClassicSaleHost::Operation operation) { return runToEnd(std::move(operation)); };
    host.drainServerQueueForClose = [this] { return drainServerQueueForClose(); };
    host.finishEntry = [this] { return finishEntry(); };
    host.notice = [this](QString title, QString body) { return notice(std::move(title), std::move(body)); };
    host.pendingPage = [this] { return pendingPage(); };
    host.askQuestion = [this](ClassicQuestion question) { return askQuestion(std::move(question)); };
    return host;
}

std::shared_ptr<ClassicSaleClose> ClassicWorkspace::newClose()
{
    return std::make_shared<ClassicSaleClose>(host(), m_setup.terminal(), m_ticket, m_customer);
}

PosText ClassicWorkspace::text() const
{
    return m_setup.text();
}

ClassicPosScreenInputs ClassicWorkspace::screenInputs()
{
    const ClassicTerminal &terminal = m_setup.terminal();
    const ClassicTicketCustomer &customer = m_customer.customer();
    ClassicPosScreenInputs in;
    in.articles = terminal.articles();
    in.categories = terminal.categories();
    in.ticketPanel = m_ticketPanel;
    in.imageScope = m_inputs.data.caminho + u'|' + m_inputs.data.empresa;
    in.imageSession = m_inputs.data.sessao;
    in.activeMesa = m_ticket.activeMesa();
    in.user = m_inputs.data.utilizador;
    in.entityLabel = customer.vat.trimmed();
    in.entityNameLabel = customer.customer ? customer.customer->name.trimmed() : QString();
    in.busy = m_busy;
    in.mesaZero = terminal.mesaZero();
    in.entryOnly = terminal.entryOnly();
    in.positionKind = terminal.orderCard() ? QStringLiteral("Comanda") : QStringLiteral("Posição");
    // A callback is left unset where the terminal does not offer the action: no position choice
    // with mesaZero or order cards, no VAT edit when entry only, no position change with mesaZero.
    if (!terminal.mesaZero() && !terminal.orderCard()) {
        in.onChoosePosition = [this] { TaskRunner::run(this, choosePosition()); };
    }
    if (!terminal.entryOnly()) {
        in.onEditVat = [this] { TaskRunner::run(this, m_customer.editVat()); };
    }
    in.command = m_ticket.command();
    // Card 0 reads "00"; no card reads nothing.
    if (!m_ticket.activeMesa().isEmpty()) {
        in.positionText = m_ticket.activeMesa().rightJustified(2, u'0');
    }
    in.statusMessage = m_message;
    in.ticketTime = m_ticket.ticketTime();
    in.accessTime = terminal.accessTime();
    in.brand = classicBrandForServer(m_inputs.data.apiUrl);
    in.onInsert = [this](ClassicArticle article, ClassicKeypad *keypad, QString typed) {
        // Inserting does not pass through run(), so an exception is caught here; otherwise it
        // would leave through the event handler that called, which Qt does not support.
        try {
            m_ticket.insert(article, keypad, typed);
        } catch (...) {
            showFailure(std::current_exception());
        }
    };
    in.onAction = [this](QString key, ClassicKeypad *keypad, QString typed) { m_commands.action(key, keypad, typed); };
    in.onCategory = [this](QString code) { chooseCategory(code); };
    if (!terminal.mesaZero()) {
        in.onPositionChanged = [this](QString position) {
            // The position is set inside the operation, so a change that run() drops while busy
            // leaves the old position in place.
            run([this, position] {
                m_ticket.setMesa(position);
                if (position.isEmpty()) {
                    // The card left is another customer's: nothing of it stays on the screen.
                    m_customer.forget();
                    m_ticket.clearTicket();
                }
                return openPosition();
            });
        };
    }
    return in;
}

void ClassicWorkspace::redraw()
{
    m_screen->setInputs(screenInputs(), text());
    const bool turning = m_busy && m_questionsOpen == 0;
    if (!turning) {
        m_loadingDelay.stop();
        m_loading->hide();
    } else if (!m_loading->isHidden()) {
        m_loading->setGeometry(rect());
        m_loading->raise();
    } else if (!m_loadingDelay.isActive()) {
        // Started once and left running: redraws in between do not push the delay back, and work
        // that ends sooner does not show the animation.
        m_loadingDelay.start();
    }
    Q_EMIT redrawn();
}

void ClassicWorkspace::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_loading->setGeometry(rect());
}

void ClassicWorkspace::showFailure(std::exception_ptr error)
{
    say(ClassicWorkspaceFailureText::describe(error, text()));
}

void ClassicWorkspace::say(const QString &shown)
{
    m_message = shown;
    redraw();
    SnackBar::show(this, shown);
}

// Marks the workspace busy before the coroutine starts, so a second tap in the same moment is
// already refused. runOperation() takes the mark away.
void ClassicWorkspace::run(std::function<QCoro::Task<void>()> operation)
{
    if (m_busy) {
        return; // dropped, not deferred
    }
    m_busy = true;
    redraw();
    TaskRunner::run(this, runOperation(std::move(operation)));
}

// Expects m_busy to be set by the caller and clears it at the end. An exception from the operation
// stops here and becomes a message; it does not reach the awaiting caller.
QCoro::Task<void> ClassicWorkspace::runOperation(std::function<QCoro::Task<void>()> operation)
{
    QPointer<ClassicWorkspace> self(this);
    // What the status line said stands until a request goes through, unless the operation
    // says something of its own.
    const std::optional<QString> before = m_message;
    std::exception_ptr error;
    try {
        co_await operation();
    } catch (...) {
        error = std::current_exception();
    }
    // The operation may have outlived the workspace; then no member may be touched, not even to
    // show the error.
    if (!self) {
        co_return;
    }
    if (error) {
        showFailure(error);
    } else if (m_message == before) {
        // A line unchanged since the start is old news: "A" before and "A" after is cleared, a new
        // "B" stays.
        m_message.reset();
    }
    m_busy = false;
    redraw();
}

// Gives true only if the operation returned without throwing. runOperation() swallows the
// exception, so the shared flag is the way to learn of it.
QCoro::Task<bool> ClassicWorkspace::runToEnd(std::function<QCoro::Task<void>()> operation)
{
    if (m_busy) {
        co_return false; // dropped, as run() drops it
    }
    auto finished = std::make_shared<bool>(false);
    m_busy = true;
    redraw();
    // Named, not a temporary: g++ 12 destroys temporaries of a coroutine call twice.
    std::function<QCoro::Task<void>()> marked = [operation, finished] { return markingEnd(operation, finished); };
    co_await runOperation(std::move(marked));
    co_return *finished;
}

// Waits for the ticket's pending requests, holding the workspace busy meanwhile. With nothing
// pending it answers true at once, without a redraw. m_busy is not tested here; finishEntry()
// tests it before calling.
QCoro::Task<bool> ClassicWorkspace::drainServerQueueForClose()
{
    if (m_ticket.pendingRequests() == 0) {
        co_return true;
    }
    QPointer<ClassicWorkspace> self(this);
    m_busy = true;
    m_message = text().ui(QStringLiteral("finishingPendingRequests"));
    redraw();
    const bool finished = co_await m_ticket.requestsSent();
    if (!self || !finished) {
        co_return false;
    }
    // Requests can still be pending after the wait; the caller must then not go on, and the
    // message stays in view.
    if (m_ticket.pendingRequests() > 0) {
        m_busy = false;
        redraw();
        co_return false;
    }
    m_message.reset();
    m_busy = false;
    redraw();
    co_return true;
}

void ClassicWorkspace::chooseCategory(const QString &code)
{
    m_setup.showCategory(code);
    redraw();
}

QCoro::Task<void> ClassicWorkspace::choosePosition()
{
    if (m_busy || m_setup.terminal().mesaZero() || m_setup.terminal().orderCard()) {
        co_return;
    }
    QPointer<ClassicWorkspace> self(this);
    if (!m_inputs.pages.choosePosition) {
        co_await pendingPage();
        co_return;
    }
    // Copied into the coroutine, so the callable stays alive even if m_inputs goes while the page
    // is open.
    const auto page = m_inputs.pages.choosePosition;
    ClassicPositionRequest request{m_inputs.data, m_inputs.terminal, m_ticket.mesa(), m_setup.terminal().documentType(),
                                   m_setup.terminal().tableCount()};
    const std::optional<QString> chosen = co_await page(this, std::move(request));
    if (!self || !chosen) {
        co_return;
    }
    const QString position = *chosen;
    // Ticket and customer are emptied before the read, so the old table's lines do not show under
    // the new one.
    run([this, position] {
        m_ticket.setMesa(position);
        m_customer.forget();
        m_ticket.clearTicket();
        return openPosition();
    });
}

QCoro::Task<void> ClassicWorkspace::finishEntry()
{
    if (m_busy || m_ticket.ticketLines().isEmpty() || m_ticket.activeMesa().isEmpty()) {
        co_return;
    }
    QPointer<ClassicWorkspace> self(this);
    const bool drained = co_await drainServerQueueForClose();
    if (!self || !drained) {
        co_return;
    }
    // Through run(), awaited here so the selector opens only after the review closed.
    m_busy = true;
    m_message.reset();
    redraw();
    co_await runOperation(std::bind(&ClassicTicket::registerEntry, &m_ticket));
    if (!self) {
        co_return;
    }
    // An empty mesa without a message is taken as a finished entry, so the next position is asked
    // for; a message stays in view instead. The busy mark is off by now, which choosePosition()
    // needs.
    if (m_ticket.mesa().isEmpty() && !m_message) {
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
        // This is the object name Qt gives the text label inside the box; if it is not found the
        // title stays in the normal weight.
        if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
            label->setFont(heading);
        }
    }
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    co_await awaitDialog(box);
}

// Answers true for confirm, false for cancel, and nothing if the box ends without a click on
// either button.
QCoro::Task<std::optional<bool>> ClassicWorkspace::askQuestion(ClassicQuestion question)
{
    auto *box = new QMessageBox(QMessageBox::Question, question.title, question.text, QMessageBox::NoButton, this);
    KivoStyle::setKind(box, KivoStyle::Kind::touchDialog);
    if (question.title != question.text) {
        // Window titles are not shown everywhere: the title heads the question too.
        box->setText(question.title);
        box->setInformativeText(question.text);
        // Without it the box wraps a long question into a narrow column.
        KivoStyle::apply(box, QStringLiteral("QLabel#qt_msgbox_informativelabel { min-width: 420px; }"));
    } else {
        KivoStyle::apply(box);
    }
    box->setObjectName(question.name + QStringLiteral("-question"));
    QPushButton *cancel = box->addButton(question.cancel, QMessageBox::RejectRole);
    cancel->setObjectName(question.name + QStringLiteral("-cancel"));
    QPushButton *confirm = box->addButton(question.confirm, QMessageBox::AcceptRole);
    confirm->setObjectName(question.name + QStringLiteral("-confirm"));
    box->setDefaultButton(cancel);
    // Shared, as the click handler and this coroutine both need it and the box deletes itself on
    // closing.
    auto answer = std::make_shared<std::optional<bool>>();
    connect(box, &QMessageBox::buttonClicked, box, [answer, cancel, confirm](QAbstractButton *clicked) {
        if (clicked == confirm) {
            *answer = true;
        } else if (clicked == cancel) {
            *answer = false;
        }
    });
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The question is what the cashier has to act on: nothing turns behind it meanwhile.
    QPointer<ClassicWorkspace> self(this);
    // A counter, not a flag: with two questions open, closing one leaves 1 and the animation stays
    // hidden.
    ++m_questionsOpen;
    m_loading->hide();
    box->open();
    co_await awaitDialog(box);
    if (self) {
        --m_questionsOpen;
        redraw();
    }
    co_return *answer;
}

QCoro::Task<void> ClassicWorkspace::pendingPage()
{
    const PosText texts = PosText::of(this);
    // An empty title makes the message box of notice() skip the heading, leaving the text alone.
    co_await notice(QString(), texts.ui(QStringLiteral("originalButtonPending")));
}
