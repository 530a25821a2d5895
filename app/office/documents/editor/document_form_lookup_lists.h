#pragma once

#include "controls/lookup_value.h"
#include "platform/app_export.h"

#include <QHash>
#include <QList>
#include <QString>

// The value lists the editor offers, filled together once every list has answered.
struct APP_EXPORT DocumentFormLookupLists
{
    QList<LookupValue> documentTypes;
    QList<LookupValue> lineTypes;
    QList<LookupValue> series;
    QList<LookupValue> paymentMethods;
    QList<LookupValue> paymentAccounts;
    QList<LookupValue> vatCodes;
    // The rate in percent of each VAT code, by the code in capitals.
    QHash<QString, QString> vatRates;
    QList<LookupValue> currencies;
    QList<LookupValue> sellers;
    QList<LookupValue> warehouses;
    QList<LookupValue> codentValues;
    QList<LookupValue> nattraValues;
    QList<LookupValue> transportModes;
    QList<LookupValue> aeatInvoiceTypes;
    QList<LookupValue> companyAddresses;
    QList<LookupValue> destinations;

    bool operator==(const DocumentFormLookupLists &other) const = default;
};
