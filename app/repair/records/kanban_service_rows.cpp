// The pure parts of the card-board client: readers of board and field replies, card ids and
// the field-change document, apart from the requests so that the fuzz target needs no network.
#include "repair/records/kanban_service.h"

#include "platform/data/ordered_json.h"
#include "platform/errors/format_error.h"
#include "repair/records/kanban_literal.h"

#include <QRandomGenerator>

namespace {
QString kanbanEscaped(QString text)
{
    // The ampersand goes first: done later, it would escape the entities just written, turning "<"
    // into "&amp;lt;".
    text.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    text.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    text.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    text.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    text.replace(QLatin1Char('\''), QStringLiteral("&apos;"));
    return text;
}
} // namespace

QList<KanbanBoard> KanbanService::readBoards(const Rows &rows)
{
    QStringList kept;
    for (const Row &row : rows) {
        const QString payload = row.value(QStringLiteral("Payload"));
        // Blank payloads are left out because each would leave an empty place between two commas,
        // which KanbanLiteral refuses.
        if (!payload.trimmed().isEmpty()) {
            kept.append(payload);
        }
    }
    QString joined = kept.join(QLatin1Char(','));
    if (joined.trimmed().isEmpty()) {
        return {};
    }
    // Rows holding one board each, "{..}" and "{..}", are joined and wrapped as "[{..},{..}]",
    // while a single row with the whole list is used as it is. A list must come alone: after a
    // first list, the comma before the next row is an error.
    if (!joined.trimmed().startsWith(QLatin1Char('['))) {
        joined = QLatin1Char('[') + joined + QLatin1Char(']');
    }
    const OrderedJson value = KanbanLiteral::parse(joined);
    if (!value.is_array()) {
        throw FormatError(QStringLiteral("Resposta do quadro Kanban inválida."));
    }
    QList<KanbanBoard> boards;
    for (const OrderedJson &entry : value) {
        if (entry.is_object()) {
            boards.append(KanbanBoard(entry));
        }
    }
    return boards;
}

QList<KanbanField> KanbanService::readFields(const Rows &rows)
{
    QList<KanbanField> fields;
    for (const Row &row : rows) {
        const QString payload = row.value(QStringLiteral("Payload"));
        // Only a truly empty payload is skipped; one made of blanks goes to the parser and throws,
        // unlike in readBoards().
        if (payload.isEmpty()) {
            continue;
        }
        // With exceptions turned off, bad text comes back as a discarded value, which the test
        // below turns into the FormatError callers expect.
        OrderedJson data = OrderedJson::parse(payload.toStdString(), nullptr, false);
        if (data.is_discarded() || !data.is_object()) {
            throw FormatError(QStringLiteral("Dados Kanban inválidos"));
        }
        const QString description = row.value(QStringLiteral("Descricao"));
        // The row's own description replaces any label inside the payload; a blank one leaves that
        // label alone.
        if (!description.trimmed().isEmpty()) {
            data["label"] = Json::toStd(description);
        }
        fields.append(KanbanField(data, row.value(QStringLiteral("Stamp"))));
    }
    return fields;
}

QString KanbanService::newId()
{
    quint8 bytes[16];
    for (quint8 &byte : bytes) {
        byte = quint8(QRandomGenerator::system()->bounded(256));
    }
    // The high half of this byte must be 4, the UUID version: 0xAB becomes 0x4B.
    bytes[6] = quint8((bytes[6] & 0x0F) | 0x40);
    // The two top bits must be 10, the UUID variant: 0x12 becomes 0x92 and 0xFF becomes 0xBF.
    bytes[8] = quint8((bytes[8] & 0x3F) | 0x80);
    QString hex = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bytes), 16).toHex());
    // Inserting from right to left keeps the smaller offsets true, giving groups of 8, 4, 4, 4 and
    // 12 digits.
    hex.insert(20, QLatin1Char('-'));
    hex.insert(16, QLatin1Char('-'));
    hex.insert(12, QLatin1Char('-'));
    hex.insert(8, QLatin1Char('-'));
    return hex;
}

// With nothing changed the result is the empty element "<fields></fields>", not an empty string.
QString KanbanService::changedFields(const QList<KanbanField> &fields, const QHash<QString, QString> &values)
{
    QString out = QStringLiteral("<fields>");
    for (const KanbanField &field : fields) {
        if (field.readOnly() || field.object()) {
            continue;
        }
        const QString key = field.id();
        const auto found = values.constFind(key);
        // A field missing from `values` is left as it was, not cleared; to clear it, the map must
        // hold an empty value.
        if (found == values.constEnd() || *found == field.value()) {
            continue;
        }
        // All three texts go in through one arg() call, so a "%1" typed into a value stays as
        // typed; chained calls would replace it.
        out += QStringLiteral("<field id=\"%1\" stamp=\"%2\">%3</field>")
                   .arg(kanbanEscaped(key), kanbanEscaped(field.stamp()), kanbanEscaped(*found));
    }
    return out + QStringLiteral("</fields>");
}
