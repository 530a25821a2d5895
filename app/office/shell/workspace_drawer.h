#pragma once

#include "platform/app_export.h"

#include <QHash>
#include <QWidget>

#include <functional>

class QPushButton;

// The navigation drawer: a panel of module sections on the left over a dimmed cover of the
// workspace. A tap on the cover closes it. A module that leads nowhere in this build is
// marked "Em breve".
class APP_EXPORT WorkspaceDrawer : public QWidget
{
    Q_OBJECT
public:
    // `available` tells whether a module leads somewhere in this build.
    WorkspaceDrawer(std::function<bool(int module)> available, QWidget *parent);

    void open();
    void close();
    bool isOpen() const { return isVisible(); }
    // Marks the tile of `module` as the selected one.
    void setSelected(int module);
    // Labels of the sections and tiles in the order shown.
    QStringList entries() const;

Q_SIGNALS:
    void moduleChosen(int module);
    void logoutChosen();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_panel = nullptr;
    QHash<int, QPushButton *> m_tiles;
    QStringList m_entries;
};
