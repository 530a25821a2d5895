#pragma once

#include "platform/app_export.h"

#include <QList>
#include <QWidget>

class QBoxLayout;

// Filter blocks side by side, tops aligned, when there are at least 760 px; otherwise one
// under the other, each as wide as the row. Blocks added with a stretch share the spare
// width of a wide row.
class APP_EXPORT ResponsiveFilterRow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int wideFrom = 760;

    explicit ResponsiveFilterRow(QWidget *parent = nullptr);

    void addBlock(QWidget *block, int stretch = 0);
    bool isWide() const { return m_wide; }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(bool wide);

    QBoxLayout *m_layout = nullptr;
    QList<QWidget *> m_blocks;
    QList<int> m_stretches;
    bool m_wide = true;
};
