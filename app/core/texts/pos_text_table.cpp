/*
 * Builds the maps of one text section from JSON and finds them by language code. fromJson works in
 * file order, because a child copies its parent as it stands at that moment; substitute then edits
 * the finished texts in place. Copies of a table share their maps, so a substitution through one
 * copy shows in the others.
 */
#include "core/texts/pos_text_table.h"

#include "platform/data/ordered_json.h"

#include <QSet>

const PosTextMap *PosTextTable::map(const QString &code) const
{
    // The pointer is owned by the table and must not outlive the last table that holds the map.
    const auto found = m_maps.constFind(code);
    return found == m_maps.constEnd() ? nullptr : found.value().get();
}

PosTextTable PosTextTable::fromJson(const QByteArray &json)
{
    // Parsing runs without exceptions and marks bad input as discarded, so syntax errors and wrong
    // shapes are reported by the same throw.
    const OrderedJson doc = OrderedJson::parse(json.constBegin(), json.constEnd(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("maps") || !doc["maps"].is_array()) {
        throw std::runtime_error("text table: not an object with a \"maps\" list");
    }
    PosTextTable table;
    QHash<QString, std::shared_ptr<PosTextMap>> byId;
    for (const OrderedJson &entry : doc["maps"]) {
        if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_string() || !entry.contains("codes")
            || !entry["codes"].is_array()) {
            throw std::runtime_error("text table: a map without id or codes");
        }
        const QString id = Json::toQString(entry["id"].get<std::string>());
        auto map = std::make_shared<PosTextMap>();
        if (entry.contains("parent")) {
            const QString parent = entry["parent"].is_string() ? Json::toQString(entry["parent"].get<std::string>())
                                                                : QString();
            const auto found = byId.constFind(parent);
            if (found == byId.constEnd()) {
                throw std::runtime_error("text table: unknown parent map");
            }
            *map = *found.value();
        }
        if (entry.contains("texts")) {
            if (!entry["texts"].is_object()) {
                throw std::runtime_error("text table: texts is not an object");
            }
            for (const auto &[key, text] : entry["texts"].items()) {
                if (!text.is_string()) {
                    throw std::runtime_error("text table: a text is not a string");
                }
                map->set(Json::toQString(key), Json::toQString(text.get<std::string>()));
            }
        }
        // Registered only once its texts are in, so a map cannot name itself as parent.
        byId.insert(id, map);
        for (const OrderedJson &code : entry["codes"]) {
            if (!code.is_string()) {
                throw std::runtime_error("text table: a code is not a string");
            }
            const QString c = Json::toQString(code.get<std::string>());
            // A code listed twice keeps its first place in the order but points to the later map.
            if (!table.m_maps.contains(c)) {
                table.m_codes.append(c);
            }
            table.m_maps.insert(c, map);
        }
    }
    return table;
}

void PosTextTable::substitute(const QString &token, const QString &value)
{
    const QString placeholder = QLatin1Char('{') + token + QLatin1Char('}');
    // Several codes may share one map. Without this set it would be processed once per code, and a
    // value containing its own placeholder would grow on each pass.
    QSet<PosTextMap *> done;
    for (const auto &map : std::as_const(m_maps)) {
        if (done.contains(map.get())) {
            continue;
        }
        done.insert(map.get());
        for (QString &text : map->texts) {
            text.replace(placeholder, value);
        }
    }
}
