#pragma once

#include "platform/data/xml_tree.h"

#include <QString>

#include <optional>

// Payload forms shared by the point-of-sale reply readers.
namespace PosReplyText {

// A text that, after leading white space, begins with "&lt;": XML escaped as text.
bool isEscapedDocument(const QString &text);

// The SOAP result leaf that carries a payload: a name ending in "Result", or "string" or
// "return". Its text is meant to be XML; any other leaf's text only may be.
bool isResultLeaf(const QString &localName);

// The escaped text read as the content of a wrapper element, untrimmed.
// Throws XmlParseError when it does not read.
QString unescape(const QString &text);

// The payload cut over leaves named "XML_...": their texts joined in document order,
// untrimmed; absent when the document has no such leaf.
std::optional<QString> joinedXmlParts(const XmlTree &tree);

} // namespace PosReplyText
