#include "repair/board/kanban_card_drag.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>

namespace KanbanCardDrag {

QString mimeType()
{
    return QStringLiteral("application/x-kivo-kanban-card");
}

QMimeData *mimeData(const KanbanCard &card)
{
    auto *data = new QMimeData;
    const QJsonObject object{{QStringLiteral("card"), card.id()}, {QStringLiteral("board"), card.boardId()}};
    data->setData(mimeType(), QJsonDocument(object).toJson(QJsonDocument::Compact));
    return data;
}

std::optional<Payload> read(const QMimeData *data)
{
    if (!data || !data->hasFormat(mimeType())) {
        return std::nullopt;
    }
    // Another program may offer the same type: anything but our small object is refused.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data->data(mimeType()), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    const QJsonValue card = object.value(QStringLiteral("card"));
    const QJsonValue board = object.value(QStringLiteral("board"));
    // An id that is not whole text (a lone surrogate) names no card of ours.
    if (!card.isString() || !board.isString() || card.toString().isEmpty() || !card.toString().isValidUtf16()
        || !board.toString().isValidUtf16()) {
        return std::nullopt;
    }
    return Payload{card.toString(), board.toString()};
}

} // namespace KanbanCardDrag
