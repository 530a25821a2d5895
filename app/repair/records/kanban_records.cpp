// The three card-board records: getters computed from their JSON copies on every call.
#include "repair/records/kanban_board.h"
#include "repair/records/kanban_card.h"
#include "repair/records/kanban_field.h"
#include "repair/records/kanban_text.h"

#include "platform/data/ordered_json.h"

#include <cmath>

namespace {
// `key` of `object` when it is a list; none otherwise (absent or some other kind).
const OrderedJson *kanbanListAt(const OrderedJson &object, const char *key)
{
    if (!object.is_object()) {
        return nullptr;
    }
    const auto found = object.find(key);
    // The pointer leads into `object` itself and is good only while that document lives.
    return found != object.end() && found->is_array() ? &*found : nullptr;
}
} // namespace

// The document is copied once and held as const, so copies of the board can share it without one
// changing it for another.
KanbanBoard::KanbanBoard(const OrderedJson &data)
    : m_data(std::make_shared<const OrderedJson>(data))
{
}

QString KanbanBoard::id() const
{
    return kanbanKeyText(*m_data, "id");
}

QString KanbanBoard::title() const
{
    return kanbanText(kanbanKeyText(*m_data, "title"));
}

QString KanbanBoard::color() const
{
    // The default stands in only for a missing or null colour; an empty one that is present goes
    // through as it is. The stamp of a colour change must therefore come from
    // KanbanKeptWrites::storedColor(), since this getter reports Navy for a column that holds
    // none.
    const bool absent = !m_data->is_object() || !m_data->contains("color") || m_data->at("color").is_null();
    return absent ? QStringLiteral("Navy") : kanbanKeyText(*m_data, "color");
}

QString KanbanBoard::capacity() const
{
    return kanbanKeyText(*m_data, "max");
}

// Each call builds the list anew and copies every card's document, so callers that loop should
// keep the result. Entries that are not objects are skipped, and the order of the document is
// kept.
QList<KanbanCard> KanbanBoard::cards() const
{
    QList<KanbanCard> out;
    if (const OrderedJson *items = kanbanListAt(*m_data, "item")) {
        const QString board = id();
        for (const OrderedJson &item : *items) {
            if (item.is_object()) {
                out.append(KanbanCard(item, board));
            }
        }
    }
    return out;
}

QStringList KanbanBoard::destinations() const
{
    QStringList out;
    if (const OrderedJson *targets = kanbanListAt(*m_data, "dragTo")) {
        for (const OrderedJson &target : *targets) {
            out.append(kanbanValueText(target));
        }
    }
    return out;
}

KanbanCard::KanbanCard(const OrderedJson &data, QString boardId)
    : m_data(std::make_shared<const OrderedJson>(data))
    , m_boardId(std::move(boardId))
{
}

// A card made here rather than read: it has just these two keys and an empty board id.
KanbanCard KanbanCard::local(const QString &id, const QString &label)
{
    OrderedJson data = OrderedJson::object();
    data["id"] = Json::toStd(id);
    data["label"] = Json::toStd(label);
    return KanbanCard(data, QString());
}

QString KanbanCard::id() const
{
    return kanbanKeyText(*m_data, "id");
}

QString KanbanCard::text(const char *key) const
{
    return kanbanText(kanbanKeyText(*m_data, key));
}

QString KanbanCard::label() const
{
    // An empty label counts as missing, so the title shows instead.
    const QString own = text("label");
    return own.isEmpty() ? text("title") : own;
}

double KanbanCard::progress() const
{
    bool ok = false;
    const double value = text("progress").toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        return 0;
    }
    return qBound(0.0, value, 100.0);
}

bool KanbanCard::locked() const
{
    // A canceled card is locked whatever its "Wait" says. The only word that counts is "yes", in
    // any case; "true" and "1" do not, unlike in the flags of KanbanField.
    return text("Wait").toLower() == QLatin1String("yes") || canceled();
}

bool KanbanCard::canceled() const
{
    return text("Canceled").toLower() == QLatin1String("yes");
}

// The stamp comes apart from the document and is kept untouched, because changedFields() sends it
// back with the new value.
KanbanField::KanbanField(const OrderedJson &data, QString stamp)
    : m_data(std::make_shared<const OrderedJson>(data))
    , m_stamp(std::move(stamp))
{
}

QString KanbanField::id() const
{
    return kanbanKeyText(*m_data, "bind");
}

QString KanbanField::label() const
{
    return kanbanKeyText(*m_data, "label");
}

QString KanbanField::type() const
{
    const QString own = kanbanKeyText(*m_data, "type");
    // Only a missing or null type becomes "text"; one that is present but empty stays empty.
    const bool absent = !m_data->contains("type") || m_data->at("type").is_null();
    return absent ? QStringLiteral("text") : own.toLower();
}

bool KanbanField::readOnly() const
{
    // "ReadOnly" wins whenever it is present and not null, even to say no: with "ReadOnly" at "0"
    // and "readonly" at "true" the field can be edited.
    const bool upperAbsent = !m_data->contains("ReadOnly") || m_data->at("ReadOnly").is_null();
    const QString flag = kanbanKeyText(*m_data, upperAbsent ? "readonly" : "ReadOnly").toLower();
    return flag == QLatin1String("1") || flag == QLatin1String("true");
}

bool KanbanField::required() const
{
    // Here "1" does not count as true, as it does in readOnly().
    return kanbanKeyText(*m_data, "required").toLower() == QLatin1String("true");
}

bool KanbanField::object() const
{
    return kanbanKeyText(*m_data, "object").toLower() == QLatin1String("true");
}

QString KanbanField::value() const
{
    return kanbanKeyText(*m_data, "value");
}

Rows KanbanField::options() const
{
    Rows out;
    if (const OrderedJson *options = kanbanListAt(*m_data, "options")) {
        for (const OrderedJson &option : *options) {
            if (!option.is_object()) {
                continue;
            }
            const auto present = [&option](const char *key) {
                return option.contains(key) && !option.at(key).is_null();
            };
            // The first key present wins even when its text is empty, so an empty "Name" hides a
            // filled "label".
            const QString label = present("Name")    ? kanbanKeyText(option, "Name")
                                  : present("label") ? kanbanKeyText(option, "label")
                                                     : QStringLiteral("Sem descrição");
            out.append(Row{{QStringLiteral("Code"), kanbanKeyText(option, "value")},
                           {QStringLiteral("Label"), label}});
        }
    }
    return out;
}
