#pragma once

#include "core/client/quenzor_session.h"
#include "platform/app_export.h"
#include "platform/data/row.h"
#include "repair/agenda/agenda_calendar.h"

#include <QDate>
#include <QWidget>

class AgendaDayView;
class AgendaGridView;
class AgendaListView;
class AgendaScreenFilters;
class AgendaScreenNavigation;
class AgendaScreenState;
class PageBar;
class QLabel;
class QStackedWidget;
class QuenzorService;

// The company's appointment calendar: filters and navigation on top, then the month, week,
// day or list of the loaded period. Reads the look-ups and today's appointments when first
// shown; closing it drops every read still on its way.
class APP_EXPORT AgendaScreen : public QWidget
{
    Q_OBJECT
public:
    // `service` is the workspace's, lent for the page's lifetime.
    AgendaScreen(QuenzorService *service, QuenzorSession session, QWidget *parent = nullptr);
    ~AgendaScreen() override;

    AgendaScreenState *state() const { return m_state; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void sync();

    AgendaScreenState *m_state;
    PageBar *m_bar = nullptr;
    AgendaScreenFilters *m_filters = nullptr;
    AgendaScreenNavigation *m_navigation = nullptr;
    QLabel *m_error = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_progress = nullptr;
    QWidget *m_gridPage = nullptr;
    AgendaGridView *m_grid = nullptr;
    AgendaDayView *m_day = nullptr;
    AgendaListView *m_list = nullptr;
    bool m_prepared = false;

    // What the current view shows, so a change elsewhere does not rebuild it.
    struct Shown
    {
        AgendaView view = AgendaView::day;
        QDate reference;
        QDate today;
        Rows events;
        bool operator==(const Shown &other) const = default;
    };
    std::optional<Shown> m_shown;
};
