#include "core/client/quenzor_reply_reader.h"

#include "platform/data/xml_chunked_reader.h"
#include "platform/data/xml_limits.h"
#include "platform/data/xml_parse_error.h"
#include "platform/data/xml_stream_handler.h"
#include "platform/data/xml_text_share.h"

#include <QStringDecoder>

#include <algorithm>
#include <vector>

namespace {

// Rows as QuenzorService::rows reads them from a whole document: a record is an element of a
// wanted name with at least one child element; each child gives a field named by its local
// name, whose value is all the text below it. Records may nest inside fields, and come out in
// the order their start tags came.
class QuenzorReplyHandler : public XmlStreamHandler
{
public:
    // `documentChars`: the length of the reply, which bounds the text its fields may keep.
    QuenzorReplyHandler(const std::function<bool(QStringView)> &wanted, qsizetype documentChars)
        : m_wanted(wanted)
        , m_keptLimit(keptLimit(documentChars))
    {
    }

    // A record inside a field or two keeps its text two or three times; anything deeper is no
    // reply this client reads.
    static qsizetype keptLimit(qsizetype documentChars)
    {
        return std::min<qsizetype>(4 * documentChars + 4 * 1024 * 1024, XmlLimits::maxChars);
    }

    void restart() override
    {
        m_wantedById.clear();
        m_slots.clear();
        m_open.clear();
        m_fields.clear();
        m_names.clear();
        m_depth = 0;
        m_fault.reset();
        m_faultDepth = -1;
        m_faultStringDepth = -1;
        m_sawFaultString = false;
        m_keptChars = 0;
    }

    void startElement(int name, const XmlAttributes &) override
    {
        ++m_depth;
        const QString &local = names().localName(name);
        if (!m_open.empty() && m_open.back().depth == m_depth - 1) {
            m_slots[m_open.back().slot].kept = true;
            m_fields.push_back(Field{m_open.back().slot, m_depth, local, QString()});
        }
        if (wanted(name)) {
            if (!m_names.contains(local)) {
                m_names.append(local);
            }
            m_open.push_back(Open{int(m_slots.size()), m_depth});
            m_slots.push_back(Slot{local, Row(), false});
        }
        if (!m_fault && local == QLatin1String("Fault")) {
            m_fault = QString();
            m_faultDepth = m_depth;
        } else if (m_faultDepth > 0 && !m_sawFaultString && local == QLatin1String("faultstring")) {
            m_sawFaultString = true;
            m_faultStringDepth = m_depth;
        }
    }

    void characters(QStringView text) override
    {
        // Every open field keeps its own copy of the text below it, so records nested inside
        // fields multiply what a reply costs; past the bound the reply is refused as unreadable.
        m_keptChars += text.size() * qsizetype(m_fields.size());
        if (m_keptChars > m_keptLimit) {
            throw XmlParseError(QStringLiteral("Reply fields keep more text than the reply holds"));
        }
        for (Field &field : m_fields) {
            field.text.append(text);
        }
        if (m_faultStringDepth > 0) {
            m_fault->append(text);
        }
    }

    void endElement() override
    {
        if (m_depth == m_faultStringDepth) {
            m_faultStringDepth = -1;
        }
        if (m_depth == m_faultDepth) {
            m_faultDepth = -1;
        }
        if (!m_open.empty() && m_open.back().depth == m_depth) {
            m_open.pop_back();
        }
        if (!m_fields.empty() && m_fields.back().depth == m_depth) {
            Field field = std::move(m_fields.back());
            m_fields.pop_back();
            m_slots[field.slot].row.insert(field.key, m_shared.share(field.text));
        }
        --m_depth;
    }

    QuenzorReply take()
    {
        QuenzorReply reply;
        reply.fault = std::move(m_fault);
        reply.names = m_names;
        for (Slot &slot : m_slots) {
            if (slot.kept) {
                reply.records[slot.name].append(std::move(slot.row));
            }
        }
        return reply;
    }

private:
    struct Slot
    {
        QString name;
        Row row;
        bool kept; // has a child element
    };
    struct Open
    {
        int slot;
        int depth;
    };
    struct Field
    {
        int slot;
        int depth;
        QString key;
        QString text;
    };

    bool wanted(int name)
    {
        if (size_t(name) >= m_wantedById.size()) {
            m_wantedById.resize(size_t(name) + 1, -1);
        }
        signed char &known = m_wantedById[size_t(name)];
        if (known < 0) {
            known = m_wanted(names().localName(name)) ? 1 : 0;
        }
        return known == 1;
    }

    const std::function<bool(QStringView)> &m_wanted;
    std::vector<signed char> m_wantedById;
    XmlTextShare m_shared; // field values
    std::vector<Slot> m_slots;
    std::vector<Open> m_open;
    std::vector<Field> m_fields;
    QStringList m_names;
    int m_depth = 0;
    std::optional<QString> m_fault;
    int m_faultDepth = -1;
    int m_faultStringDepth = -1;
    bool m_sawFaultString = false;
    qsizetype m_keptChars = 0;
    qsizetype m_keptLimit = 0;
};

} // namespace

std::optional<QuenzorReply> QuenzorReply::read(const QByteArray &bytes, const std::function<bool(QStringView)> &wanted)
{
    // The checks of XmlDocument::parseUtf8, so that both read the same replies.
    if (bytes.size() > 4 * XmlLimits::maxChars) {
        return std::nullopt;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    QuenzorReplyHandler handler(wanted, text.size());
    try {
        XmlChunkedReader::stream(text, handler, XmlChunkedReader::Strictness{true, false});
    } catch (const XmlParseError &) {
        return std::nullopt;
    }
    return handler.take();
}
