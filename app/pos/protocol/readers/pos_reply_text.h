#pragma once

#include "platform/data/xml_tree.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// Payload forms shared by the point-of-sale reply readers.
namespace PosReplyText {

// A text that, after leading white space, begins with "&lt;": XML escaped as text.
bool isEscapedDocument(const QString &text);

// The SOAP result leaf that carries a payload: a name ending in "Result", or "string" or
// "return". Its text is meant to be XML; any other leaf's text only may be.
bool isResultLeaf(const QString &localName);

// The document `text` reads as; nothing for a blank text, nor for XML escaped as text, which
// goes unescaped to `readDeeper` instead. Throws XmlParseError when it does not read.
std::optional<XmlTree> document(const QString &text, const std::function<void(const QString &)> &readDeeper);

// Whether any of a document's `elements` is a SOAP "Fault".
bool hasFault(const QList<XmlTree::Node> &elements);

// The escaped text read as the content of a wrapper element, untrimmed.
// Throws XmlParseError when it does not read.
QString unescape(QString text);

// The payload cut over leaves named "XML_...": their texts joined in document order,
// untrimmed; absent when the document has no such leaf.
std::optional<QString> joinedXmlParts(const XmlTree &tree);

// The documents of a reply in every payload form, in reading order: the reply itself (unescaped
// first when it is XML escaped as text), the payload joined from its "XML_" leaves before it, and
// the payload of each result leaf (plain, or escaped once or twice) after it, each read the same
// way in turn. Throws FormatError past eight re-readings, XmlParseError for malformed text.
QList<XmlTree> documents(const QString &reply);

} // namespace PosReplyText
