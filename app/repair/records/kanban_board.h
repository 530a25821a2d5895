#pragma once

#include "platform/app_export.h"
#include "platform/data/ordered_json_fwd.h"
#include "repair/records/kanban_card.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// One column of the card board, over a copy of one object of the board reply. Every getter
// reads the copy afresh.
class APP_EXPORT KanbanBoard
{
public:
    explicit KanbanBoard(const OrderedJson &data);

    const OrderedJson &data() const { return *m_data; }
    QString id() const;
    QString title() const;
    // "Navy" when the board names none.
    QString color() const;
    // The capacity as the back end wrote it; empty when absent.
    QString capacity() const;
    // The objects of "item", each with this board's id; other entries (or an "item" that is
    // not a list) give nothing.
    QList<KanbanCard> cards() const;
    // The ids of the boards its cards may move to; empty unless "dragTo" is a list.
    QStringList destinations() const;

private:
    std::shared_ptr<const OrderedJson> m_data;
};
