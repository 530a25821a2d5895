/*
 * Builds one board column in the constructor and later changes in place just what a busy state or
 * a hovering drag affects. Clicks don't alter the column itself: the buttons put edited settings
 * into the shared KanbanScreenState, while the strip, the tiles and a drop run that state's tasks.
 * The constructor also keeps the settings, width and destinations it was built from, and shows()
 * compares them with new ones to tell whether the column still fits. Drag enter, move and drop
 * share one check, acceptedCard(), which looks the card up in the state's current boards.
 */
#include "repair/board/kanban_column.h"

#include "platform/data/ordered_json.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/task_runner.h"
#include "repair/board/kanban_board_settings.h"
#include "repair/board/kanban_card_drag.h"
#include "repair/board/kanban_card_list.h"
#include "repair/board/kanban_card_tile.h"
#include "repair/board/kanban_screen_state.h"
#include "repair/records/kanban_text.h"

#include <QAbstractButton>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kanbanColumnMargin = 8;

// The glyph alone means little to a screen reader, so the tooltip doubles as the accessible name.
QToolButton *kanbanColumnButton(QWidget *parent, const QString &name, const QString &glyph, const QString &tooltip)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(glyph);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setFixedSize(28, 28);
    button->setIconSize(QSize(17, 17));
    KivoStyle::setKind(button, KivoStyle::Kind::iconButton);
    return button;
}

// The strip on top of a column, in the column's colour; a tap changes the colour.
class KanbanColourStrip : public QAbstractButton
{
public:
    KanbanColourStrip(const QColor &colour, QWidget *parent)
        : QAbstractButton(parent)
        , m_colour(colour)
    {
        setFixedHeight(12);
        setCursor(Qt::PointingHandCursor);
    }

    // The width is just a hint, as the column's layout stretches the strip; the height repeats the
    // fixed 12 pixels.
    QSize sizeHint() const override { return {40, 12}; }

protected:
    // QAbstractButton leaves painting to its subclasses. The strip looks the same enabled or
    // disabled.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_colour);
    }

private:
    // Set once and without a setter: another colour needs a new strip.
    QColor m_colour;
};
} // namespace

