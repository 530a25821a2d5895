#pragma once

#include "core/client/quenzor_session.h"
#include "platform/app_export.h"
#include "platform/async/latest_only.h"
#include "platform/data/row.h"
#include "repair/board/kanban_board_query.h"
#include "repair/board/kanban_board_settings.h"
#include "repair/board/kanban_board_writes.h"
#include "repair/records/kanban_board.h"
#include "repair/records/kanban_card.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class KanbanService;
class QTimer;
class QWidget;
class QuenzorService;

// The card board's data and reads. Reads are numbered (only the newest applies); writes,
// dialogs and timer ticks keep apart through `busy` and `dialogOpen`. What is read and shown
// is the query's; the moves, colours and creations are the writes'. Every change after a
// wait happens only while the state (and so its page) still exists.
class APP_EXPORT KanbanScreenState : public QObject
{
    Q_OBJECT
public:
    // Shows the card dialog for `card` over `host` and completes when it is closed.
    using CardOpener = std::function<QCoro::Task<void>(QWidget *host, std::shared_ptr<KanbanService> api,
                                                       KanbanCard card, Rows lookups)>;

    KanbanScreenState(QuenzorService *service, QuenzorSession session, QObject *parent = nullptr);
    ~KanbanScreenState() override;

    // The widget over which dialogs open.
    void setHost(QWidget *host);
    void setCardOpener(CardOpener opener) { m_cardOpener = std::move(opener); }
    // The length of a "minute" of the periodic re-read (tests shorten it).
    void setMinuteMs(int ms) { m_minuteMs = ms; }

    std::shared_ptr<KanbanService> api();
    const QuenzorSession &session() const { return m_session; }
    KanbanBoardQuery &query() { return *m_query; }
    const KanbanBoardQuery &query() const { return *m_query; }
    KanbanBoardWrites &writes() { return m_writes; }
    const KanbanBoardWrites &writes() const { return m_writes; }

    // Reads the lookups and the first template's boards.
    QCoro::Task<void> prepare();
    // Reads the boards of the template for the period.
    QCoro::Task<void> load();
    QCoro::Task<void> open(KanbanCard card);
    // "Tentar novamente": prepare() while there are no lookups, else load().
    QCoro::Task<void> retry();
    // One tick of the periodic re-read: starts load() unless a dialog, a read or a write
    // runs; true when it did.
    bool tick();
    // Drops every running read and stops the periodic re-read.
    void close();

    // Shows `boards` as a read applies them (the views and benchmarks use it alone).
    void applyBoards(QList<KanbanBoard> boards);

    // The filters and column settings back as new; a refused move goes with the view it was
    // tried in.
    void resetFilters();
    void setRefreshMinutes(int minutes);

    const Rows &lookups() const { return m_lookups; }
    // The lookup rows of kind "Template".
    Rows templates() const;
    const QList<KanbanBoard> &boards() const { return m_boards; }
    const std::optional<QString> &error() const { return m_error; }
    // Good news said over the board (a kept write applied), shown while there is no error.
    const std::optional<QString> &notice() const { return m_notice; }
    // Whether the error shown is one a retry may mend: not the board's own refusal of a move
    // (a full column, a card of someone else), which a retry would meet again.
    bool errorMayPassOnRetry() const { return m_error && m_error != m_refusal; }
    bool loading() const { return m_loading; }
    bool busy() const { return m_busy; }
    bool dialogOpen() const { return m_dialogOpen; }
    int refreshMinutes() const { return m_refreshMinutes; }
    // The running periodic re-read, or none.
    QTimer *refreshTimer() const;
    // The board of `boards` whose id is `id`, or none.
    std::optional<KanbanBoard> board(const QString &id) const;

Q_SIGNALS:
    void changed();

private:
    // The writes set the board's busy period, dialog and banner as its reads do.
    friend class KanbanBoardWrites;

    static QCoro::Task<void> showCard(QWidget *host, std::shared_ptr<KanbanService> api, KanbanCard card,
                                      Rows lookups);
    // Shows `text` in the banner as the board's own refusal, which a retry would meet again.
    void refuse(const QString &text);

    QuenzorService *m_service;
    QuenzorSession m_session;
    std::shared_ptr<KanbanService> m_api;
    QPointer<QWidget> m_host;
    CardOpener m_cardOpener;
    int m_minuteMs = 60 * 1000;

    KanbanBoardQuery *m_query;
    Rows m_lookups;
    QList<KanbanBoard> m_boards;
    std::optional<QString> m_error;
    std::optional<QString> m_refusal; // the board's own refusal, while it is the error shown
    std::optional<QString> m_notice;
    bool m_loading = true;
    bool m_busy = false;
    bool m_dialogOpen = false;
    int m_refreshMinutes = 0;
    LatestOnly m_loads;
    QPointer<QTimer> m_refreshTimer;
    KanbanBoardWrites m_writes;
};
