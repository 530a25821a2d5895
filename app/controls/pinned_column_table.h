#pragma once

#include "platform/app_export.h"

#include <QTableView>

// A table whose last columns stay pinned on the right while the others scroll sideways: a
// second view over the same model shows them, sharing the selection and the vertical scroll.
class APP_EXPORT PinnedColumnTable : public QTableView
{
    Q_OBJECT
public:
    explicit PinnedColumnTable(int pinnedColumns, QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    // The view of the pinned columns (clicks on them arrive there).
    QTableView *pinnedView() const { return m_pinned; }
    // Row height and header height of both views.
    void setBandHeights(int header, int row);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void updateGeometries() override;

private:
    void syncColumns();
    void placePinned();
    int pinnedWidth() const;

    QTableView *m_pinned = nullptr;
    int m_pinnedColumns = 0;
};
