#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QDate>
#include <QList>
#include <QWidget>

class AgendaEventTile;
class QLabel;
class QScrollArea;
class QVBoxLayout;

// One day as 24 hour rows, each with the appointments that start in it. A tap on a row
// outside its tiles asks for a new appointment at that hour.
class APP_EXPORT AgendaDayView : public QWidget
{
    Q_OBJECT
public:
    explicit AgendaDayView(QWidget *parent = nullptr);

    void show(const QDate &day, const Rows &events);
    // The row of `hour` (0-23).
    QWidget *hourRow(int hour) const { return m_rows.value(hour); }

Q_SIGNALS:
    void eventClicked(const Row &event);
    void slotClicked(const QDateTime &slot);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QDate m_day;
    QLabel *m_header;
    QScrollArea *m_scroll = nullptr;
    QList<QWidget *> m_rows;
    QList<QVBoxLayout *> m_tileLayouts;
    QList<AgendaEventTile *> m_tiles;
};
