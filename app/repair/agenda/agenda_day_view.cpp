/*
 * Shows the appointments of one day in a scrolling column of 24 rows that is built once and
 * refilled by show(). Position in m_rows and m_tileLayouts is the hour itself, and both filling
 * and tapping rely on that. show() replaces the tiles and passes their clicks on as eventClicked,
 * while eventFilter turns a release on a row into slotClicked with the day last shown.
 */
#include "repair/agenda/agenda_day_view.h"

#include "platform/ui/kivo_style.h"
#include "repair/agenda/agenda_calendar.h"
#include "repair/agenda/agenda_event_tile.h"

#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

AgendaDayView::AgendaDayView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("agendaDayView"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(KivoStyle::spaceS);
    m_header = new QLabel(this);
    m_header->setObjectName(QStringLiteral("agendaDayHeader"));
    KivoStyle::setKind(m_header, KivoStyle::Kind::heading);
    outer->addWidget(m_header);

    auto *scroll = new QScrollArea(this);
    m_scroll = scroll;
    scroll->setObjectName(QStringLiteral("agendaDayScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *hours = new QWidget(scroll);
    auto *hoursLayout = new QVBoxLayout(hours);
    hoursLayout->setContentsMargins(0, 0, 0, 0);
    hoursLayout->setSpacing(1);
    // Rows must be appended from 0 to 23 without gaps, since their index is later read as the
    // hour.
    for (int hour = 0; hour < 24; ++hour) {
        auto *row = new QFrame(hours);
        row->setObjectName(QStringLiteral("agendaHour%1").arg(hour, 2, 10, QLatin1Char('0')));
        row->setProperty("agendaHour", true);
        row->setCursor(Qt::PointingHandCursor);
        row->installEventFilter(this);
        auto *rowLayout = new QHBoxLayout(row);
        // At least 44 high, and as high as its appointments need: several at one hour stack
        // readably instead of being squeezed (a fixed minimum height would win over the tiles).
        rowLayout->addStrut(44);
        rowLayout->setContentsMargins(KivoStyle::spaceS, KivoStyle::spaceXs, KivoStyle::spaceS, KivoStyle::spaceXs);
        auto *label = new QLabel(QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0')), row);
        label->setObjectName(QStringLiteral("agendaHourLabel"));
        label->setFixedWidth(56);
        // At the top, so that the hour stays beside the first tile when several make the row
        // higher.
        label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        KivoStyle::setKind(label, KivoStyle::Kind::help);
        rowLayout->addWidget(label);
        auto *tiles = new QVBoxLayout;
        tiles->setSpacing(KivoStyle::spaceXs);
        rowLayout->addLayout(tiles, 1);
        m_rows.append(row);
        m_tileLayouts.append(tiles);
        hoursLayout->addWidget(row);
    }
    scroll->setWidget(hours);
    outer->addWidget(scroll, 1);
}

// Fills the view but does not make it visible; this overload hides QWidget::show() for callers of
// this class. Showing the same day again keeps the scroll position.
void AgendaDayView::show(const QDate &day, const Rows &events)
{
    if (day != m_day) {
        // A new day opens on the working hours rather than at midnight.
        QTimer::singleShot(0, this, [this] {
            // Runs from the event loop, after the tiles below are in place. The layout is
            // activated first so that the y of the 08:00 row counts the heights of the rows above
            // it.
            m_scroll->widget()->layout()->activate();
            m_scroll->verticalScrollBar()->setValue(m_rows.at(8)->y());
        });
    }
    m_day = day;
    m_header->setText(AgendaCalendar::dateLocale().toString(day, QLocale::ShortFormat));
    // Later: the tap that led here may still be running in one of them.
    for (AgendaEventTile *old : std::as_const(m_tiles)) {
        // Hidden at once, the old tile takes no more room in the layout while it waits to be
        // deleted.
        old->hide();
        old->deleteLater();
    }
    m_tiles.clear();
    for (int hour = 0; hour < 24; ++hour) {
        // Only the starting hour counts: an appointment from 09:50 to 11:00 stands in row 9 alone.
        // Those of other days in `events` are left out.
        for (const Row &event : AgendaCalendar::eventsAt(events, day, hour)) {
            auto *tile = new AgendaEventTile(event, m_rows.at(hour));
            connect(tile, &AgendaEventTile::clicked, this, &AgendaDayView::eventClicked);
            m_tileLayouts.at(hour)->addWidget(tile);
            // A child made after its parent became visible stays hidden until it is shown.
            tile->show();
            m_tiles.append(tile);
        }
    }
}

bool AgendaDayView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        // The pointer is only compared, so an object that is not a row gives -1 and falls through.
        // Index 14 asks for 14:00 of m_day.
        const int hour = int(m_rows.indexOf(static_cast<QWidget *>(watched)));
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (hour >= 0 && mouse->button() == Qt::LeftButton) {
            Q_EMIT slotClicked(QDateTime(m_day, QTime(hour, 0)));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
