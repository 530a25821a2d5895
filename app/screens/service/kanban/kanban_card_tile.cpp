/*
 * Paints one card by hand and turns a left click on it into a call of the callback it was given.
 * The constructor fixes the width, then layoutText breaks the description into lines and derives
 * the height from them; paintEvent later draws those stored lines without wrapping again. Both
 * walk down the same parts of the card using the shared size constants, so a part added to one
 * needs room in the other. The open button is a real child widget on top of the painting.
 */
#include "screens/service/kanban/kanban_card_tile.h"

#include "models/service/kanban_text.h"
#include "platform/ui/kivo_icons.h"
#include "platform/ui/kivo_style.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QToolButton>

namespace {
QFont tileBold(QFont font)
{
    font.setBold(true);
    return font;
}

// Draws a head and shoulders in a white circle, scaled from the badge width. For the 20 pixel
// badge used here, the head has radius 3.2 and its centre 7.2 below the top, and the shoulders run
// from x 4.8 to 15.2 at a depth of 16.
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

// The colour and the object name are read from m_card, not from the parameter, which has been
// moved from by then. This relies on m_card being declared before m_colour in the class.
KanbanCardTile::KanbanCardTile(KanbanCard card, bool matches, int width, std::function<void()> onOpen,
                               QWidget *parent)
    : QWidget(parent)
    , m_card(std::move(card))
    , m_matches(matches)
    , m_onOpen(std::move(onOpen))
    , m_colour(kanbanColor(m_card.text("color")))
    , m_open(new QToolButton(this))
{
    setObjectName(QStringLiteral("kanban-card-") + m_card.id());
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_open->setObjectName(QStringLiteral("kanbanOpenCard"));
    m_open->setToolTip(QStringLiteral("Abrir cartão"));
    m_open->setAccessibleName(QStringLiteral("Abrir cartão"));
    m_open->setText(QStringLiteral("↗"));
    m_open->setAutoRaise(true);
    m_open->setFixedSize(buttonSize, buttonSize);
    // This path does not look at m_matches, so the button opens a faded card too.
    connect(m_open, &QToolButton::clicked, this, [this] {
        if (m_onOpen) {
            m_onOpen();
        }
    });
    // The width must be set before layoutText, which wraps and places the button by width().
    setFixedWidth(width);
    layoutText();
}

void KanbanCardTile::layoutText()
{
    const int inner = width() - 2 * margin;
    const QFontMetrics plain(font());
    const QFontMetrics strong(tileBold(font()));
    m_description.clear();
    const QString description = m_card.text("description");
    if (!description.isEmpty()) {
        QTextLayout layout(description, font());
        layout.beginLayout();
        for (;;) {
            // createLine gives an invalid line once the text is used up, which ends the loop. The
            // line width has to be set before textLength is read, since it decides where the line
            // breaks.
            QTextLine line = layout.createLine();
            if (!line.isValid()) {
                break;
            }
            line.setLineWidth(inner);
            // With a limit of 5, four lines are stored as wrapped and the fifth takes everything
            // from its own start to the end of the text. A description of 8 lines thus ends in an
            // ellipsis, while one of exactly 5 fits uncut. simplified() turns inner line breaks
            // into spaces so the rest stays on one line.
            if (m_description.size() == maxDescriptionLines - 1) {
                // The last line allowed takes the rest, cut with an ellipsis.
                const QString rest = description.mid(line.textStart()).simplified();
                m_description.append(plain.elidedText(rest, Qt::ElideRight, inner));
                break;
            }
            m_description.append(description.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
    }
    const int textHeight = 2 * strong.height() + plain.height() + gap + strong.height()
                           + int(m_description.size()) * plain.height() + gap + barHeight + gap;
    const int height = headerHeight + margin + textHeight + buttonSize + margin / 2;
    setFixedHeight(height);
    m_open->move(width() - margin / 2 - buttonSize, height - margin / 2 - buttonSize);
}

void KanbanCardTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The opacity holds for everything painted below, but not for the open button, which paints
    // itself.
    if (!m_matches) {
        painter.setOpacity(0.3);
    }
    // Half a pixel inwards puts the 1 pixel outline on whole pixels and keeps it inside the
    // widget.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath card;
    card.addRoundedRect(frame, 10, 10);
    painter.fillPath(card, Qt::white);
    painter.setPen(QPen(KivoStyle::outlineVariant(), 1));
    painter.drawPath(card);

    // The clip gives the square header strip the card's rounded top corners; restore() lifts it
    // again for the parts that follow.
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
    // Draws one line at y and moves y down by its height, so the order of the calls is the order
    // on the card.
    const auto line = [&](const QFont &f, const QFontMetrics &fm, const QString &text) {
        painter.setFont(f);
        painter.drawText(QRect(margin, y, inner, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         fm.elidedText(text, Qt::ElideRight, inner));
        y += fm.height();
    };
    line(boldFont, strong, m_card.text("start_date"));
    line(plainFont, plain, m_card.text("end_date"));
    y += gap;
    line(boldFont, strong, m_card.label());
    painter.setPen(KivoStyle::onSurfaceVariant());
    for (const QString &text : std::as_const(m_description)) {
        line(plainFont, plain, text);
    }
    y += gap;
    const double progress = m_card.progress();
    const QRectF bar(margin, y, inner, barHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(KivoStyle::surfaceVariant());
    painter.drawRoundedRect(bar, 3, 3);
    painter.setBrush(m_colour);
    // On a tile 240 wide the bar is 220, so a progress of 45 fills 99 pixels.
    painter.drawRoundedRect(QRectF(bar.left(), bar.top(), bar.width() * progress / 100.0, barHeight), 3, 3);
    y += barHeight + gap;

    // Leaves out the button's width so the percentage cannot run under it: on a 240 wide tile this
    // area ends at x 201 and the button starts at 207.
    const QRect last(margin, y, inner - buttonSize, buttonSize);
    int x = last.left();
    if (m_card.locked()) {
        const int size = qMin(18, buttonSize);
        KivoIcons::lock(KivoStyle::onSurfaceVariant()).paint(&painter, QRect(x, y + (buttonSize - size) / 2, size, size));
        x += size + 4;
    }
    painter.setPen(KivoStyle::onSurface());
    painter.setFont(plainFont);
    painter.drawText(QRect(x, y, last.right() - x, buttonSize), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::number(qRound(progress)) + QLatin1Char('%'));
}

void KanbanCardTile::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void KanbanCardTile::mouseReleaseEvent(QMouseEvent *event)
{
    // A tap needs the left button pressed and released on this tile. Qt sends the release here
    // even when the pointer has left the tile, hence the test against rect(); dragging off before
    // letting go cancels the tap.
    const bool tapped = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (tapped && m_matches && m_onOpen) {
        m_onOpen();
    }
    event->accept();
}
