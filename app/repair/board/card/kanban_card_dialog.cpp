/*
 * Shows one Kanban card in a dialog of fixed width: a header with the buttons, a busy bar, a
 * message line and a tab bar over a stack of pages. The card's data and requests sit in a
 * KanbanCardDialogState; the dialog starts its coroutines through TaskRunner and brings the
 * widgets in line in sync whenever stateChanged arrives. Each tab has a small stack of its own for
 * progress, error and content. Leaving goes through finish, which refuses while a write runs and
 * otherwise closes the state and hands on whether the card was changed.
 */
#include "repair/board/card/kanban_card_dialog.h"

#include "core/errors/office_failure_text.h"
#include "platform/ui/dialog_room.h"
#include "platform/ui/field_sentence_line.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/navigator.h"
#include "platform/ui/task_runner.h"
#include "platform/ui/unsaved_edits_guard.h"
#include "repair/board/card/kanban_card_data.h"
#include "repair/board/card/kanban_card_dialog_state.h"
#include "repair/board/card/kanban_data_tab.h"
#include "repair/board/card/kanban_files_tab.h"
#include "repair/board/card/kanban_links_tab.h"
#include "repair/board/card/kanban_maps_tab.h"
#include "repair/board/card/kanban_notes_tab.h"
#include "repair/board/card/kanban_users_tab.h"
#include "repair/board/kanban_card_table.h"
#include "repair/board/kanban_confirm_dialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kanbanDialogWidth = 760;
constexpr int kanbanHeaderHeight = 86;
// How long after a page shows a move of the window is taken for the platform's, not the user's.
constexpr qint64 kanbanPlaceHeldMs = 2000;
} // namespace

