/*
 * Paints one card and turns presses into actions: a tap opens the card, a press held still until
 * the timer ends starts a drag, and the menu moves the card to another board. layoutText() wraps
 * the description, fixes the height and places the buttons; paintEvent() then draws from those
 * stored lines. heightFor() works from card, width and font without a widget, so a list can
 * reserve a tile's place before making it. Drags and menus are bracketed by interaction(true) and
 * interaction(false), which the list counts to leave its tiles alone meanwhile.
 */
#include "repair/board/kanban_card_tile.h"

#include "platform/ui/kivo_icons.h"
#include "platform/ui/kivo_style.h"
#include "repair/board/kanban_card_drag.h"
#include "repair/records/kanban_text.h"

#include <QApplication>
#include <QDrag>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>

namespace {
QFont tileBold(QFont font)
{
    font.setBold(true);
    return font;
}

// Draws a head and shoulders on a white disc. All measures are fractions of the width, so the
// badge has to be square: at 20 wide the head has radius 3.2, its centre 7.2 below the top.
void drawTileBadge(QPainter &painter, const QRectF &badge, const QColor &colour)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(badge);
    QPen pen(colour, 1.4);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const qreal w = badge.width();
    painter.drawEllipse(QPointF(badge.center().x(), badge.top() + w * 0.36), w * 0.16, w * 0.16);
    QPainterPath shoulders;
    shoulders.moveTo(badge.left() + w * 0.24, badge.top() + w * 0.80);
    shoulders.cubicTo(badge.left() + w * 0.28, badge.top() + w * 0.56, badge.left() + w * 0.72,
                      badge.top() + w * 0.56, badge.left() + w * 0.76, badge.top() + w * 0.80);
    painter.drawPath(shoulders);
}
} // namespace

// m_colour reads from m_setup, as `setup` has been moved from by then; m_setup must therefore be
// declared before m_colour.
KanbanCardTile::KanbanCardTile(KanbanTileSetup setup, QWidget *parent)
    : QWidget(parent)
    , m_setup(std::move(setup))
    , m_colour(kanbanColor(m_setup.card.text("color")))
    , m_open(new QToolButton(this))
    , m_hold(new QTimer(this))
{
    setObjectName(QStringLiteral("kanban-card-") + m_setup.card.id());
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_open->setObjectName(QStringLiteral("kanbanOpenCard"));
    m_open->setToolTip(QStringLiteral("Abrir cartão"));
    m_open->setAccessibleName(QStringLiteral("Abrir cartão"));
    m_open->setText(QStringLiteral("↗"));
    m_open->setAutoRaise(true);
    m_open->setFixedSize(buttonSize, buttonSize);
    connect(m_open, &QToolButton::clicked, this, [this] {
        if (m_setup.open) {
            m_setup.open();
        }
    });
    // Comes before layoutText(), which also places the move button. Without destinations there is
    // no such button, and the percentage gets its room.
    if (!m_setup.destinations.isEmpty()) {
        addMoveMenu();
    }
    m_hold->setSingleShot(true);
    m_hold->setInterval(holdMs);
    connect(m_hold, &QTimer::timeout, this, &KanbanCardTile::startDrag);
    // layoutText() wraps to width(), so the width must be set first.
    setFixedWidth(m_setup.width);
    layoutText();
}

