#pragma once

#include "controls/lookup_value.h"
#include "platform/app_export.h"
#include "platform/async/latest_only.h"

#include <QList>
#include <QString>

// The current account's filters; the chosen codes outlive a visit to another module.
struct APP_EXPORT AccountFilters
{
    QString startDate;
    QString endDate;
    QString currency = QStringLiteral("EUR");
    QString customer;
    QString address = QStringLiteral("%"); // "%": every address
    QString company;                       // the session's company, shown over the period
    QList<LookupValue> currencies;
    QList<LookupValue> customers;
    QList<LookupValue> addresses;
    bool loadingCurrencies = false;
    bool loadingCustomers = false;
    bool loadingAddresses = false;
    LatestOnly addressRequest; // only the newest address reply is applied

    // The period: the last 90 calendar days up to today.
    void setDefaultDates();
};
