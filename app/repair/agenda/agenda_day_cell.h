#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QDate>
#include <QFrame>
#include <QList>
#include <QStringList>

class QLabel;

// One day of the month or week grid: its date, the first appointments of the day and "+N"
// for the others. A tap on an appointment opens it; a tap elsewhere opens the day.
class APP_EXPORT AgendaDayCell : public QFrame
{
    Q_OBJECT
public:
    AgendaDayCell(const QDate &day, const Rows &dayEvents, int limit, bool today, QWidget *parent = nullptr);

    QDate day() const { return m_day; }
    // The rows an appointment's label draws in the room it has: whole rows only, the last one
    // ending in "…" when the title is longer (the whole title is its tooltip).
    static QStringList shownRows(const QLabel *label);

Q_SIGNALS:
    void eventClicked(const Row &event);
    void dayClicked(const QDate &day);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QDate m_day;
    QList<std::pair<QLabel *, Row>> m_events;
};