void KanbanCardTile::addMoveMenu()
{
    m_move = new QToolButton(this);
    m_move->setObjectName(QStringLiteral("kanbanMoveCard"));
    m_move->setToolTip(QStringLiteral("Mover cartão"));
    m_move->setAccessibleName(QStringLiteral("Mover cartão"));
    m_move->setText(QStringLiteral("⇥"));
    m_move->setAutoRaise(true);
    m_move->setFixedSize(buttonSize, buttonSize);
    m_move->setPopupMode(QToolButton::InstantPopup);
    // Hides the menu arrow, which would take room from the sign on this small button.
    m_move->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    m_move->setEnabled(!m_setup.busy);
    m_menu = new QMenu(m_move);
    m_menu->setObjectName(QStringLiteral("kanbanMoveMenu"));
    m_menu->setStyleSheet(QStringLiteral("QMenu::item { height: 48px; padding: 0 24px 0 16px; }"));
    for (const KanbanBoard &board : std::as_const(m_setup.destinations)) {
        QAction *entry = m_menu->addAction(board.title());
        // The entry carries the board's id, so boards with the same title are still told apart.
        entry->setData(board.id());
    }
    connect(m_menu, &QMenu::triggered, this, [this](QAction *entry) {
        if (m_setup.move) {
            m_setup.move(entry->data().toString());
        }
    });
    // These two must stay paired: a hold that is not given back would stop the list from placing
    // its tiles.
    connect(m_menu, &QMenu::aboutToShow, this, [this] { Q_EMIT interaction(true); });
    connect(m_menu, &QMenu::aboutToHide, this, [this] { Q_EMIT interaction(false); });
    m_move->setMenu(m_menu);
}

// Renders a second, temporary tile at the drag width. It gets no callbacks and no destinations, so
// it shows no move button and can do nothing.
QPixmap KanbanCardTile::dragImage() const
{
    KanbanTileSetup copy{m_setup.card, m_setup.matches, dragWidth, {}, false, {}, {}, {}};
    KanbanCardTile picture(std::move(copy));
    picture.setFont(font());
    picture.ensurePolished();
    const QPixmap tile = picture.grab();
    // Raised: a soft shadow below the card.
    constexpr int lift = 6;
    QPixmap image(tile.deviceIndependentSize().toSize() + QSize(2 * lift, 2 * lift));
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Six translucent layers, largest first, so the shadow darkens towards the card. For i = 6 the
    // layer starts at (3, 9) and is 6 wider and 3 taller than the tile, ending at the tile's
    // height + 12, just the image's bottom edge.
    for (int i = lift; i > 0; --i) {
        painter.setBrush(QColor(0, 0, 0, 10));
        painter.drawRoundedRect(QRectF(lift - i / 2.0, lift + i / 2.0, tile.deviceIndependentSize().width() + i,
                                       tile.deviceIndependentSize().height() + i / 2.0),
                                10 + i, 10 + i);
    }
    painter.drawPixmap(lift, lift, tile);
    return image;
}

void KanbanCardTile::startDrag()
{
    // Runs when the hold timer ends. canDrag is asked at this moment rather than at the press, so
    // its answer is current; a tile without that callback cannot be dragged.
    if (!m_pressed || !m_setup.canDrag || !m_setup.canDrag()) {
        return;
    }
    m_pressed = false;
    // exec() runs its own event loop, during which the tile may be deleted; the guarded pointer
    // tells afterwards.
    QPointer<KanbanCardTile> self(this);
    auto *drag = new QDrag(this);
    drag->setMimeData(KanbanCardDrag::mimeData(m_setup.card));
    const QPixmap image = dragImage();
    drag->setPixmap(image);
    // Held where it was grabbed, scaled to the drag width.
    const qreal scale = qreal(dragWidth) / qMax(1, width());
    drag->setHotSpot(QPoint(6 + qRound(m_pressAt.x() * scale),
                            6 + qBound(0, m_pressAt.y(), int(image.deviceIndependentSize().height()) - 12)));
    m_dragging = true;
    update();
    // Sent before exec() so that the list keeps this tile even when it scrolls during the drag.
    Q_EMIT interaction(true);
    drag->exec(Qt::MoveAction);
    // The tile is gone, so no member may be touched and no signal sent.
    if (!self) {
        return;
    }
    m_dragging = false;
    update();
    Q_EMIT interaction(false);
}

