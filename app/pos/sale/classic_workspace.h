#pragma once

#include "core/settings/app_config_enums.h"
#include "platform/app_export.h"
#include "platform/data/row.h"
#include "pos/controls/classic/classic_keypad.h"
#include "pos/models/classic_article.h"
#include "pos/models/classic_category.h"
#include "pos/models/global_data.h"
#include "pos/models/linha_pos.h"
#include "pos/models/pos_partial_close_line.h"
#include "pos/sale/classic_pending_mutation.h"
#include "pos/sale/classic_ticket_customer.h"
#include "pos/sale/classic_ticket_line.h"
#include "pos/sale/classic_workspace_pages.h"
#include "pos/sale/payment/classic_payment_screen_args.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class ClassicKeypad;
class ClassicMutationQueue;
class InputBarrier;
class ClassicPosRepository;
class ClassicPosScreen;
class ClassicTicketPanelNotifier;
class PosLoadingGif;
class PosText;
struct ClassicPosScreenInputs;
struct ClassicTicketRead;
struct ClassicCloseRun;
struct ClassicAcceptedClose;
struct ClassicPendingClose;
struct PosInvoicePaymentPart;

// What the sale workspace is made with; fixed for its life.
struct ClassicWorkspaceInputs
{
    GlobalData data;
    PosTerminal terminal = PosTerminal::restaurante;
    std::function<void()> onExit;
    std::function<QCoro::Task<void>()> onConfigure;
    ClassicWorkspacePages pages;
};

// A question with a cancel and a confirm button; `name` names the dialog ("<name>-question")
// and its buttons ("<name>-cancel", "<name>-confirm").
struct ClassicQuestion
{
    QString name;
    QString title;
    QString text;
    QString cancel;
    QString confirm;
};

// The controller of the classic point of sale: owns the configuration, the layout, the
// position, the open ticket, the customer and the queue of article requests, and draws the
// sale screen from them. Article taps never wait for the back end; other operations run one
// at a time through run(), which drops what is offered while busy.
class APP_EXPORT ClassicWorkspace : public QWidget
{
    Q_OBJECT
public:
    static constexpr int refreshDelayMs = 450;
    static constexpr int maxTables = 999;
    static constexpr int defaultTables = 10;

    explicit ClassicWorkspace(ClassicWorkspaceInputs inputs, QWidget *parent = nullptr);
    ~ClassicWorkspace() override;

    // One to six digits once trimmed: a valid order-card number.
    static bool isOrderCardNumberText(const QString &text);
    // The table count of a terminal configuration row.
    static int readNumeroMesas(const Row &row);

    const ClassicWorkspaceInputs &inputs() const { return m_inputs; }
    ClassicPosScreen *screen() const { return m_screen; }
    bool isBusy() const { return m_busy; }
    // From the payment page until the close ended: taps and commands are dropped.
    bool isClosing() const { return m_closing; }
    std::optional<QString> message() const { return m_message; }
    QString activeMesa() const;
    QString talao() const { return m_talao; }
    QString command() const { return m_command; }
    int tableCount() const { return m_tableCount; }
    QString documentType() const { return m_documentType; }
    std::optional<QDateTime> accessTime() const { return m_accessTime; }
    const ClassicTicketCustomer &customer() const { return m_customer; }
    int pendingRequests() const;
    const QList<ClassicArticle> &articles() const { return m_articles; }
    const QList<ClassicCategory> &categories() const { return m_categories; }

    // Runs `operation` unless another one runs: then it is dropped for good.
    void run(std::function<QCoro::Task<void>()> operation);
    // Queues one article request from the keypad's values; throws when it is refused.
    void insert(const ClassicArticle &article, ClassicKeypad *keypad, const QString &typedPosition);
    // True once every queued request finished and the caller may go on.
    QCoro::Task<bool> drainServerQueueForClose();
    void chooseCategory(const QString &code);
    QCoro::Task<void> choosePosition();
    QCoro::Task<void> finishEntry();
    // Attaches a customer (the customer search fills it in).
    void setCustomer(std::optional<PosEntitySearchResult> customer, QString vat);

Q_SIGNALS:
    // Every redraw of the sale screen (tests follow the workspace through it).
    void redrawn();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool mesaZero() const;
    bool orderCard() const;
    bool entryOnly() const;
    QString positionCode() const;
    QString companyCountry() const;
    PosText text() const;
    ClassicPosScreenInputs screenInputs();
    void redraw();
    void showFailure(std::exception_ptr error);