// Works from top to bottom and leaves early in two cases: a collapsed column ends after its expand
// button, and one without cards ends after the "Sem cartões" label. In both, m_list stays null,
// which the other methods have to allow for.
KanbanColumn::KanbanColumn(KanbanBoard board, KanbanScreenState *state, int availableWidth, QWidget *parent)
    : QFrame(parent)
    , m_board(std::move(board))
    , m_state(state)
{
    // Read from m_board, because the parameter `board` has already been moved from.
    const QString id = m_board.id();
    const KanbanBoardSettings &settings = state->query().settings();
    const bool collapsed = settings.collapsed.contains(id);
    setObjectName(QStringLiteral("kanban-column-") + id);
    // The screen's style sheet selects columns by this property, so it carries their background
    // and round corners.
    setProperty("kanbanColumn", true);
    const int width = KanbanBoardRules::columnWidth(id, settings, availableWidth);
    m_width = width;
    setFixedWidth(width);
    if (!collapsed) {
        setMinimumHeight(296);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kanbanColumnMargin, kanbanColumnMargin, kanbanColumnMargin, kanbanColumnMargin);
    layout->setSpacing(6);

    // A copy, not a reference: shows() needs the settings as they were when the column was built,
    // after the state has moved on to others.
    m_settings = settings;
    m_destinations = KanbanBoardRules::destinations(m_board, state->boards());
    auto *strip = new KanbanColourStrip(kanbanColor(m_board.color()), this);
    m_strip = strip;
    strip->setObjectName(QStringLiteral("kanban-column-color-") + id);
    strip->setToolTip(QStringLiteral("Alterar cor da coluna"));
    strip->setAccessibleName(strip->toolTip());
    strip->setEnabled(!state->busy() && !state->loading());
    // The handlers below can outlive the state, so they hold it through a QPointer, which turns
    // null when the state is destroyed.
    QPointer<KanbanScreenState> guard(state);
    connect(strip, &QAbstractButton::clicked, this, [guard, board = m_board] {
        if (guard) {
            TaskRunner::run(guard, guard->writes().changeBoardColor(board));
        }
    });
    layout->addWidget(strip);
    setAcceptDrops(true);

    auto *title = new QLabel(this);
    title->setObjectName(QStringLiteral("kanbanColumnTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    title->setFont(titleFont);
    const QString titleText = KanbanBoardRules::columnTitle(m_board, settings);
    if (collapsed) {
        // At most two lines, cut with an ellipsis.
        const QFontMetrics fm(titleFont);
        // With a width of 56, inner is 56 - 16 = 40, so a title wider than 80 pixels is cut. At an
        // average character width of 7 it is cut to 80 - 21 = 59: the slack is for word wrap,
        // which can leave the first line partly empty.
        const int inner = width - 2 * kanbanColumnMargin;
        title->setText(fm.horizontalAdvance(titleText) > 2 * inner
                           ? fm.elidedText(titleText, Qt::ElideRight, 2 * inner - fm.averageCharWidth() * 3)
                           : titleText);
        title->setMaximumHeight(2 * fm.lineSpacing() + 2);
    } else {
        title->setText(titleText);
    }
    layout->addWidget(title);

    auto *divider = new QFrame(this);
    KivoStyle::setKind(divider, KivoStyle::Kind::divider);
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);

    if (collapsed) {
        QToolButton *expand =
            kanbanColumnButton(this, QStringLiteral("kanbanColumnExpand"), QStringLiteral("▾"), QStringLiteral("Expandir coluna"));
        // The settings are read at the click, not when the column is built, so changes made in
        // between are kept.
        connect(expand, &QToolButton::clicked, this, [state, id] {
            KanbanBoardSettings next = state->query().settings();
            next.collapsed.remove(id);
            state->query().setSettings(next);
        });
        layout->addWidget(expand, 0, Qt::AlignHCenter);
        layout->addStretch(1);
        // No column buttons and no card list are made for a collapsed column.
        return;
    }
    addButtons(layout);

    const QList<KanbanCard> cards = KanbanBoardRules::columnCards(m_board, settings);
    if (cards.isEmpty()) {
        auto *empty = new QLabel(QStringLiteral("Sem cartões"), this);
        empty->setObjectName(QStringLiteral("kanbanColumnEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        KivoStyle::setKind(empty, KivoStyle::Kind::help);
        layout->addWidget(empty);
    }
    const int tileWidth = width - 2 * kanbanColumnMargin;
    const QList<KanbanBoard> destinations = KanbanBoardRules::destinations(m_board, state->boards());
    QList<KanbanTileSetup> setups;
    setups.reserve(cards.size());
    for (const KanbanCard &card : cards) {
        // Whether the card matches and where it may go are settled now, but open, move and canDrag
        // consult the state when they run. Once the state is gone, the first two do nothing and
        // canDrag answers no. The card is captured by value, since the loop's reference doesn't
        // last until a click.
        setups.append(KanbanTileSetup{
            .card = card,
            .matches = state->query().matches(card),
            .width = tileWidth,
            // A card its permissions keep to looking offers no move.
            .destinations = state->writes().mayMove(card) ? destinations : QList<KanbanBoard>(),
            .busy = state->busy(),
            .open =
                [guard, card] {
                    if (guard) {
                        TaskRunner::run(guard, guard->open(card));
                    }
                },
            // The board is looked up when chosen: a re-read may have dropped it meanwhile.
            .move =
                [guard, card](const QString &boardId) {
                    if (!guard) {
                        return;
                    }
                    if (const std::optional<KanbanBoard> target = guard->board(boardId)) {
                        TaskRunner::run(guard, guard->writes().move(card, *target));
                    }
                },
            .canDrag = [guard, card] { return guard && !guard->busy() && guard->writes().mayMove(card); },
        });
    }
    // The stretch takes up the height that the card list would have filled and so keeps the label
    // at the top.
    if (cards.isEmpty()) {
        layout->addStretch(1);
        return;
    }
    m_list = new KanbanCardList(std::move(setups), tileWidth, this);
    connect(m_list, &KanbanCardList::interaction, this, &KanbanColumn::interaction);
    layout->addWidget(m_list, 1);
}

QList<KanbanCardTile *> KanbanColumn::tiles() const
{
    return m_list ? m_list->tiles() : QList<KanbanCardTile *>();
}

// The two flags differ in reach: a read alone disables the strip but leaves the cards as they are,
// while a write affects both. The constructor applies the same rule, so a column built during a
// write matches one changed here. The pointers are null for parts that were not made.
void KanbanColumn::setBusy(bool busy, bool loading)
{
    if (m_strip) {
        m_strip->setEnabled(!busy && !loading);
    }
    if (m_list) {
        m_list->setBusy(busy);
    }
}

// Filters, priority and font scale concern all columns and are compared whole. The sets and
// rotations are compared for this board's id alone, so that a change to one column doesn't make
// the others be built again.
bool KanbanColumn::shows(const KanbanBoard &board, const KanbanBoardSettings &settings, int width,
                         const QList<KanbanBoard> &destinations) const
{
    const QString id = board.id();
    const KanbanBoardSettings &mine = m_settings;
    // If column "b" is collapsed, the sets differ, but for "a" both sides answer false and column
    // "a" still counts as shown.
    const auto sameIn = [&id](const QSet<QString> &a, const QSet<QString> &b) { return a.contains(id) == b.contains(id); };
    if (width != m_width || mine.priority != settings.priority || mine.minProgress != settings.minProgress
        || mine.filter != settings.filter || mine.hideUnmatched != settings.hideUnmatched
        || mine.fontScale != settings.fontScale || !sameIn(mine.collapsed, settings.collapsed)
        || !sameIn(mine.reversed, settings.reversed) || !sameIn(mine.wide, settings.wide)
        || mine.rotations.value(id) != settings.rotations.value(id)) {
        return false;
    }
    if (destinations.size() != m_destinations.size()) {
        return false;
    }
    // Compared by position, so A, B against B, A is a difference. Just ids and titles count: a
    // destination that merely gained a card doesn't matter here.
    for (qsizetype i = 0; i < destinations.size(); ++i) {
        if (destinations.at(i).id() != m_destinations.at(i).id()
            || destinations.at(i).title() != m_destinations.at(i).title()) {
            return false;
        }
    }
    // Boards that share one data object are equal without looking inside; the full comparison runs
    // only when the addresses differ.
    return &board.data() == &m_board.data() || board.data() == m_board.data();
}

void KanbanColumn::addButtons(QBoxLayout *layout)
{
    const QString id = m_board.id();
    KanbanScreenState *state = m_state;
    const KanbanBoard board = m_board;
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    // Turns an edit into a click handler: copy the current settings, edit the copy, hand it back
    // whole. The handler captures by value because this function's locals are gone by the time of
    // a click.
    const auto change = [state](auto edit) {
        return [state, edit] {
            KanbanBoardSettings next = state->query().settings();
            edit(next);
            state->query().setSettings(next);
        };
    };
    // Each lambda has its own type, so the table stores them as std::function. Reverse, wide and
    // collapse toggle this board's id in a set, hide just inserts it, and the two rotations differ
    // in the sign of their step.
    const struct
    {
        const char *name;
        const char *glyph;
        const char *tooltip;
        std::function<void()> action;
    } buttons[] = {
        {"kanbanColumnReverse", "⇅", "Inverter ordem dos cartões",
         change([id](KanbanBoardSettings &s) { KanbanBoardRules::toggle(s.reversed, id); })},
        {"kanbanColumnWide", "⇆", "Ajustar largura",
         change([id](KanbanBoardSettings &s) { KanbanBoardRules::toggle(s.wide, id); })},
        {"kanbanColumnHide", "✕", "Esconder coluna", change([id](KanbanBoardSettings &s) { s.hidden.insert(id); })},
        {"kanbanColumnFirstToLast", "↺", "Primeiro para último",
         change([board](KanbanBoardSettings &s) { KanbanBoardRules::rotate(s, board, 1); })},
        {"kanbanColumnLastToFirst", "↻", "Último para primeiro",
         change([board](KanbanBoardSettings &s) { KanbanBoardRules::rotate(s, board, -1); })},
        {"kanbanColumnCollapse", "▴", "Recolher coluna",
         change([id](KanbanBoardSettings &s) { KanbanBoardRules::toggle(s.collapsed, id); })},
    };
    for (const auto &spec : buttons) {
        // The names are plain ASCII, but glyphs and tooltips hold characters outside it and must
        // be read as UTF-8.
        QToolButton *button = kanbanColumnButton(this, QString::fromLatin1(spec.name), QString::fromUtf8(spec.glyph),
                                           QString::fromUtf8(spec.tooltip));
        connect(button, &QToolButton::clicked, this, spec.action);
        row->addWidget(button);
    }
    row->addStretch(1);
    layout->addLayout(row);
}

// The drag carries ids, and the card is taken from the state's current boards. None comes back
// when the data is no card drag, when the board rules refuse the move, or when the source board or
// the card has gone since the drag began.
std::optional<KanbanCard> KanbanColumn::acceptedCard(const QDropEvent *event) const
{
    const std::optional<KanbanCardDrag::Payload> payload = KanbanCardDrag::read(event->mimeData());
    if (!payload
        || !KanbanBoardRules::acceptsDrop(m_state->boards(), m_state->query().settings(), m_state->busy(),
                                         payload->boardId, m_board.id())) {
        return std::nullopt;
    }
    const std::optional<KanbanBoard> from = m_state->board(payload->boardId);
    if (!from) {
        return std::nullopt;
    }
    for (const KanbanCard &card : from->cards()) {
        if (card.id() == payload->cardId) {
            return card;
        }
    }
    return std::nullopt;
}

// Move events come in quick succession, so an unchanged state returns before the costly restyling.
void KanbanColumn::setDropHighlighted(bool on)
{
    if (on == m_dropHighlighted) {
        return;
    }
    m_dropHighlighted = on;
    setProperty("kanbanDropTarget", on);
    // Qt doesn't re-evaluate property selectors when a dynamic property changes; without this pair
    // the drop background would not appear or go away.
    style()->unpolish(this);
    style()->polish(this);
    update();
}

// A widget has to accept the enter event to be sent the moves that follow, so both give the same
// answer.
void KanbanColumn::dragEnterEvent(QDragEnterEvent *event)
{
    dragMoveEvent(event);
}

void KanbanColumn::dragMoveEvent(QDragMoveEvent *event)
{
    // Asked again on each move, so the highlight goes out if, say, the card disappears from its
    // board while it hovers.
    const bool accepted = acceptedCard(event).has_value();
    if (accepted) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
    setDropHighlighted(accepted);
}

void KanbanColumn::dragLeaveEvent(QDragLeaveEvent *event)
{
    setDropHighlighted(false);
    event->accept();
}

void KanbanColumn::dropEvent(QDropEvent *event)
{
    // A drop isn't followed by a leave event, so the highlight has to be cleared here, whether or
    // not the card is taken.
    setDropHighlighted(false);
    // Checked once more, since the state may have changed after the last move event.
    const std::optional<KanbanCard> card = acceptedCard(event);
    if (!card) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    TaskRunner::run(m_state, m_state->writes().move(*card, m_board));
}
