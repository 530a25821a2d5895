#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QHash>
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
    // The descriptions of coded values, by field and code ("SLA" -> "72H" -> "Normal (3 dias
    // úteis)"): shown in place of the code. Applies to the row shown and the next ones.
    void setDescriptions(QHash<QString, QHash<QString, QString>> descriptions);
    // Caption and value of every block, in order.
    QList<std::pair<QString, QString>> blocks() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place(bool force = false);

    QHash<QString, QHash<QString, QString>> m_descriptions;
    Row m_row;
    QGridLayout *m_grid = nullptr;
    QList<QWidget *> m_blocks;
    int m_columns = 0;
};