    QCoro::Task<void> runOperation(std::function<QCoro::Task<void>()> operation);
    QCoro::Task<void> syncConfiguredLocale();
    QCoro::Task<void> start();
    QCoro::Task<void> ticket();
    void applyRead(const ClassicTicketRead &read);
    void applyTemporaryLines(const QList<LinhaPos> &lines);
    void updateTicketPanel(QList<ClassicTicketLine> lines, std::optional<double> net, std::optional<double> tax,
                           double total);
    void clearTicket();
    QCoro::Task<void> sendMutation(ClassicPendingMutation mutation);
    void scheduleTicketRefresh();
    QCoro::Task<void> refreshTicket();
    QCoro::Task<QList<ClassicTicketLine>> commitTemporaryEntry();
    QCoro::Task<void> registerEntry();
    QCoro::Task<void> notice(QString title, QString text);
    QCoro::Task<void> pendingPage();

    // The close of the sale ("Fechar", "Quick"); named apart from QWidget::close.
    QCoro::Task<void> closeSale(QString typedPosition, bool quick);
    // The customer of the sale: search, tax id, attach.
    QCoro::Task<void> selectEntity();

    // --- Commands of the sale screen (classic_workspace_actions.cpp) ---------------------
    // The screen's onAction: runs the first rule that applies to `key`; what it raises is
    // shown in the status line and a snack bar (the screen does not wait for it).
    void action(const QString &key, ClassicKeypad *keypad, const QString &typedPosition);
    QCoro::Task<void> dispatch(QString key, QPointer<ClassicKeypad> keypad, QString typedPosition);
    // Inserts the keypad's reference, trimmed; nothing when it is empty.
    void insertReference(ClassicKeypad *keypad, const QString &typedPosition);
    QCoro::Task<void> searchArticle(QPointer<ClassicKeypad> keypad, QString typedPosition);
    QCoro::Task<void> readBarcode(QPointer<ClassicKeypad> keypad, QString typedPosition);
    QCoro::Task<void> openSessionPage(ClassicWorkspacePages::SessionPage page);
    QCoro::Task<void> copyDocument();
    QCoro::Task<void> copyInto(CopyDocumentRequest request);
    QCoro::Task<void> closeCommand(QString typedPosition, bool quick);
    QCoro::Task<void> deleteAllLines();
    QCoro::Task<void> removeAllLines();
    // "Eliminar todas as linhas?": true for "Eliminar", false for "Cancelar", nothing when dismissed.
    QCoro::Task<std::optional<bool>> askDeleteAll();
    // True for the confirm button, false for cancel, nothing when dismissed.
    QCoro::Task<std::optional<bool>> askQuestion(ClassicQuestion question);
    QCoro::Task<void> others(QPointer<ClassicKeypad> keypad);
    // "Calculadora": seeded with the active field's text, its result pressed into that field.
    QCoro::Task<void> calculate(QPointer<ClassicKeypad> keypad);
    // The key of the chosen further function, or nothing when dismissed.
    QCoro::Task<std::optional<QString>> chooseOther();
    QCoro::Task<void> renewImages();
    QString customerCode() const;

    ClassicWorkspaceInputs m_inputs;
    ClassicPosScreen *m_screen;
    PosLoadingGif *m_loading;
    ClassicTicketPanelNotifier *m_ticketPanel;
    ClassicMutationQueue *m_queue;
    // Shared with the layout load that runs on it, which may outlive the workspace.
    std::shared_ptr<ClassicPosRepository> m_repository;

