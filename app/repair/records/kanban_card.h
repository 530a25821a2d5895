#pragma once

#include "platform/app_export.h"
#include "platform/data/ordered_json_fwd.h"

#include <QString>

#include <memory>

// One work card: a copy of an object of its board's "item" list, or one made on the board
// for a card just created (then `boardId` is empty). Every getter reads the copy afresh.
class APP_EXPORT KanbanCard
{
public:
    KanbanCard(const OrderedJson &data, QString boardId);
    // A card made on the board: {"id": id, "label": label}, no board.
    static KanbanCard local(const QString &id, const QString &label);

    const OrderedJson &data() const { return *m_data; }
    const QString &boardId() const { return m_boardId; }
    QString id() const;
    // kanbanText of `key`; empty when absent.
    QString text(const char *key) const;
    // "label", else "title".
    QString label() const;
    // "progress" as a number within 0-100; 0 when it does not read as one.
    double progress() const;
    // On hold ("Wait") or cancelled.
    bool locked() const;
    bool canceled() const;

private:
    std::shared_ptr<const OrderedJson> m_data;
    QString m_boardId;
};
