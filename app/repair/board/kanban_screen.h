#pragma once

#include "core/client/quenzor_session.h"
#include "platform/app_export.h"

#include <QWidget>

class KanbanBoardView;
class KanbanScreenBanner;
class KanbanScreenFilters;
class KanbanScreenState;
class KanbanScreenToolbar;
class PageBar;
class QLabel;
class QProgressBar;
class QuenzorService;

// The card board page: templates, period and filters on top, the boards below. Reads its
// data when first shown; closing it drops every read and stops the periodic re-read.
class APP_EXPORT KanbanScreen : public QWidget
{
    Q_OBJECT
public:
    // `service` is the workspace's, lent for the page's lifetime.
    KanbanScreen(QuenzorService *service, QuenzorSession session, QWidget *parent = nullptr);
    ~KanbanScreen() override;

    KanbanScreenState *state() const { return m_state; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void sync();

    KanbanScreenState *m_state;
    PageBar *m_bar = nullptr;
    KanbanScreenToolbar *m_toolbar = nullptr;
    KanbanScreenFilters *m_filters = nullptr;
    QProgressBar *m_busy = nullptr;
    KanbanScreenBanner *m_banner = nullptr;
    QLabel *m_noTemplate = nullptr;
    KanbanBoardView *m_board = nullptr;
    bool m_prepared = false;
};
