#pragma once

#include "platform/app_export.h"

#include <QLayout>
#include <QList>

// Items side by side that wrap onto a new run when the width runs out. Each run is aligned
// to the left or the right, or its items are spread apart over the whole width.
class APP_EXPORT FlowLayout : public QLayout
{
    Q_OBJECT
public:
    enum class Placement { left, right, spread, centre };

    FlowLayout(int horizontalSpacing, int verticalSpacing, Placement placement, QWidget *parent = nullptr);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;

private:
    int arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    int m_horizontal = 0;
    int m_vertical = 0;
    Placement m_placement = Placement::left;
};
