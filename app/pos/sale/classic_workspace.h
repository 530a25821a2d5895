#pragma once

#include "core/settings/app_config_enums.h"
#include "platform/app_export.h"
#include "pos/models/global_data.h"
#include "pos/sale/classic_question.h"
#include "pos/sale/classic_sale_customer.h"
#include "pos/sale/classic_sale_host.h"
#include "pos/sale/classic_terminal.h"
#include "pos/sale/classic_terminal_setup.h"
#include "pos/sale/classic_ticket.h"
#include "pos/sale/classic_workspace_pages.h"
#include "pos/sale/commands/classic_sale_commands.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class ClassicKeypad;
class ClassicPosScreen;
class ClassicSaleClose;
class ClassicTicketPanelNotifier;
class PosLoadingGif;
class PosText;
struct ClassicPosScreenInputs;

// What the sale workspace is made with; fixed for its life.
struct ClassicWorkspaceInputs
{
    GlobalData data;
    PosTerminal terminal = PosTerminal::restaurante;
    std::function<void()> onExit;
    std::function<QCoro::Task<void>()> onConfigure;
    ClassicWorkspacePages pages;
    // The table the sale opens on (a restaurant's); empty for the counter.
    QString position;
};

// The sale page of the classic point of sale: draws the sale screen from its pieces (the
// terminal, the open ticket, the customer and the keypad's commands), runs one operation at a
// time and opens the positions; each close of the sale is a piece made for it. Article taps
// never wait for the back end; other operations run one at a time through run(), which drops
// what is offered while busy.
class APP_EXPORT ClassicWorkspace : public QWidget
{
    Q_OBJECT
public:
    // How long the page is busy before the loading animation covers the sale screen.
    static constexpr int loadingDelayMs = 200;

    explicit ClassicWorkspace(ClassicWorkspaceInputs inputs, QWidget *parent = nullptr);

    const ClassicWorkspaceInputs &inputs() const { return m_inputs; }
    ClassicPosScreen *screen() const { return m_screen; }
    const ClassicTerminal &terminal() const { return m_setup.terminal(); }
    ClassicTicket &ticket() { return m_ticket; }
    ClassicSaleCustomer &customer() { return m_customer; }
    // A close of the sale as "Fechar" and "Quick" run it.
    std::shared_ptr<ClassicSaleClose> newClose();
    bool isBusy() const { return m_busy; }
    // From the payment page until the close ended: taps and commands are dropped.
    bool isClosing() const { return m_ticket.isClosing(); }
    std::optional<QString> message() const { return m_message; }

    // Runs `operation` unless another one runs: then it is dropped for good.
    void run(std::function<QCoro::Task<void>()> operation);
    // True once every queued article request finished and the caller may go on.
    QCoro::Task<bool> drainServerQueueForClose();
    void chooseCategory(const QString &code);
    QCoro::Task<void> choosePosition();
    QCoro::Task<void> finishEntry();

Q_SIGNALS:
    // Every redraw of the sale screen (tests follow the workspace through it).
    void redrawn();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // What the pieces ask of the page.
    ClassicSaleHost host();
    PosText text() const;
    ClassicPosScreenInputs screenInputs();
    void redraw();
    void showFailure(std::exception_ptr error);
    // Shows `shown` in the status line and a snack bar.
    void say(const QString &shown);

    // The terminal's set-up, then the position it starts on, as openPosition() opens one.
    QCoro::Task<void> startSale();
    // Reads the chosen position's ticket and offers a close of it left unanswered.
    QCoro::Task<void> openPosition();
    QCoro::Task<void> offerUnansweredClose();

    QCoro::Task<void> runOperation(std::function<QCoro::Task<void>()> operation);
    // Runs `operation` as run() does, but waits for it: true when it ran to its end.
    QCoro::Task<bool> runToEnd(std::function<QCoro::Task<void>()> operation);
    QCoro::Task<void> notice(QString title, QString text);
    QCoro::Task<void> pendingPage();
    // True for the confirm button, false for cancel, nothing when dismissed.
    QCoro::Task<std::optional<bool>> askQuestion(ClassicQuestion question);

    ClassicWorkspaceInputs m_inputs;
    ClassicPosScreen *m_screen;
    PosLoadingGif *m_loading;
    // Busy for less than loadingDelayMs, the screen is not covered: a quick read costs no frame
    // drawn over the sale screen while its requests leave.
    QTimer m_loadingDelay;
    ClassicTicketPanelNotifier *m_ticketPanel;
    // The pieces go, in the reverse order, before the screen and the dialogs the page owns.
    ClassicTerminalSetup m_setup;
    ClassicTicket m_ticket;
    ClassicSaleCustomer m_customer;
    ClassicSaleCommands m_commands;

    std::optional<QString> m_message;
    bool m_busy = false;
    int m_questionsOpen = 0; // while one is open the busy animation stays hidden
};
