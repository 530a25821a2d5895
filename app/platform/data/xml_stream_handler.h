#pragma once

#include "platform/data/xml_name_table.h"

#include <QStringView>
#include <QXmlStreamReader>

class XmlChunkedReader;

// What a reader takes from a document as it streams by (XmlChunkedReader::stream), instead
// of a tree built first and walked afterwards. It sees what XmlTree would hold: the elements
// in document order and the text inside them, entities resolved.
class XmlStreamHandler
{
public:
    virtual ~XmlStreamHandler() = default;

    // Everything seen so far is to be forgotten: the text is read again from its start.
    virtual void restart() = 0;
    // `name` is an id of names(); the element's attributes are those of `reader`.
    virtual void startElement(int name, const QXmlStreamReader &reader) = 0;
    // Text or CDATA inside the current element; one text may come in several pieces.
    virtual void characters(QStringView text) = 0;
    virtual void endElement() = 0;

    const XmlNameTable &names() const { return m_names; }

private:
    friend class XmlChunkedReader;
    XmlNameTable m_names;
};
