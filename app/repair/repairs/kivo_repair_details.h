#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QList>
#include <QWidget>

class QGridLayout;

// The general data of a repair: one block per visible field, a grey caption over the value
// (selectable, "—" when empty); the blocks flow into as many columns as the width allows.
class APP_EXPORT KivoRepairDetails : public QWidget
{
    Q_OBJECT
public:
    static constexpr int blockWidth = 260;

    explicit KivoRepairDetails(QWidget *parent = nullptr);

    void setRow(const Row &row);
    // Caption and value of every block, in order.
    QList<std::pair<QString, QString>> blocks() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place(bool force = false);

    QGridLayout *m_grid = nullptr;
    QList<QWidget *> m_blocks;
    int m_columns = 0;
};
