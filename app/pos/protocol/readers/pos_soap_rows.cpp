#include "pos/protocol/readers/pos_soap_rows.h"

#include "core/errors/keyed_error.h"
#include "platform/data/xml_chunked_reader.h"
#include "platform/data/xml_stream_handler.h"
#include "platform/data/xml_text_share.h"
#include "platform/data/xml_tree.h"
#include "platform/errors/format_error.h"
#include "pos/protocol/readers/pos_reply_names.h"
#include "pos/protocol/readers/pos_reply_rows.h"
#include "pos/protocol/readers/pos_reply_text.h"

#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr int kPosSoapRowsMaxDepth = 8;

// One document's rows and nested payloads, in the order of their elements' start tags, taken
// as the text streams by. A record is known only at its end tag, so its place is kept from
// its first child on (only an element with children can hold fields): the rows are taken into
// their list in that order and never moved again, and the few nested payloads are kept aside
// with the place they go to.
class PosSoapRowsLevel final : public XmlStreamHandler
{
public:
    struct Nested
    {
        qsizetype before; // the place in `rows` the payload's rows go to
        QString text;
    };

    Rows rows; // records, and the empty rows of elements that turned out to be none
    std::vector<Nested> nested;
    std::optional<QString> joinedParts;
    bool fault = false;

    void restart() override
    {
        m_open.clear();
        m_text.clear();
        rows.clear();
        nested.clear();
        joinedParts.reset();
        fault = false;
    }

    void startElement(int name, const XmlAttributes &) override
    {
        if (!m_open.empty() && m_open.back().slot < 0) {
            m_open.back().slot = rows.size();
            rows.emplaceBack();
            // Records of one reply have about the same fields.
            rows.back().reserve(m_lastFields);
        }
        fault = fault || (m_kinds.kind(names(), name) & PosReplyNames::Fault);
        m_open.push_back({name, -1, false});
        m_text.clear();
    }

    void characters(QStringView text) override { m_text.append(text); }

    void takeCharacters(QString &&text) override { keepText(m_text, std::move(text)); }

    void endElement() override
    {
        const Open element = m_open.back();
        m_open.pop_back();
        if (element.slot >= 0) {
            Row &row = rows[element.slot];
            m_lastFields = row.size();
            if (!element.keyed) {
                row = Row();
            }
        } else {
            const quint8 kind = m_kinds.kind(names(), element.name);
            const QStringView text = QStringView(m_text).trimmed();
            if (kind & PosReplyNames::Part) {
                if (!joinedParts) {
                    joinedParts.emplace();
                }
                joinedParts->append(m_text);
            } else if (!m_open.empty()) {
                Open &record = m_open.back();
                record.keyed = record.keyed || (kind & PosReplyNames::Key);
                rows[record.slot].insert(names().localName(element.name), m_shared.share(text));
            }
            if ((kind & PosReplyNames::Result)
                && (text.startsWith(QLatin1Char('<')) || text.startsWith(QLatin1String("&lt;")))) {
                // A payload is most of the document: taken over rather than copied when it can be.
                nested.push_back(
                    {rows.size(), text.size() == m_text.size() ? std::exchange(m_text, QString()) : text.toString()});
            }
        }
        m_text.clear();
    }

private:
    struct Open
    {
        int name;
        qsizetype slot; // the record's row once a child started, else -1
        bool keyed;     // a field names the record (see PosReplyNames::Key)
    };

    std::vector<Open> m_open;
    QString m_text; // of the innermost element since its start tag or its last child
    qsizetype m_lastFields = 0; // of the record that ended last
    XmlTextShare m_shared;      // field values
    PosReplyNames m_kinds;
};

void posSoapRowsRead(QString text, int depth, Rows &out)
{
    if (depth > kPosSoapRowsMaxDepth) {
        throw FormatError(QStringLiteral("Resposta SOAP demasiado aninhada."));
    }
    if (PosReplyText::isEscapedDocument(text)) {
        posSoapRowsRead(PosReplyText::unescape(std::move(text)), depth + 1, out);
        return;
    }
    if (QStringView(text).trimmed().isEmpty()) {
        return;
    }
    PosSoapRowsLevel level;
    XmlChunkedReader::stream(text, level);
    if (level.fault) {
        // Rare and short: the whole text is only needed here.
        if (XmlTree::parse(text).text().contains(QLatin1String("POS_SESSION_EXPIRED"))) {
            throw KeyedError<FormatError>(QStringLiteral("posSessionEnded"));
        }
        throw FormatError(QStringLiteral("O servidor devolveu um erro SOAP."));
    }
    if (level.joinedParts) {
        posSoapRowsRead(*std::move(level.joinedParts), depth + 1, out);
    }
    PosReplyRows::append(out, std::move(level.rows), level.nested,
                         [depth, &out](PosSoapRowsLevel::Nested &nested) {
                             posSoapRowsRead(std::move(nested.text), depth + 1, out);
                         });
}

QString posSoapRowsProductText(const Row &row, const QString &field)
{
    return row.value(field).replace(QLatin1Char('_'), QLatin1Char(' ')).trimmed();
}

} // namespace

Rows readPosSoapRows(const QString &reply)
{
    Rows out;
    posSoapRowsRead(reply, 0, out);
    return out;
}

QList<ProdutoPos> parseProdutosFromXml(const QString &reply)
{
    QList<ProdutoPos> out;
    for (const Row &row : readPosSoapRows(reply)) {
        const QString referencia = posSoapRowsProductText(row, QStringLiteral("Referencia"));
        const QString descricao = posSoapRowsProductText(row, QStringLiteral("Descricao"));
        if (referencia.isEmpty() && descricao.isEmpty()) {
            continue;
        }
        out.append(ProdutoPos{referencia, descricao, row.value(QStringLiteral("Preco_Venda")).trimmed()});
    }
    return out;
}
