#include "pos/protocol/readers/pos_soap_rows.h"

#include "core/errors/keyed_error.h"
#include "platform/data/xml_chunked_reader.h"
#include "platform/data/xml_stream_handler.h"
#include "platform/data/xml_text_share.h"
#include "platform/data/xml_tree.h"
#include "platform/errors/format_error.h"
#include "pos/protocol/readers/pos_reply_names.h"
#include "pos/protocol/readers/pos_reply_text.h"

#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr int kPosSoapRowsMaxDepth = 8;

bool posSoapRowsIsKeyed(const Row &row)
{
    return row.contains(QStringLiteral("Referencia")) || row.contains(QStringLiteral("Talao"))
           || row.contains(QStringLiteral("Tipo_Documento")) || row.contains(QStringLiteral("Numero_Documento"));
}

// One document's rows and nested payloads, in the order of their elements' start tags, taken
// as the text streams by. A record is known only at its end tag, so its place is kept from
// its first child on (only an element with children can hold fields).
class PosSoapRowsLevel final : public XmlStreamHandler
{
public:
    struct Item
    {
        Row row;        // the fields of a record, empty when it is none
        QString nested; // the text of a result leaf that holds a payload, else null
    };

    struct Open
    {
        int name;
        qsizetype slot; // the record's item once a child started, else -1
    };

    std::vector<Item> items;
    std::optional<QString> joinedParts;
    bool fault = false;

    void restart() override
    {
        m_open.clear();
        m_text.clear();
        items.clear();
        joinedParts.reset();
        fault = false;
    }

    void startElement(int name, const XmlAttributes &) override
    {
        if (!m_open.empty() && m_open.back().slot < 0) {
            m_open.back().slot = qsizetype(items.size());
            items.emplace_back();
            // Records of one reply have about the same fields.
            items.back().row.reserve(m_lastFields);
        }
        fault = fault || (m_kinds.kind(names(), name) & PosReplyNames::Fault);
        m_open.push_back({name, -1});
        m_text.clear();
    }

    void characters(QStringView text) override { m_text.append(text); }

    void takeCharacters(QString &&text) override { keepText(m_text, std::move(text)); }

    void endElement() override
    {
        const Open element = m_open.back();
        m_open.pop_back();
        if (element.slot >= 0) {
            Row &row = items[size_t(element.slot)].row;
            m_lastFields = row.size();
            if (!posSoapRowsIsKeyed(row)) {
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
                items[size_t(m_open.back().slot)].row.insert(names().localName(element.name), m_shared.share(text));
            }
            if ((kind & PosReplyNames::Result)
                && (text.startsWith(QLatin1Char('<')) || text.startsWith(QLatin1String("&lt;")))) {
                // A payload is most of the document: taken over rather than copied when it can be.
                items.push_back({Row(), text.size() == m_text.size() ? std::exchange(m_text, QString()) : text.toString()});
            }
        }
        m_text.clear();
    }

private:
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
    if (out.isEmpty()) {
        // Only for the first level: a reserve per nested level would copy the list each time.
        out.reserve(qsizetype(level.items.size()));
    }
    for (PosSoapRowsLevel::Item &item : level.items) {
        if (!item.row.isEmpty()) {
            out.append(std::move(item.row));
        } else if (!item.nested.isNull()) {
            posSoapRowsRead(std::move(item.nested), depth + 1, out);
        }
    }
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
