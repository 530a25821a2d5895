#pragma once

#include "platform/app_export.h"
#include "repair/records/kanban_card.h"

#include <QString>

#include <optional>

class QMimeData;

// What a dragged card carries: its id and its board's id, under a MIME type of our own.
namespace KanbanCardDrag {

struct Payload
{
    QString cardId;
    QString boardId;
};

APP_EXPORT QString mimeType();
// New data for a drag of `card`; the caller owns it.
APP_EXPORT QMimeData *mimeData(const KanbanCard &card);
// The card a drag carries; none when it carries no card of ours or the data does not read.
APP_EXPORT std::optional<Payload> read(const QMimeData *data);

} // namespace KanbanCardDrag
