/*
 * Shows one appointment as a coloured bar beside two lines of text and reports a left click with
 * the row it holds. Colour and texts are worked out once, in the constructor, so a changed
 * appointment needs a new tile.
 */
#include "repair/agenda/agenda_event_tile.h"

#include "platform/ui/kivo_style.h"
#include "repair/agenda/agenda_calendar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

AgendaEventTile::AgendaEventTile(Row event, QWidget *parent)
    : QFrame(parent)
    , m_event(std::move(event))
{
    setObjectName(QStringLiteral("agendaEventTile"));
    setProperty("agendaTile", true);
    setCursor(Qt::PointingHandCursor);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, KivoStyle::spaceS, 0);
    layout->setSpacing(KivoStyle::spaceS);
    auto *bar = new QFrame(this);
    bar->setFixedWidth(5);
    bar->setStyleSheet(QStringLiteral("QFrame { background: %1; border-radius: 2px; }")
                           .arg(AgendaCalendar::eventColor(m_event).name()));
    layout->addWidget(bar);
    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, KivoStyle::spaceXs, 0, KivoStyle::spaceXs);
    texts->setSpacing(0);
    auto *title = new QLabel(AgendaCalendar::tileTitle(m_event), this);
    title->setObjectName(QStringLiteral("agendaTileTitle"));
    // Without this the label would guess the format, and a title that looks like markup would be
    // rendered as such.
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; }"));
    auto *subtitle = new QLabel(AgendaCalendar::tileSubtitle(m_event), this);
    subtitle->setObjectName(QStringLiteral("agendaTileSubtitle"));
    KivoStyle::setKind(subtitle, KivoStyle::Kind::help);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    layout->addLayout(texts, 1);
}

void AgendaEventTile::mouseReleaseEvent(QMouseEvent *event)
{
    // Accepting the release, whichever button it was, keeps it from travelling on to the parent
    // widget.
    event->accept();
    // Position and rect() are both in the tile's own coordinates; dragging off the tile before
    // letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT clicked(m_event);
    }
}
