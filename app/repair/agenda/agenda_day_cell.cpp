/*
 * Builds one cell of the calendar grid and turns mouse releases inside it into two signals. The
 * constructor makes a label for each appointment that cellContent lets through, pairs it with its
 * row in m_events and filters its events. A release on such a label is caught in eventFilter and
 * becomes eventClicked; one on the rest of the cell, date and "+N" included, reaches
 * mouseReleaseEvent and becomes dayClicked.
 */
#include "repair/agenda/agenda_day_cell.h"

#include "platform/ui/field_sentence_line.h"
#include "platform/ui/kivo_style.h"
#include "repair/agenda/agenda_calendar.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <QVBoxLayout>

namespace {
// An appointment in a day of the grid: never a row cut through, at its top or bottom.
class AgendaCellEventLabel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    // Replaces QLabel's own drawing. The style primitive comes first because it paints the
    // stylesheet's tinted background, then the fitted rows go over it, one line spacing apart.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QStyleOption option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
        const QRect room = contentsRect();
        const int spacing = fontMetrics().lineSpacing();
        int y = room.top();
        for (const QString &row : AgendaDayCell::shownRows(this)) {
            style()->drawItemText(&painter, QRect(room.left(), y, room.width(), spacing),
                                  Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), row, foregroundRole());
            y += spacing;
        }
    }
};
} // namespace

AgendaDayCell::AgendaDayCell(const QDate &day, const Rows &dayEvents, int limit, bool today, QWidget *parent)
    : QFrame(parent)
    , m_day(day)
{
    setObjectName(QStringLiteral("agendaDayCell"));
    setProperty("agendaCell", true);
    setCursor(Qt::PointingHandCursor);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(KivoStyle::spaceXs, KivoStyle::spaceXs, KivoStyle::spaceXs, KivoStyle::spaceXs);
    layout->setSpacing(2);

    auto *date = new QLabel(AgendaCalendar::dateLocale().toString(day, QLocale::ShortFormat), this);
    date->setObjectName(QStringLiteral("agendaCellDate"));
    if (today) {
        date->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; color: #08758A; }"));
    }
    layout->addWidget(date);

    // Five appointments with a limit of 2 give two labels and a last line "+3".
    const AgendaCalendar::CellContent content = AgendaCalendar::cellContent(dayEvents, limit);
    for (const Row &event : content.shown) {
        auto *label = new AgendaCellEventLabel(AgendaCalendar::tileTitle(event), this);
        label->setObjectName(QStringLiteral("agendaCellEvent"));
        label->setToolTip(label->text());
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        // Room for two text lines and a small margin: a line spacing of 16 allows 38 pixels.
        label->setMaximumHeight(label->fontMetrics().lineSpacing() * 2 + 6);
        const QColor colour = AgendaCalendar::eventColor(event);
        // The default teal 0xFF08758A becomes rgba(8, 117, 138, 15%).
        label->setStyleSheet(
            QStringLiteral("QLabel { background: rgba(%1, %2, %3, 15%); border-radius: 4px; padding: 1px 3px; }")
                .arg(colour.red())
                .arg(colour.green())
                .arg(colour.blue()));
        label->installEventFilter(this);
        m_events.append({label, event});
        layout->addWidget(label);
    }
    if (content.more > 0) {
        auto *more = new QLabel(content.moreText(), this);
        more->setObjectName(QStringLiteral("agendaCellMore"));
        KivoStyle::setKind(more, KivoStyle::Kind::help);
        layout->addWidget(more);
    }
    layout->addStretch(1);
}

QStringList AgendaDayCell::shownRows(const QLabel *label)
{
    const QRect room = label->contentsRect();
    // A height of 36 at line spacing 16 gives 2 rows. The inner qMax rules out a division by zero;
    // the outer one keeps a row even when the room is lower than a line.
    const int lines = qMax(1, room.height() / qMax(1, label->fontMetrics().lineSpacing()));
    return FieldSentenceLine::rowsOf(label->text(), label->font(), room.width(), lines);
}

void AgendaDayCell::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt sends the release to the widget that was pressed even when the pointer has left it, so
    // dragging out of the cell cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT dayClicked(m_day);
    }
    event->accept();
}

bool AgendaDayCell::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        for (const auto &[label, row] : m_events) {
            if (label == watched) {
                // `row` refers into m_events, which goes with the cell; the copy stays valid if a
                // receiver deletes the cell during the signal.
                const Row tapped = row;
                Q_EMIT eventClicked(tapped);
                return true;
            }
        }
    }
    return QFrame::eventFilter(watched, event);
}
