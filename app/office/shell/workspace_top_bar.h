#pragma once

#include "platform/app_export.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;
struct TopShortcut;

// The workspace's top bar: module title, point of sale and assistant, shortcuts, the
// company box, refresh and (outside home) logout. Narrow windows get icon-only buttons.
class APP_EXPORT WorkspaceTopBar : public QWidget
{
    Q_OBJECT
public:
    // `companyHeader` is shown in the company box and owned from then on.
    WorkspaceTopBar(QWidget *companyHeader, const QString &userName, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setRefreshEnabled(bool enabled);
    void setLogoutVisible(bool visible);

Q_SIGNALS:
    void posRequested();
    void aiRequested();
    void shortcutRequested(int shortcut);
    void refreshRequested();
    void logoutRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyWidth();
    // The widest title any module (or the current one) would show at `points`, bold.
    int widestTitle(int points) const;

    QLabel *m_title = nullptr;
    QToolButton *m_pos = nullptr;
    QToolButton *m_ai = nullptr;
    QWidget *m_companyBox = nullptr;
    QToolButton *m_refresh = nullptr;
    QToolButton *m_logout = nullptr;
    QString m_titleText;
    bool m_logoutVisible = false;
    int m_titlePoints = 0;
};