    QList<ClassicCategory> m_categories;
    QList<ClassicArticle> m_articles;
    QList<ClassicTicketLine> m_ticketLines;
    QList<LinhaPos> m_lines;
    QString m_mesa;
    QString m_talao;
    QString m_command = QStringLiteral("I");
    ClassicTicketCustomer m_customer;
    std::optional<QString> m_message;
    bool m_busy = false;
    QTimer m_refreshTimer;
    bool m_refreshing = false;
    bool m_refreshPending = false;
    QString m_documentType;
    std::optional<QString> m_localeCode;
    std::optional<double> m_net;
    std::optional<double> m_tax;
    std::optional<double> m_total;
    std::optional<QDateTime> m_ticketTime;
    std::optional<QDateTime> m_accessTime;
    int m_tableCount = defaultTables;

    // --- Close of the sale, its read-back and the customer of the sale -------------------
    // classic_workspace_close.cpp, classic_workspace_after_close.cpp, classic_workspace_customer.cpp
    friend class TestClassicWorkspaceClose;
    friend class TestClassicCloseReview;
    friend class TestClassicPendingPartialClose;
    friend class TestClassicWorkspaceCustomer;

    // Holds every tap and key away from the ticket while it is being closed; lowered by
    // endCloseBarrier() before a page or dialog of the close itself needs the cashier.
    void beginCloseBarrier();
    void endCloseBarrier();
    bool m_closing = false;
    QPointer<InputBarrier> m_closeBarrier;
    int m_questionsOpen = 0; // while one is open the busy animation stays hidden
    // The partial selection of a close held back while a pending close was sent again: the
    // next payment page opens with what of it is still open.
    QList<PosPartialCloseLine> m_keptPartialSelection;
    // After a partial close whose reply was lost: the screen shows the ticket as it is now.
    QCoro::Task<void> rereadAfterLostClose();

    // Runs `operation` as run() does, but waits for it: true when it ran to its end.
    QCoro::Task<bool> runToEnd(std::function<QCoro::Task<void>()> operation);
    QString paymentTicketSnapshot() const;
    ClassicPaymentScreenArgs paymentArgs(std::shared_ptr<ClassicCloseRun> run);
    QCoro::Task<ClassicPaymentTicket> applyPaymentDiscount(std::shared_ptr<ClassicCloseRun> run, double percent,
                                                           double value);
    QCoro::Task<ClassicPaymentTicket> joinPaymentTables(std::shared_ptr<ClassicCloseRun> run, QStringList tickets);
    QCoro::Task<void> closeBody(std::shared_ptr<ClassicCloseRun> run);
    // The ticket just read differs from the one on the payment page: the run is marked to
    // repeat and the cashier is told the new total.
    bool ticketChangedSincePayment(ClassicCloseRun &run);
    QCoro::Task<void> prepareTicketPayments(QList<PosInvoicePaymentPart> parts, QString ticket);
    QCoro::Task<void> prepareTicketPayment(QString amount, QString method, QString ticket);
    // Pos.Vat for the close, failing with a time-out after ClassicCloseTimings::vatBound.
    QCoro::Task<std::optional<QString>> boundedPosVat(QString entityCode, QString taxId, QString ticket);
    QCoro::Task<void> afterClose(ClassicAcceptedClose accepted);
    // A whole close whose reply was lost: when the ticket left the table and the history
    // lists its document, offers to open it; otherwise fails with `failureText`.
    QCoro::Task<void> offerIssuedDocument(ClassicAcceptedClose accepted, QString failureText);
    // A pending partial close of the ticket that no longer matches the close asked now:
    // offered to be sent again as it was. True once it was and its document is done.
    QCoro::Task<bool> offerPendingClose(ClassicPendingClose pending);
    QCoro::Task<void> resendPendingClose(ClassicPendingClose pending);

    QCoro::Task<void> editVat();
    QCoro::Task<void> applyCustomerVat(QString vat, std::optional<PosEntitySearchResult> entity);
    // Writes the customer and tax id to the open ticket through run().
    void saveVat();
    QCoro::Task<void> writeVat();
    QCoro::Task<std::optional<PosEntitySearchResult>> findEntityByVat(QString vat);
    QCoro::Task<PosEntitySearchResult> loadEntityEmail(PosEntitySearchResult customer);
    // Fails unless the last ticket read shows this entity and tax id.
    void requireSelectedTicketIdentity(const QString &entityCode, const QString &vat) const;
};
