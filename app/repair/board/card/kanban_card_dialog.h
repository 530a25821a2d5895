#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"
#include "platform/ui/load_pages.h"
#include "repair/records/kanban_card.h"

#include <QCoroTask>
#include <QDialog>
#include <QElapsedTimer>
#include <QList>
#include <QPoint>

#include <functional>
#include <memory>

class FieldSentenceLine;
class KanbanCardDialogState;
class KanbanCardTable;
class KanbanDataTab;
class KanbanService;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QToolButton;
class UnsavedEditsGuard;

// One card of the board: the signed-in user with "CANCELAR" and "GRAVAR" on top, the busy bar
// while writing, the message line and seven tabs, each read on its first selection. It closes
// with true when some write was confirmed; while a write runs it does not close.
class APP_EXPORT KanbanCardDialog : public QDialog
{
    Q_OBJECT
public:
    KanbanCardDialog(std::shared_ptr<KanbanService> client, KanbanCard card, Rows lookups, QWidget *parent = nullptr);
    ~KanbanCardDialog() override;

    // Shows the dialog over `host` and waits until it closes; true when something was written.
    static QCoro::Task<bool> show(QWidget *host, std::shared_ptr<KanbanService> client, KanbanCard card, Rows lookups);

    KanbanCardDialogState *state() const { return m_state; }
    QString cardId() const;
    // Closes with `changed` unless a write runs.
    void finish();
    // Data fields changed and not saved, or a note, link or file typed and not added.
    bool hasEdits() const;
    UnsavedEditsGuard *guard() const { return m_guard; }

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    struct TabPages
    {
        QStackedWidget *stack = nullptr;
        LoadPages load;
        QWidget *content = nullptr;
        KanbanCardTable *table = nullptr; // "Histórico": a table alone
        std::function<void()> sync;       // the other tabs: their inputs, table and buttons
    };

    void sync();
    // The page the current tab shows (its content, or its loading or error page).
    QWidget *shownPage() const;
    void fitToWindow();
    QCoro::Task<void> removeCard();

    KanbanCardDialogState *m_state;
    UnsavedEditsGuard *m_guard = nullptr;
    QPushButton *m_cancel;
    QPushButton *m_save;
    QPushButton *m_delete = nullptr;
    QToolButton *m_close;
    QProgressBar *m_busy;
    FieldSentenceLine *m_message;
    QTabBar *m_tabs;
    QStackedWidget *m_bodies;
    KanbanDataTab *m_dataTab = nullptr;
    QList<TabPages> m_pages;
    bool m_started = false;
    // Where the dialog was when another page of it showed, and since when: a map's web view
    // makes the platform create the window anew, and the window manager puts it back at the
    // screen's edge a moment later. Moves in that moment are undone.
    QPoint m_place;
    QElapsedTimer m_placeHeld;
};
