#pragma once

#include "platform/app_export.h"

#include <QScrollArea>

class HomeDashboard;
class WorkspaceScreenState;

// The home page in the list's place: the dashboard of the state's rows, made anew when they
// change and laid out for the width it has.
class APP_EXPORT HomeBody : public QScrollArea
{
    Q_OBJECT
public:
    explicit HomeBody(WorkspaceScreenState *state, QWidget *parent = nullptr);

    HomeDashboard *dashboard() const { return m_dashboard; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void sync();

    WorkspaceScreenState *m_state = nullptr;
    HomeDashboard *m_dashboard = nullptr;
    int m_shownRevision = -1;
};
