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
        m_recordsById.clear();
        m_records.clear();
        m_open.clear();
        m_fields.clear();
        m_text.clear();
        m_names.clear();
        m_depth = 0;
        m_fault.reset();
        m_faultDepth = -1;
        m_faultStringDepth = -1;
        m_sawFaultString = false;
        m_keptChars = 0;
        m_envelope = false;
    }

    void startElement(int name, const XmlAttributes &) override
    {
        ++m_depth;
        const QString &local = names().localName(name);
        if (m_depth == 1) {
            m_envelope = local == QLatin1String("Envelope");
        }
        if (!m_open.empty() && m_open.back().depth == m_depth - 1) {
            if (m_fields.empty()) {
                // No open field needs the text read so far.
                m_text.clear();
            }
            m_fields.push_back(Field{m_open.back().records, m_open.back().row, m_depth, local, m_text.size()});
        }
        if (const int records = recordsOf(name); records >= 0) {
            Rows &rows = m_records[size_t(records)].rows;
            m_open.push_back(Open{records, rows.size(), m_depth});
            rows.emplaceBack();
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
        // Every open field counts its own copy of the text below it, so records nested inside
        // fields multiply what a reply costs; past the bound the reply is refused as unreadable.
        // The text itself is kept once: each field's is the end of it from the field's start.
        m_keptChars += text.size() * qsizetype(m_fields.size());
        if (m_keptChars > m_keptLimit) {
            throw XmlParseError(QStringLiteral("Reply fields keep more text than the reply holds"));
        }
        if (!m_fields.empty()) {
            m_text.append(text);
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
            const Field &field = m_fields.back();
            const QStringView text = QStringView(m_text).sliced(field.textBegin);
            // An empty field reads as a null text, as one that was never written to.
            m_records[size_t(field.records)].rows[field.row].insert(field.key,
                                                                    text.isEmpty() ? QString() : m_shared.share(text));
            m_fields.pop_back();
        }
        --m_depth;
    }

    QuenzorReply take()
    {
        QuenzorReply reply;
        reply.fault = std::move(m_fault);
        reply.names = m_names;
        reply.envelope = m_envelope;
        for (Records &records : m_records) {
            // A record without a child element is none; every child gave its row a field.
            records.rows.removeIf([](const Row &row) { return row.isEmpty(); });
            if (!records.rows.isEmpty()) {
                reply.records.insert(records.name, std::move(records.rows));
            }
        }
        return reply;
    }

private:
    // The records of one wanted local name, in the order their start tags came.
    struct Records
    {
        QString name;
        Rows rows;
    };
    struct Open
    {
        int records;
        qsizetype row;
        int depth;
    };
    struct Field
    {
        int records;
        qsizetype row;
        int depth;
        QString key;
        qsizetype textBegin; // in m_text
    };

    // The index in m_records of the records named as `name` is, -1 when they are not wanted;
    // worked out once per name of the document.
    int recordsOf(int name)
    {
        if (size_t(name) >= m_recordsById.size()) {
            m_recordsById.resize(size_t(name) + 1, unknown);
        }
        int &known = m_recordsById[size_t(name)];
        if (known == unknown) {
            const QString &local = names().localName(name);
            known = -1;
            if (m_wanted(local)) {
                // Two names of one local name (two prefixes) share their records.
                known = int(m_names.indexOf(local));
                if (known < 0) {
                    known = int(m_records.size());
                    m_names.append(local);
                    m_records.push_back(Records{local, Rows()});
                }
            }
        }
        return known;
    }

    static constexpr int unknown = -2;

    const std::function<bool(QStringView)> &m_wanted;
    std::vector<int> m_recordsById;
    XmlTextShare m_shared; // field values
    std::vector<Records> m_records;
    std::vector<Open> m_open;
    std::vector<Field> m_fields;
    QString m_text; // below the outermost open field, from its start tag on
    QStringList m_names;
    int m_depth = 0;
    std::optional<QString> m_fault;
    int m_faultDepth = -1;
    int m_faultStringDepth = -1;
    bool m_sawFaultString = false;
    bool m_envelope = false;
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
