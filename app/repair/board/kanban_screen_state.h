#pragma once

#include "core/client/quenzor_action_id.h"
#include "core/client/quenzor_session.h"
#include "platform/app_export.h"
#include "platform/async/latest_only.h"
#include "platform/data/row.h"
#include "repair/board/kanban_board_settings.h"
#include "repair/records/kanban_board.h"
#include "repair/records/kanban_card.h"

#include <QCoroTask>
#include <QHash>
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

// The card board's data and requests. Reads are numbered (only the newest applies); writes,
// dialogs and timer ticks keep apart through `busy` and `dialogOpen`. Every change after a
// wait happens only while the state (and so its page) still exists.
class APP_EXPORT KanbanScreenState : public QObject
{
    Q_OBJECT
public:
    // Shows the card dialog for `card` over `host` and completes when it is closed.
    using CardOpener = std::function<QCoro::Task<void>(QWidget *host, std::shared_ptr<KanbanService> api,
                                                       KanbanCard card, Rows lookups)>;

    // Asks for a column colour over `host`; none when the dialog was closed without one.
    using ColorPicker = std::function<QCoro::Task<std::optional<QString>>(QWidget *host, KanbanBoard board)>;

    KanbanScreenState(QuenzorService *service, QuenzorSession session, QObject *parent = nullptr);
    ~KanbanScreenState() override;

    // The widget over which dialogs open.
    void setHost(QWidget *host);
    void setCardOpener(CardOpener opener) { m_cardOpener = std::move(opener); }
    void setColorPicker(ColorPicker picker) { m_colorPicker = std::move(picker); }
    // The length of a "minute" of the periodic re-read (tests shorten it).
    void setMinuteMs(int ms) { m_minuteMs = ms; }

    std::shared_ptr<KanbanService> api();
    const QuenzorSession &session() const { return m_session; }
    // Whoever created a card may move, change and delete it; anyone else only looks. A card
    // that names no creator is left to the back end to judge.
    bool mayChange(const KanbanCard &card) const;
    bool mayMove(const KanbanCard &card) const { return mayChange(card); }

    // Reads the lookups and the first template's boards.
    QCoro::Task<void> prepare();
    // Reads the boards of the template for the period.
    QCoro::Task<void> load();
    QCoro::Task<void> create();
    QCoro::Task<void> open(KanbanCard card);
    // Moves `card` to `board` and reads the board again; nothing while busy or onto the
    // card's own board.
    QCoro::Task<void> move(KanbanCard card, KanbanBoard board);
    // Asks for a new colour of `board`'s column, stores it and reads the board again.
    QCoro::Task<void> changeBoardColor(KanbanBoard board);
    // "Tentar novamente": prepare() while there are no lookups, else load().
    QCoro::Task<void> retry();
    // One tick of the periodic re-read: starts load() unless a dialog, a read or a write
    // runs; true when it did.
    bool tick();
    // Drops every running read and stops the periodic re-read.
    void close();

    // Shows `boards` as a read applies them (the views and benchmarks use it alone).
    void applyBoards(QList<KanbanBoard> boards);

    // Setters of the editable values; each emits changed().
    void setTemplate(const QString &code);
    void setFromDate(const QString &text);
    void setToDate(const QString &text);
    void setOpenOnly(bool openOnly);
    void setSettings(const KanbanBoardSettings &settings);
    void resetFilters();
    void setRefreshMinutes(int minutes);

    const QString &fromDate() const { return m_fromDate; }
    const QString &toDate() const { return m_toDate; }
    const Rows &lookups() const { return m_lookups; }
    // The lookup rows of kind "Template".
    Rows templates() const;
    const QList<KanbanBoard> &boards() const { return m_boards; }
    // The sentence refusing a move into `board` when it holds as many cards as its capacity.
    static std::optional<QString> fullColumnText(const KanbanBoard &board);
    const QString &templateCode() const { return m_template; }
    const std::optional<QString> &error() const { return m_error; }
    // Whether the error shown is one a retry may mend: not the board's own refusal of a move
    // (a full column, a card of someone else), which a retry would meet again.
    bool errorMayPassOnRetry() const { return m_error && m_error != m_refusal; }
    const std::optional<QString> &pendingId() const { return m_pendingId; }
    bool loading() const { return m_loading; }
    bool busy() const { return m_busy; }
    bool openOnly() const { return m_openOnly; }
    bool dialogOpen() const { return m_dialogOpen; }
    int refreshMinutes() const { return m_refreshMinutes; }
    // The running periodic re-read, or none.
    QTimer *refreshTimer() const;
    const KanbanBoardSettings &settings() const { return m_settings; }
    bool matches(const KanbanCard &card) const;
    // The board of `boards` whose id is `id`, or none.
    std::optional<KanbanBoard> board(const QString &id) const;

Q_SIGNALS:
    void changed();

private:
    static QCoro::Task<void> showCard(QWidget *host, std::shared_ptr<KanbanService> api, KanbanCard card,
                                      Rows lookups);
    // Runs `operation` with `fields` for `id` as a write, then reads the board again, all in
    // one busy period; a failure goes to the banner. The same write tried again after an
    // unanswered try keeps its request id; a different choice goes after it under its own.
    QCoro::Task<void> writeAndLoad(QString operation, QString id, Row fields);

    QuenzorService *m_service;
    QuenzorSession m_session;
    std::shared_ptr<KanbanService> m_api;
    QPointer<QWidget> m_host;
    CardOpener m_cardOpener;
    ColorPicker m_colorPicker;
    int m_minuteMs = 60 * 1000;

    QString m_fromDate;
    QString m_toDate;
    Rows m_lookups;
    QList<KanbanBoard> m_boards;
    QString m_template;
    std::optional<QString> m_error;
    std::optional<QString> m_refusal; // the board's own refusal, while it is the error shown
    std::optional<QString> m_pendingId;
    bool m_loading = true;
    bool m_busy = false;
    bool m_openOnly = false;
    bool m_dialogOpen = false;
    int m_refreshMinutes = 0;
    LatestOnly m_loads;
    QHash<QString, QuenzorActionId> m_writeIds; // by operation
    QHash<QString, Row> m_writeFields;          // as each held id's write first went
    QuenzorActionId m_createId;
    QPointer<QTimer> m_refreshTimer;
    KanbanBoardSettings m_settings;
};
