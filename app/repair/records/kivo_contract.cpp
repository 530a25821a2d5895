/*
 * Reads the contracts file into a map from operation name to form description. readKivoContracts
 * parses the bytes and passes each top-level value to KivoContract::fromJson, which in turn uses
 * defaultText for the defaults. Only a file that fails to parse or has the wrong top level gives
 * no map; a faulty contract stays in it, marked unusable, so callers have to look at `usable`
 * after finding an entry.
 */
#include "repair/records/kivo_contract.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>

namespace KivoContractReading {
// A default's text form: a text unchanged, a number as decimal text, true/false as words;
// null is no default.
std::optional<QString> defaultText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    // Null and undefined end here. An empty text does not: it is a default that is present and
    // empty.
    default:
        return std::nullopt;
    }
}
} // namespace KivoContractReading


KivoContract KivoContract::fromJson(const QJsonValue &value)
{
    using namespace KivoContractReading;
    KivoContract contract;
    // A value that is no object reads as an empty one, so it takes the same unusable exit as an
    // object without the array.
    const QJsonValue fields = value.toObject().value(QStringLiteral("fields"));
    if (!fields.isArray()) {
        return contract;
    }
    // Set before the loop because entries can only take it back. An empty array therefore gives a
    // usable contract with no fields.
    contract.usable = true;
    for (const QJsonValue &entry : fields.toArray()) {
        const QJsonObject object = entry.toObject();
        const QJsonValue name = object.value(QStringLiteral("name"));
        const QJsonValue label = object.value(QStringLiteral("label"));
        if (!name.isString() || !label.isString()) {
            // One bad entry makes the whole contract unusable for good, but the remaining entries
            // are still collected.
            contract.usable = false;
            continue;
        }
        KivoContractField field;
        field.name = name.toString();
        field.label = label.toString();
        // A missing or non-text type reads as empty, which matches none of the numeric types in
        // KivoContractForm.
        field.type = object.value(QStringLiteral("type")).toString();
        field.required = object.value(QStringLiteral("required")) == QJsonValue(true);
        if (object.contains(QStringLiteral("default"))) {
            field.defaultText = defaultText(object.value(QStringLiteral("default")));
        }
        contract.fields.append(field);
    }
    return contract;
}

std::optional<KivoContracts> readKivoContracts(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    KivoContracts contracts;
    const QJsonObject top = document.object();
    for (auto it = top.begin(); it != top.end(); ++it) {
        contracts.insert(it.key(), KivoContract::fromJson(it.value()));
    }
    return contracts;
}
