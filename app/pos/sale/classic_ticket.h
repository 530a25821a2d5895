#pragma once

#include "platform/app_export.h"
#include "pos/models/classic_article.h"
#include "pos/models/linha_pos.h"
#include "pos/sale/classic_pending_mutation.h"
#include "pos/sale/classic_sale_host.h"
#include "pos/sale/classic_ticket_line.h"
#include "pos/sale/copy/copy_document_request.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class ClassicKeypad;
class ClassicMutationQueue;
class ClassicTerminal;
class ClassicTicketPanelNotifier;
struct ClassicTicketRead;

// The open ticket of the position the sale page shows (a table, the counter or an order
// card): its lines and totals as last read, the queue of article requests with the re-read
// that follows them, and the waiter's entry on terminals that only register one. While it is
// being closed no tap reaches it.
class APP_EXPORT ClassicTicket : public QObject
{
    Q_OBJECT
public:
    static constexpr int refreshDelayMs = 450;

    // Told of every read before the ticket takes it; `otherTicket` when the read is not of
    // the ticket held until then.
    using ReadListener = std::function<void(const ClassicTicketRead &read, bool otherTicket)>;

    ClassicTicket(ClassicSaleHost host, const ClassicTerminal &terminal, ClassicTicketPanelNotifier *panel,
                  ReadListener onRead, QObject *parent = nullptr);
    ~ClassicTicket() override;

    // The position as chosen or typed; activeMesa() is the one the ticket is read for.
    QString mesa() const { return m_mesa; }
    void setMesa(const QString &mesa) { m_mesa = mesa; }
    QString activeMesa() const;
    // "-1" on order-card terminals, else "00".
    QString positionCode() const;
    QString talao() const { return m_talao; }
    // "I" inserts the next article, "E" deletes it.
    QString command() const { return m_command; }
    void setCommand(const QString &command) { m_command = command; }
    int pendingRequests() const;
    const QList<LinhaPos> &lines() const { return m_lines; }
    const QList<ClassicTicketLine> &ticketLines() const { return m_ticketLines; }
    std::optional<qint64> netCents() const { return m_net; }
    std::optional<qint64> taxCents() const { return m_tax; }
    std::optional<qint64> totalCents() const { return m_total; }
    std::optional<QDateTime> ticketTime() const { return m_ticketTime; }
    // From the payment page until the close ended: article requests are dropped.
    bool isClosing() const { return m_closing; }
    void setClosing(bool closing) { m_closing = closing; }
    // What the close compares to tell whether the ticket changed since the payment page.
    QString paymentTicketSnapshot() const;

    // Queues one article request from the keypad's values; throws when it is refused.
    void insert(const ClassicArticle &article, ClassicKeypad *keypad, const QString &typedPosition);
    // True once the requests queued so far finished; false when the ticket went away first.
    QCoro::Task<bool> requestsSent();
    // Reads the open ticket of the active position.
    QCoro::Task<void> read();
    // The same, where the ticket held is most likely still the open one (after its own
    // requests, before and during its close): its lines are asked for beside the position.
    QCoro::Task<void> reread();
    void clearTicket();
    // "Elim. tudo": every line of the ticket is removed.
    QCoro::Task<void> removeAllLines();
    // "Copiar": the lines of an issued document are copied into the ticket.
    // Until the back end confirms it, the same copy asked again at the position keeps its request.
    QCoro::Task<void> copyInto(CopyDocumentRequest request);
    void forgetPendingCopy();
    // Registers the waiter's entry, shows it for review and leaves the position.
    QCoro::Task<void> registerEntry();

private:
    QCoro::Task<void> readTicket(bool sameTicketLikely);
    void applyRead(const ClassicTicketRead &read);
    void applyTemporaryLines(const QList<LinhaPos> &lines);
    void updateTicketPanel(QList<ClassicTicketLine> lines, std::optional<qint64> net, std::optional<qint64> tax,
                           qint64 total);
    QCoro::Task<void> sendMutation(ClassicPendingMutation mutation);
    // After each article request: its failure shown, or the status line cleared once one went through.
    void requestEnded(std::exception_ptr error);
    void scheduleTicketRefresh();
    QCoro::Task<void> refreshTicket();
    QCoro::Task<QList<ClassicTicketLine>> commitTemporaryEntry();

    ClassicSaleHost m_host;
    const ClassicTerminal &m_terminal;
    ClassicTicketPanelNotifier *m_panel;
    ReadListener m_onRead;
    ClassicMutationQueue *m_queue;
    // Article requests queued and ended so far, and how many were queued when one failed.
    qint64 m_requestsQueued = 0;
    qint64 m_requestsEnded = 0;
    qint64 m_failureSeenAfter = 0;
    QTimer m_refreshTimer;
    bool m_refreshing = false;
    bool m_refreshPending = false;
    bool m_closing = false;

    QList<ClassicTicketLine> m_ticketLines;
    QList<LinhaPos> m_lines;
    QString m_mesa;
    QString m_talao;
    QString m_talaoMesa; // the position m_talao was read at
    QString m_command = QStringLiteral("I");
    // In cents, as the lines of the last read give them.
    std::optional<qint64> m_net;
    std::optional<qint64> m_tax;
    std::optional<qint64> m_total;
    std::optional<QDateTime> m_ticketTime;
};
