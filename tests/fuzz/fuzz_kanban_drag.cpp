// What a card dragged onto the board carries: any program may offer data under our type.
#include "fuzz_input.h"

#include "repair/board/kanban_card_drag.h"
#include "repair/records/kanban_card.h"

#include <QMimeData>

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QMimeData mime;
    mime.setData(KanbanCardDrag::mimeType(), QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    const std::optional<KanbanCardDrag::Payload> payload = KanbanCardDrag::read(&mime);
    if (!payload) {
        return 0;
    }
    FuzzInput::require(!payload->cardId.isEmpty(), "a card that reads has an id");
    // What reads is written back the same.
    const std::unique_ptr<QMimeData> again(KanbanCardDrag::mimeData(
        KanbanCard::local(payload->cardId, QString())));
    const std::optional<KanbanCardDrag::Payload> copy = KanbanCardDrag::read(again.get());
    FuzzInput::require(copy && copy->cardId == payload->cardId, "the card id survives a round trip");
    return 0;
}
