/*
 * Builds one board column from the screen state's settings, either as a narrow collapsed strip
 * with an expand button or in full with a button row and a tile per card. Everything is laid out
 * once in the constructor, from the settings as they are then. The buttons do not alter the
 * widgets: each click copies the current settings, edits the copy and hands it to setSettings.
 * Opening a card goes from the tile's callback to the state's open().
 */
#include "screens/service/kanban/kanban_column.h"

#include "models/service/kanban_text.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/task_runner.h"
#include "screens/service/kanban/kanban_board_settings.h"
#include "screens/service/kanban/kanban_card_tile.h"
#include "screens/service/kanban/kanban_screen_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kanbanColumnMargin = 8;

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

// The strip on top of a column, in the column's colour.
class KanbanColourStrip : public QWidget
{
public:
    KanbanColourStrip(const QColor &colour, QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(12);
        // A plain QWidget paints no background of its own, so the colour shows only because auto
        // fill paints the palette's Window colour.
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, colour);
        setPalette(p);
    }
};
} // namespace

// The state is kept as a plain pointer and used by the button handlers, so it has to outlive the
// column's clicks.
KanbanColumn::KanbanColumn(KanbanBoard board, KanbanScreenState *state, int availableWidth, QWidget *parent)
    : QFrame(parent)
    , m_board(std::move(board))
    , m_state(state)
{
    const QString id = m_board.id();
    const KanbanBoardSettings &settings = state->settings();
    const bool collapsed = settings.collapsed.contains(id);
    setObjectName(QStringLiteral("kanban-column-") + id);
    setProperty("kanbanColumn", true);
    const int width = KanbanBoardRules::columnWidth(id, settings, availableWidth);
    setFixedWidth(width);
    // Only an open column gets a minimum height; a collapsed one may be as low as its contents.
    if (!collapsed) {
        setMinimumHeight(296);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kanbanColumnMargin, kanbanColumnMargin, kanbanColumnMargin, kanbanColumnMargin);
    layout->setSpacing(6);

    auto *strip = new KanbanColourStrip(kanbanColor(m_board.color()), this);
    strip->setObjectName(QStringLiteral("kanban-column-color-") + id);
    strip->setToolTip(QStringLiteral("Alterar cor da coluna"));
    strip->setEnabled(!state->busy() && !state->loading());
    layout->addWidget(strip);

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
        const int inner = width - 2 * kanbanColumnMargin;
        // Compares the title's one-line width with two lines of room. With a width of 76, inner is
        // 60: a title over 120 pixels is cut to 120 less three average characters, a reserve for
        // the space that word wrap loses at the end of the first line.
        title->setText(fm.horizontalAdvance(titleText) > 2 * inner
                           ? fm.elidedText(titleText, Qt::ElideRight, 2 * inner - fm.averageCharWidth() * 3)
                           : titleText);
        // Holds the label to two lines even if wrapping would still produce a third.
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
        // The settings are fetched at the click, not when the column is built, so changes made in
        // between are kept. Removing the id, rather than toggling it, makes a repeated click
        // harmless.
        connect(expand, &QToolButton::clicked, this, [state, id] {
            KanbanBoardSettings next = state->settings();
            next.collapsed.remove(id);
            state->setSettings(next);
        });
        layout->addWidget(expand, 0, Qt::AlignHCenter);
        layout->addStretch(1);
        // A collapsed column stops here, without the button row or tiles, so tiles() is empty for
        // it even when the board has cards.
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
    // Tiles have a fixed width, so it must leave room for both side margins: a column of 256 gives
    // tiles of 240.
    const int tileWidth = width - 2 * kanbanColumnMargin;
    // The guard turns null if the state is destroyed, and the tile's callback then does nothing.
    // The card is captured by value because the list it comes from ends with the constructor.
    QPointer<KanbanScreenState> guard(state);
    for (const KanbanCard &card : cards) {
        auto *tile = new KanbanCardTile(card, state->matches(card), tileWidth,
                                        [guard, card] {
                                            if (guard) {
                                                TaskRunner::run(guard, guard->open(card));
                                            }
                                        },
                                        this);
        m_tiles.append(tile);
        layout->addWidget(tile);
    }
    // The stretch takes the spare height, which keeps the tiles together at the top.
    layout->addStretch(1);
}

// Adds the row of buttons of an open column. The board and its id are captured by value in the
// edits, so the handlers do not depend on this function's locals.
void KanbanColumn::addButtons(QBoxLayout *layout)
{
    const QString id = m_board.id();
    KanbanScreenState *state = m_state;
    const KanbanBoard board = m_board;
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    // Wraps an edit in the cycle every button shares: copy the settings current at the click,
    // change the copy, pass it to setSettings. An edit therefore touches only its own part, and a
    // new button needs just the change itself.
    const auto change = [state](auto edit) {
        return [state, edit] {
            KanbanBoardSettings next = state->settings();
            edit(next);
            state->setSettings(next);
        };
    };
    const struct
    {
        const char *name;
        const char *glyph;
        const char *tooltip;
        // Each edit yields a lambda of its own type; std::function lets them share one table.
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
    // Glyphs and tooltips hold characters outside Latin-1 or accented ones, so they are read as
    // UTF-8; the object names are plain ASCII. connect copies the action, which lets the table go
    // when the function returns.
    for (const auto &spec : buttons) {
        QToolButton *button = kanbanColumnButton(this, QString::fromLatin1(spec.name), QString::fromUtf8(spec.glyph),
                                           QString::fromUtf8(spec.tooltip));
        connect(button, &QToolButton::clicked, this, spec.action);
        row->addWidget(button);
    }
    row->addStretch(1);
    layout->addLayout(row);
}
