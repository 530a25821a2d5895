#include "pos/protocol/readers/classic_pos_rows.h"

#include "platform/data/xml_chunked_reader.h"
#include "platform/data/xml_parse_error.h"
#include "platform/data/xml_stream_handler.h"
#include "platform/data/xml_text_share.h"
#include "platform/errors/state_error.h"
#include "pos/protocol/readers/pos_reply_names.h"
#include "pos/protocol/readers/pos_reply_rows.h"
#include "pos/protocol/readers/pos_reply_text.h"

#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr int kClassicPosRowsIgnoredDepth = 6;

// One document's records and nested payloads, in the order of their elements' start tags,
// taken as the text streams by. A record's fields are the trimmed texts of all its children,
// whatever lies below them; a record is known only at its end tag, so its place is kept from
// its first child on (a record without a child is none): the rows are taken into their list
// in that order and never moved again, and the few nested payloads are kept aside with the
// place they go to.
class ClassicPosRowsLevel final : public XmlStreamHandler
{
public:
    struct Nested
    {
        qsizetype before; // the place in `rows` the payload's rows go to
        QString text;     // a leaf's text that looks like XML
        bool fromResult;
    };

    Rows rows; // records, and the empty rows of elements that turned out to be none
    std::vector<Nested> nested;
    std::optional<QString> joinedParts;
    bool fault = false;

    void restart() override
    {
        m_open.clear();
        m_text.clear();
        m_keeping = 0;
        rows.clear();
        nested.clear();
        joinedParts.reset();
        fault = false;
    }

    void startElement(int name, const XmlAttributes &) override
    {
        const quint8 kind = m_kinds.kind(names(), name);
        fault = fault || (kind & PosReplyNames::Fault);
        bool field = false;
        if (!m_open.empty()) {
            Open &parent = m_open.back();
            parent.leaf = false;
            if (parent.record) {
                if (parent.slot < 0) {
                    parent.slot = rows.size();
                    rows.emplaceBack();
                    // Records of one reply have about the same fields.
                    rows.back().reserve(m_lastFields);
                }
                parent.hasPart = parent.hasPart || (kind & PosReplyNames::Part);
                field = true;
            }
        }
        if (m_keeping == 0) {
            // No open element needs the text read so far.
            m_text.clear();
        }
        m_keeping += field ? 1 : 0;
        m_open.push_back({name, m_text.size(), -1, (kind & PosReplyNames::Record) != 0, field, true, false, false});
    }

    void characters(QStringView text) override { m_text.append(text); }

    void takeCharacters(QString &&text) override { keepText(m_text, std::move(text)); }

    void endElement() override
    {
        const Open element = m_open.back();
        m_open.pop_back();
        const quint8 kind = m_kinds.kind(names(), element.name);
        if (element.field) {
            --m_keeping;
            Open &record = m_open.back();
            record.hasLeaf = record.hasLeaf || element.leaf;
            rows[record.slot].insert(names().localName(element.name), m_shared.share(ownText(element).trimmed()));
        }
        if (element.record && element.slot >= 0) {
            Row &row = rows[element.slot];
            m_lastFields = row.size();
            if (!element.hasLeaf || element.hasPart) {
                row = Row();
            }
        }
        if (element.leaf) {
            const QStringView text = ownText(element);
            if (kind & PosReplyNames::Part) {
                if (!joinedParts) {
                    joinedParts.emplace();
                }
                joinedParts->append(text);
            } else {
                const QStringView trimmed = text.trimmed();
                if (trimmed.startsWith(QLatin1Char('<')) || trimmed.startsWith(QLatin1String("&lt;"))) {
                    // A payload is most of the document: taken over rather than copied when
                    // no open field still needs the text.
                    const bool whole = m_keeping == 0 && trimmed.size() == m_text.size();
                    nested.push_back({rows.size(), whole ? std::exchange(m_text, QString()) : trimmed.toString(),
                                      (kind & PosReplyNames::Result) != 0});
                }
            }
        }
        if (m_keeping == 0) {
            m_text.clear();
        }
    }

private:
    struct Open
    {
        int name;
        qsizetype textBegin; // in m_text; only kept while the element's text may be needed
        qsizetype slot;      // a record's item once a child started, else -1
        bool record;
        bool field; // a child of a record: its whole text is a field
        bool leaf;
        bool hasLeaf; // a record with a leaf child
        bool hasPart; // a record with an "XML_" child
    };

    // The text of a leaf or of a record's field: kept whole until its end tag.
    QStringView ownText(const Open &element) const { return QStringView(m_text).sliced(element.textBegin); }

    std::vector<Open> m_open;
    QString m_text;
    int m_keeping = 0; // open fields of records, whose text must be kept whole
    qsizetype m_lastFields = 0; // of the record that ended last
    XmlTextShare m_shared;      // field values
    PosReplyNames m_kinds;
};

void classicPosRowsRead(QString text, int depth, Rows &out)
{
    if (depth >= kClassicPosRowsIgnoredDepth) {
        return;
    }
    if (PosReplyText::isEscapedDocument(text)) {
        classicPosRowsRead(PosReplyText::unescape(std::move(text)), depth + 1, out);
        return;
    }
    if (QStringView(text).trimmed().isEmpty()) {
        return;
    }
    ClassicPosRowsLevel level;
    XmlChunkedReader::stream(text, level);
    if (level.fault) {
        throw StateError(QStringLiteral("O servidor SOAP devolveu um erro."));
    }
    if (level.joinedParts) {
        classicPosRowsRead(*std::move(level.joinedParts), depth + 1, out);
    }
    PosReplyRows::append(out, std::move(level.rows), level.nested, [depth, &out](ClassicPosRowsLevel::Nested &nested) {
        if (nested.fromResult) {
            classicPosRowsRead(std::move(nested.text), depth + 1, out);
            return;
        }
        // A field such as a description "<1L Agua" may only look like XML: when it does not
        // read, it stays what it is, a text of its row.
        try {
            Rows found;
            classicPosRowsRead(nested.text, depth + 1, found);
            out += found;
        } catch (const XmlParseError &) {
        }
    });
}

} // namespace

Rows classicPosRows(const QString &reply)
{
    Rows out;
    classicPosRowsRead(reply, 0, out);
    return out;
}
