#pragma once

#include "platform/app_export.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class QJsonValue;

// One input of a service-module form, as the contracts file describes it.
struct APP_EXPORT KivoContractField
{
    QString name;
    QString label;
    QString type;
    bool required = false; // only the JSON value true
    std::optional<QString> defaultText;

    bool operator==(const KivoContractField &other) const = default;
};

// The form of one service-module write. A contract without a "fields" array, or with a
// field lacking its name or label, cannot be shown: `usable` is then false.
struct APP_EXPORT KivoContract
{
    QList<KivoContractField> fields;
    bool usable = false;

    static KivoContract fromJson(const QJsonValue &value);
};

// Operation name to contract.
using KivoContracts = QHash<QString, KivoContract>;

// The contracts of a whole file; nullopt when it is not JSON or its top level is not an object.
APP_EXPORT std::optional<KivoContracts> readKivoContracts(const QByteArray &json);
