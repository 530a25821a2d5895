#pragma once

#include "platform/data/xml_tree.h"

#include <QString>

#include <optional>

// Payload forms shared by the point-of-sale reply readers.
namespace PosReplyText {

// A text that, after leading white space, begins with "&lt;": XML escaped as text.
bool isEscapedDocument(const QString &text);

// The escaped text read as the content of a wrapper element, untrimmed.
// Throws XmlParseError when it does not read.
QString unescape(const QString &text);

// The payload cut over leaves named "XML_...": their texts joined in document order,
// untrimmed; absent when the document has no such leaf.
std::optional<QString> joinedXmlParts(const XmlTree &tree);

} // namespace PosReplyText