KanbanCardDialog::KanbanCardDialog(std::shared_ptr<KanbanService> client, KanbanCard card, Rows lookups,
                                   QWidget *parent)
    : QDialog(parent)
    , m_state(new KanbanCardDialogState(std::move(client), std::move(card), std::move(lookups), this))
    , m_cancel(new QPushButton(QStringLiteral("CANCELAR"), this))
    , m_save(new QPushButton(QStringLiteral("GRAVAR"), this))
    , m_close(new QToolButton(this))
    , m_busy(new QProgressBar(this))
    , m_message(new FieldSentenceLine(this, 2))
    , m_tabs(new QTabBar(this))
    , m_bodies(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("kanbanCardDialog"));
    setWindowTitle(QStringLiteral("Kanban"));
    setFixedWidth(kanbanDialogWidth);

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("kanbanCardHeader"));
    header->setFixedHeight(kanbanHeaderHeight);
    // Read once: sync does not touch this label again.
    auto *user = new QLabel(m_state->user(), header);
    user->setObjectName(QStringLiteral("kanbanCardUser"));
    QFont bold = user->font();
    bold.setBold(true);
    user->setFont(bold);
    // The buttons were created on the dialog itself and move into the header, whose layout places
    // them.
    m_cancel->setParent(header);
    m_save->setParent(header);
    m_cancel->setObjectName(QStringLiteral("kanbanCardCancel"));
    m_save->setObjectName(QStringLiteral("kanbanCardSave"));
    KivoStyle::setKind(m_cancel, KivoStyle::Kind::filledButton);
    KivoStyle::setKind(m_save, KivoStyle::Kind::filledButton);
    m_close->setParent(header);
    m_close->setObjectName(QStringLiteral("kanbanCardClose"));
    m_close->setText(QStringLiteral("✕"));
    m_close->setToolTip(QStringLiteral("Fechar"));
    m_close->setAccessibleName(QStringLiteral("Fechar"));
    m_close->setAutoRaise(true);
    auto *centre = new QHBoxLayout;
    centre->addStretch();
    centre->addWidget(user);
    centre->addSpacing(KivoStyle::spaceL);
    centre->addWidget(m_cancel);
    centre->addWidget(m_save);
    m_delete = new QPushButton(QStringLiteral("ELIMINAR"), header);
    m_delete->setObjectName(QStringLiteral("kanbanCardDelete"));
    KivoStyle::setKind(m_delete, KivoStyle::Kind::textButton);
    centre->addWidget(m_delete);
    centre->addStretch();
    auto *headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(KivoStyle::spaceM, KivoStyle::spaceXs, KivoStyle::spaceXs, KivoStyle::spaceXs);
    auto *top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(m_close);
    headerLayout->addLayout(top);
    headerLayout->addLayout(centre);
    headerLayout->addStretch();

    m_busy->setObjectName(QStringLiteral("kanbanCardBusy"));
    // A range of 0 to 0 makes the bar a busy indicator without a percentage.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedHeight(4);
    QSizePolicy busyRoom = m_busy->sizePolicy();
    // The bar keeps its 4 pixels while hidden, so the tabs do not jump when a write starts or
    // ends.
    busyRoom.setRetainSizeWhenHidden(true);
    m_busy->setSizePolicy(busyRoom);
    // Two lines kept whether a sentence shows or not: the tabs and pages never move under the pointer.
    m_message->setObjectName(QStringLiteral("kanbanCardMessage"));

    m_tabs->setObjectName(QStringLiteral("kanbanCardTabs"));
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(true);
    // The tab's number is also its index in the tab bar, in m_bodies and in m_pages, and the
    // number the state knows it by, so each turn has to add exactly one entry to all three.
    for (int tab = 0; tab < KanbanCardDialogState::tabCount; ++tab) {
        m_tabs->addTab(KanbanCardDialogState::title(tab));
        TabPages pages;
        pages.stack = new QStackedWidget(m_bodies);
        const QString prefix = QStringLiteral("kanbanTab%1").arg(tab);
        pages.stack->setObjectName(prefix);
        pages.load = LoadPages::addTo(pages.stack, prefix, QStringLiteral("Tentar novamente"));
        // tab is captured by value, so each retry button loads its own tab.
        connect(pages.load.retry, &QPushButton::clicked, this,
                [this, tab] { TaskRunner::run(this, m_state->load(tab, true)); });
        auto *scroll = new QScrollArea(pages.stack);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        if (tab == KanbanCardDialogState::data) {
            m_dataTab = new KanbanDataTab(m_state);
            // m_guard is created further down; the lambda reads it only when the signal arrives.
            connect(m_dataTab, &KanbanDataTab::cancelRequested, this, [this] { m_guard->leave(); });
            scroll->setWidget(m_dataTab);
        } else if (tab == KanbanCardDialogState::users) {
            auto *section = new KanbanUsersTab(m_state);
            // The plain pointer stays good because the scroll area takes ownership of the section
            // and lives as long as the dialog's pages.
            pages.sync = [section] { section->sync(); };
            scroll->setWidget(section);
        } else if (tab == KanbanCardDialogState::notes) {
            auto *section = new KanbanNotesTab(m_state);
            pages.sync = [section] { section->sync(); };
            scroll->setWidget(section);
        } else if (tab == KanbanCardDialogState::files) {
            auto *section = new KanbanFilesTab(m_state);
            pages.sync = [section] { section->sync(); };
            scroll->setWidget(section);
        } else if (tab == KanbanCardDialogState::maps) {
            auto *section = new KanbanMapsTab(m_state);
            pages.sync = [section] { section->sync(); };
            scroll->setWidget(section);
        } else if (tab == KanbanCardDialogState::links) {
            auto *section = new KanbanLinksTab(m_state);
            pages.sync = [section] { section->sync(); };
            scroll->setWidget(section);
        } else {
            // The remaining tabs are plain tables: sync fills them with rows through pages.table
            // and needs no function in pages.sync.
            pages.table = new KanbanCardTable(KanbanCardTable::columnsOf(tab));
            scroll->setWidget(pages.table);
        }
        pages.content = scroll;
        pages.stack->addWidget(scroll);
        m_bodies->addWidget(pages.stack);
        // The list takes a copy, so every pointer in pages has to be set before this.
        m_pages.append(pages);
    }
    // tabBarClicked comes from the user's click alone, so the setCurrentIndex in sync starts no
    // load. It also comes for a click on the current tab, and with -1 for one beside the tabs.
    connect(m_tabs, &QTabBar::tabBarClicked, this, [this](int tab) {
        if (tab < 0) {
            return;
        }
        m_state->setTabIndex(tab);
        TaskRunner::run(this, m_state->load(tab));
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(m_busy);
    layout->addWidget(m_message);
    layout->addWidget(m_tabs);
    layout->addWidget(m_bodies, 1);

    // Every way out asks first when something typed would be lost; a running write refuses anyway.
    m_guard = new UnsavedEditsGuard(this, [this] { return !m_state->writing() && hasEdits(); });
    // What the guard runs once leaving is allowed; the cancel and close buttons go through it
    // instead of calling finish themselves.
    m_guard->setLeave([this] { finish(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_guard->leave(); });
    connect(m_close, &QToolButton::clicked, this, [this] { m_guard->leave(); });
    connect(m_save, &QPushButton::clicked, this, [this] { TaskRunner::run(this, m_state->saveFromButton()); });
    connect(m_delete, &QPushButton::clicked, this, [this] { TaskRunner::run(this, removeCard()); });
    connect(m_state, &KanbanCardDialogState::stateChanged, this, &KanbanCardDialog::sync);
    m_state->setConfirm([this](QString question) { return KanbanConfirmDialog::ask(this, std::move(question)); });
    KivoStyle::apply(this);
    // Brings the widgets in line with the state before the first show; it needs m_dataTab and all
    // the pages, so it stays last.
    sync();
}

KanbanCardDialog::~KanbanCardDialog()
{
    // The state is a child and is destroyed only after this body, so it is closed here first.
    // After finish this is the second call, which close has to bear.
    m_state->close();
}

QString KanbanCardDialog::cardId() const
{
    return m_state->card().id();
}

void KanbanCardDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Done at every show, since the window may have been resized in between, whereas the first
    // load below runs once.
    fitToWindow();
    DialogRoom::holdNativePlace(this);
    if (!m_started) {
        m_started = true;
        TaskRunner::run(this, m_state->load(KanbanCardDialogState::data));
    }
}

void KanbanCardDialog::fitToWindow()
{
    if (QWidget *window = parentWidget() ? parentWidget()->window() : nullptr) {
        // A window 700 high gives a dialog of 672; one of 150 gives the minimum of 200. Without a
        // parent the height is left alone.
        setFixedHeight(qMax(200, window->height() - 28));
    }
}

void KanbanCardDialog::sync()
{
    // Position and page are noted before anything changes, for the comparison at the end.
    const QPoint at = pos();
    QWidget *const shownBefore = shownPage();
    const bool writing = m_state->writing();
    m_cancel->setEnabled(!writing);
    m_close->setEnabled(!writing);
    // Whether saving is possible is the state's decision alone, unlike the buttons above, which
    // depend only on a running write.
    m_save->setEnabled(m_state->canSave());
    // Only whoever created the card may delete it; the back end refuses anyone else too.
    m_delete->setEnabled(!writing && m_state->mayChange());
    m_delete->setToolTip(m_state->mayChange() ? QStringLiteral("Eliminar o cartão")
                                              : QStringLiteral("Só quem criou o cartão o pode eliminar."));
    m_busy->setVisible(writing);
    const std::optional<QString> &error = m_state->errorText();
    const std::optional<QString> notice = m_state->noticeText();
    m_message->setVisible(error.has_value() || notice.has_value());
    // Good news in the colour of good news, never in the error red.
    m_message->setStyleSheet(notice ? QStringLiteral("color: #1e7b34;") : QString());
    // An error takes precedence over a notice when both are set.
    m_message->setText(error ? OfficeFailureText::localize(*error) : notice ? OfficeFailureText::localize(*notice) : QString());
    if (m_tabs->currentIndex() != m_state->tabIndex()) {
        m_tabs->setCurrentIndex(m_state->tabIndex());
    }
    m_bodies->setCurrentIndex(m_state->tabIndex());
    for (int tab = 0; tab < m_pages.size(); ++tab) {
        TabPages &pages = m_pages[tab];
        // Loading comes before an error and an error before the content, so a retry shows progress
        // instead of the old message.
        if (m_state->loading(tab)) {
            pages.stack->setCurrentWidget(pages.load.progress);
        } else if (const std::optional<QString> failed = m_state->tabError(tab)) {
            pages.load.errorLabel->setText(OfficeFailureText::localize(*failed));
            pages.stack->setCurrentWidget(pages.load.error);
        } else {
            pages.stack->setCurrentWidget(pages.content);
        }
        // Hidden tabs are brought up to date too; a tab without rows yet gets an empty table.
        if (pages.table) {
            pages.table->setRows(m_state->rows(tab).value_or(Rows()));
        }
        if (pages.sync) {
            pages.sync();
        }
    }
    // The Data tab has no entry in pages.sync, so it is brought up to date here.
    m_dataTab->sync();
    // When another page has come up in a visible dialog, the position from before the change is
    // kept and the clock started, for moveEvent to judge the moves that follow.
    if (isVisible() && shownPage() != shownBefore) {
        m_place = at;
        m_placeHeld.start();
    }
}

QWidget *KanbanCardDialog::shownPage() const
{
    const int tab = m_bodies->currentIndex();
    // An index outside m_pages, such as the -1 of an empty stack, gives null.
    return tab >= 0 && tab < m_pages.size() ? m_pages.at(tab).stack->currentWidget() : nullptr;
}

void KanbanCardDialog::moveEvent(QMoveEvent *event)
{
    QDialog::moveEvent(event);
    // Only a move to the screen's left edge is the platform's: one the user makes stands.
    const bool toTheEdge = pos().x() <= DialogRoom::screenArea(this).left() && m_place.x() > pos().x();
    // With the dialog at x 400 and the screen's edge at 0, a move to 0 within 2000 ms of the page
    // change is undone, while one to 200, or one to 0 after that time, stands. Moving back to
    // m_place does not set this off again, because m_place.x() is then no longer greater than
    // pos().x(). Until sync has started the clock it is invalid and nothing is undone.
    if (toTheEdge && m_placeHeld.isValid() && m_placeHeld.elapsed() < kanbanPlaceHeldMs) {
        DialogRoom::keepPlace(this, m_place);
    }
}

QCoro::Task<void> KanbanCardDialog::removeCard()
{
    // The dialog may be destroyed while the deletion runs, so it is tested before finish.
    QPointer<KanbanCardDialog> self(this);
    const bool deleted = co_await m_state->deleteCard();
    if (self && deleted) {
        // Called directly and not through the guard's leave; a deletion that did not happen leaves
        // the dialog open.
        finish();
    }
}

void KanbanCardDialog::finish()
{
    // Leaving is refused as long as a write runs, whichever way it was asked for.
    if (m_state->writing()) {
        return;
    }
    m_state->close();
    if (Navigator *navigator = Navigator::of(this)) {
        // changed() is read after close(), so closing the state must not reset it. The flag is the
        // route's result, which show waits for; without a navigator it becomes Accepted or
        // Rejected.
        navigator->popRoute(this, QVariant(m_state->changed()));
    } else {
        QDialog::done(m_state->changed() ? QDialog::Accepted : QDialog::Rejected);
    }
}

bool KanbanCardDialog::hasEdits() const
{
    const KanbanTabInputs &typed = m_state->inputs();
    // The draft goes through the same conversion as a save, so an amount merely written
    // differently does not count as an edit.
    const QString changes = KanbanCardData::changes(m_state->fields(), m_state->draft());
    const QString note = typed.noteText.trimmed();
    // A change list equal to keptSave() or a note equal to keptNote() is no edit, and neither is a
    // note or link of blanks only. A picked file always counts.
    return (changes != QLatin1String(KanbanCardData::noChanges) && changes != m_state->keptSave())
        || (!note.isEmpty() && note != m_state->keptNote()) || !typed.linkUrl.trimmed().isEmpty()
        || typed.pickedFile.has_value();
}

void KanbanCardDialog::reject()
{
    // Esc and the window's close: refused while a write runs, else as "CANCELAR".
    finish();
}

void KanbanCardDialog::closeEvent(QCloseEvent *event)
{
    // Ignored up front so that the window stays; otherwise QDialog's handler calls reject() on a
    // visible dialog, which leads to finish.
    if (m_state->writing()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

QCoro::Task<bool> KanbanCardDialog::show(QWidget *host, std::shared_ptr<KanbanService> client, KanbanCard card,
                                         Rows lookups)
{
    Navigator *navigator = host ? Navigator::of(host) : nullptr;
    // Without a host or a navigator nothing is shown, and the caller gets the same false as for an
    // unchanged card.
    if (!navigator) {
        co_return false;
    }
    // Created without a parent, so the height is taken from the host's window; the formula has to
    // match the one in fitToWindow.
    auto *dialog = new KanbanCardDialog(std::move(client), std::move(card), std::move(lookups));
    // Sized before it is shown, so that it opens centred on the window.
    dialog->setFixedHeight(qMax(200, host->window()->height() - 28));
    const RouteResult result = co_await navigator->showDialog(dialog);
    // True only when finish passed on a changed card; a route that ends without a result counts as
    // unchanged.
    co_return result.has_value() && result->toBool();
}
