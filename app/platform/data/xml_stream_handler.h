#pragma once

#include "platform/data/xml_attributes.h"
#include "platform/data/xml_name_table.h"

#include <QString>
#include <QStringView>

#include <utility>

class XmlChunkedReader;
class XmlPlainScan;

// What a reader takes from a document as it streams by (XmlChunkedReader::stream), instead
// of a tree built first and walked afterwards. It sees what XmlTree would hold: the elements
// in document order and the text inside them, entities resolved.
class XmlStreamHandler
{
public:
    virtual ~XmlStreamHandler() = default;

    // Everything seen so far is to be forgotten: the text is read again from its start.
    virtual void restart() = 0;
    // `name` is an id of names().
    virtual void startElement(int name, const XmlAttributes &attributes) = 0;
    // Text or CDATA inside the current element; one text may come in several pieces.
    virtual void characters(QStringView text) = 0;
    // A long text decoded apart, given away: a handler that keeps it whole can take it over
    // instead of copying megabytes.
    virtual void takeCharacters(QString &&text) { characters(text); }
    virtual void endElement() = 0;

    const XmlNameTable &names() const { return m_names; }

protected:
    // For a handler that gathers text in `kept`: `text` taken over when nothing is kept yet.
    static void keepText(QString &kept, QString &&text)
    {
        if (kept.isEmpty()) {
            kept = std::move(text);
        } else {
            kept.append(text);
        }
    }

private:
    friend class XmlChunkedReader;
    friend class XmlPlainScan;
    XmlNameTable m_names;
};
