#pragma once

#include "platform/data/xml_tree.h"

#include <QString>

#include <optional>

namespace PosNestedPayload {

// The XML text held by an element, to be read as a document of its own: its trimmed
// text when that begins with "<" and contains ">". An element whose text is all that of
// one child is passed over, so a payload held by a leaf is read once, at the leaf, and
// not again for every element that encloses it.
std::optional<QString> heldDocument(const XmlTree::Node &element);

} // namespace PosNestedPayload
