#include "pos/protocol/readers/pos_nested_payload.h"

namespace PosNestedPayload {

std::optional<QString> heldDocument(const XmlTree::Node &element)
{
    const QString text = element.trimmedText();
    if (!text.startsWith(QLatin1Char('<')) || !text.contains(QLatin1Char('>'))) {
        return std::nullopt;
    }
    for (const XmlTree::Node &child : element.children()) {
        if (child.trimmedText() == text) {
            return std::nullopt;
        }
    }
    return text;
}

} // namespace PosNestedPayload
