// The card board's relaxed JSON and its reply readers: boards from rows, field payloads.
#include "fuzz_input.h"

#include "platform/data/ordered_json.h"
#include "platform/errors/format_error.h"
#include "repair/records/kanban_literal.h"
#include "repair/records/kanban_service.h"

// Tries one text three ways: as a relaxed JSON value, as board rows and as field rows. Each
// reading has its own try block, so a text refused by one still reaches the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = FuzzInput::text(data, size);
    try {
        const OrderedJson value = KanbanLiteral::parse(text);
        FuzzInput::require(!value.is_discarded(), "a read value is a value");
    } catch (const KanbanFormatError &error) {
        // An offset equal to the length is allowed, as text that breaks off early fails just past
        // its last character.
        FuzzInput::require(error.offset() >= 0 && error.offset() <= text.size(), "the offset lies inside the text");
        FuzzInput::require(error.source() == text, "the error carries the whole text");
    }
    // The same text as board rows (split at line breaks, so several rows join) and as a field.
    Rows rows;
    // Splitting empty text still gives one empty piece, so there is at least one row.
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        rows.append(Row{{QStringLiteral("Payload"), line}, {QStringLiteral("Stamp"), QStringLiteral("1")}});
    }
    try {
        for (const KanbanBoard &board : KanbanService::readBoards(rows)) {
            (void)board.title();
            (void)board.capacity();
            (void)board.destinations();
            for (const KanbanCard &card : board.cards()) {
                const double progress = card.progress();
                // Written as two bounds that must hold, this also fails for a progress that is not
                // a number.
                FuzzInput::require(progress >= 0 && progress <= 100, "progress lies within 0-100");
                (void)card.label();
                (void)card.locked();
                (void)card.text("color");
            }
        }
    } catch (const FormatError &) {
    }
    try {
        const QList<KanbanField> fields = KanbanService::readFields(rows);
        QHash<QString, QString> values;
        for (const KanbanField &field : fields) {
            // The added mark makes each value differ from the stored one, so changedFields has
            // changes to write. Should two fields share an id, the later value replaces the
            // earlier.
            values.insert(field.id(), field.value() + QLatin1Char('!'));
            (void)field.options();
            (void)field.readOnly();
        }
        const QString document = KanbanService::changedFields(fields, values);
        FuzzInput::require(document.startsWith(QLatin1String("<fields>")), "the change document is wrapped");
    } catch (const FormatError &) {
    }
    return 0;
}