// Gives the lines as painted, at most maxDescriptionLines. An empty description gives none, while
// one of blanks alone gives a single empty line that still takes its height.
QStringList KanbanCardTile::descriptionLines(const QString &description, int inner, const QFont &font)
{
    QStringList lines;
    if (description.isEmpty()) {
        return lines;
    }
    const QFontMetrics plain(font);
    // Text with a break in it cannot take the short way below, however narrow it is.
    const bool oneParagraph = !description.contains(QLatin1Char('\n')) && !description.contains(QChar::LineSeparator)
                              && !description.contains(QChar::ParagraphSeparator);
    // Most descriptions are one short line: measured, not laid out.
    if (oneParagraph && plain.horizontalAdvance(description) <= inner) {
        lines.append(description.trimmed());
        return lines;
    }
    QTextLayout layout(description, font);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(inner);
        // Tested before adding, so the limit is not passed. simplified() turns the remaining
        // breaks into single blanks, as elidedText() is to give one line; a rest that fits stays
        // whole.
        if (lines.size() == maxDescriptionLines - 1) {
            // The last line allowed takes the rest, cut with an ellipsis.
            const QString rest = description.mid(line.textStart()).simplified();
            lines.append(plain.elidedText(rest, Qt::ElideRight, inner));
            break;
        }
        lines.append(description.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

// Adds up the rows from the header down to the buttons. A row added to paintEvent() needs its
// height here too, or the content below it runs out of the tile. Each description line adds one
// plain line height, so zero lines gives the shortest tile.
int KanbanCardTile::heightFor(qsizetype descriptionLines, const QFont &font)
{
    const QFontMetrics plain(font);
    const QFontMetrics strong(tileBold(font));
    const int textHeight = 2 * strong.height() + plain.height() + gap + strong.height()
                           + int(descriptionLines) * plain.height() + gap + barHeight + gap;
    return headerHeight + margin + textHeight + buttonSize + margin / 2;
}

int KanbanCardTile::heightFor(const KanbanCard &card, int width, const QFont &font)
{
    // Wraps with the same margins as layoutText(), so the list's reserved height agrees with the
    // tile's own for the same width and font.
    return heightFor(descriptionLines(card.text("description"), width - 2 * margin, font).size(), font);
}

void KanbanCardTile::setTileWidth(int width)
{
    m_setup.width = width;
    setFixedWidth(width);
    layoutText();
}

void KanbanCardTile::layoutText()
{
    // Kept for paintEvent(), so that repainting does not wrap the text again.
    m_description = descriptionLines(m_setup.card.text("description"), width() - 2 * margin, font());
    const int height = heightFor(m_description.size(), font());
    setFixedHeight(height);
    // The open button sits in the bottom right corner, and the move button directly to its left.
    m_open->move(width() - margin / 2 - buttonSize, height - margin / 2 - buttonSize);
    if (m_move) {
        m_move->move(m_open->x() - buttonSize, m_open->y());
    }
}

void KanbanCardTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A dragged tile fades to 0.4 even when it does not match; otherwise a card that does not
    // match fades to 0.3.
    if (m_dragging) {
        painter.setOpacity(0.4);
    } else if (!m_setup.matches) {
        painter.setOpacity(0.3);
    }
    // Half a pixel inwards, so that the outline of width 1 falls on whole pixels instead of
    // blurring over two.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath card;
    card.addRoundedRect(frame, 10, 10);
    painter.fillPath(card, Qt::white);
    painter.setPen(QPen(KivoStyle::outlineVariant(), 1));
    painter.drawPath(card);

    // The clip keeps the coloured header inside the rounded corners; restore() lifts it again
    // before the badge is drawn.
    painter.save();
    painter.setClipPath(card);
    painter.fillRect(QRectF(0, 0, width(), headerHeight), m_colour);
    painter.restore();
    drawTileBadge(painter, QRectF(8, 5, 20, 20), m_colour);

    const int inner = width() - 2 * margin;
    const QFont plainFont = font();
    const QFont boldFont = tileBold(font());
    const QFontMetrics plain(plainFont);
    const QFontMetrics strong(boldFont);
    int y = headerHeight + margin;
    painter.setPen(KivoStyle::onSurface());
    // Draws one line of text and moves y below it, so the order of the calls is the order on the
    // card. An empty text still takes its line, which keeps the rows below in place.
    const auto line = [&](const QFont &f, const QFontMetrics &fm, const QString &text) {
        painter.setFont(f);
        painter.drawText(QRect(margin, y, inner, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         fm.elidedText(text, Qt::ElideRight, inner));
        y += fm.height();
    };
    line(boldFont, strong, m_setup.card.text("start_date"));
    line(plainFont, plain, m_setup.card.text("end_date"));
    y += gap;
    line(boldFont, strong, headline(m_setup.card));
    painter.setPen(KivoStyle::onSurfaceVariant());
    for (const QString &text : std::as_const(m_description)) {
        line(plainFont, plain, text);
    }
    y += gap;
    const double progress = m_setup.card.progress();
    const QRectF bar(margin, y, inner, barHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(KivoStyle::surfaceVariant());
    painter.drawRoundedRect(bar, 3, 3);
    painter.setBrush(m_colour);
    // Progress counts in percent: 45 on a bar 200 wide fills 90.
    painter.drawRoundedRect(QRectF(bar.left(), bar.top(), bar.width() * progress / 100.0, barHeight), 3, 3);
    y += barHeight + gap;

    // Leaves room on the right for one button, or for two when there is a move button.
    const QRect last(margin, y, inner - (m_move ? 2 : 1) * buttonSize, buttonSize);
    int x = last.left();
    if (m_setup.card.locked()) {
        // The lock is centred on the height of the buttons and pushes the percentage right by its
        // size plus 4, which is 22 at full size.
        const int size = qMin(18, buttonSize);
        KivoIcons::lock(KivoStyle::onSurfaceVariant()).paint(&painter, QRect(x, y + (buttonSize - size) / 2, size, size));
        x += size + 4;
    }
    painter.setPen(KivoStyle::onSurface());
    painter.setFont(plainFont);
    painter.drawText(QRect(x, y, last.right() - x, buttonSize), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::number(qRound(progress)) + QLatin1Char('%'));
}

// Label A with title B reads "A · B". A title that is empty or equal to the label adds nothing,
// and an empty label leaves the title alone.
QString KanbanCardTile::headline(const KanbanCard &card)
{
    // The customer beside the card's name: new cards, named alike, stay told apart.
    const QString label = card.label();
    const QString customer = card.text("title");
    if (customer.isEmpty() || customer == label) {
        return label;
    }
    return label.isEmpty() ? customer : label + QStringLiteral(" · ") + customer;
}

void KanbanCardTile::mousePressEvent(QMouseEvent *event)
{
    // A press of another button clears the flag, so its release cannot count as a tap.
    m_pressed = event->button() == Qt::LeftButton;
    if (m_pressed) {
        // Serves both as the start for measuring movement and as the point where the drag picture
        // is held.
        m_pressAt = event->position().toPoint();
        m_hold->start();
    }
    event->accept();
}

void KanbanCardTile::mouseMoveEvent(QMouseEvent *event)
{
    // Moving before the hold is up is no pick-up.
    if (m_hold->isActive()
        && (event->position().toPoint() - m_pressAt).manhattanLength() > QApplication::startDragDistance()) {
        // Just the pick-up is called off: m_pressed stays set, so letting go inside the tile still
        // opens the card. With a drag distance of 10, a move by (6, 5) counts as 11 and is enough.
        m_hold->stop();
    }
    event->accept();
}

void KanbanCardTile::mouseReleaseEvent(QMouseEvent *event)
{
    m_hold->stop();
    // startDrag() clears m_pressed, so letting go after a drag is no tap. Neither is a release
    // outside the tile, which lets the user back out of a press.
    const bool tapped = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    // A faded card does not react to a tap, though its open button still works.
    if (tapped && m_setup.matches && m_setup.open) {
        m_setup.open();
    }
    event->accept();
}
