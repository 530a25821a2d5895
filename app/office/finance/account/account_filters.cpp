/*
 * Sets the period as yyyy-MM-dd text, ending on the local calendar day and not the UTC one.
 */
#include "office/finance/account/account_filters.h"

#include "platform/seams.h"

#include <QDate>

void AccountFilters::setDefaultDates()
{
    const QDate today = Clock::now().toLocalTime().date();
    startDate = today.addDays(-90).toString(QStringLiteral("yyyy-MM-dd"));
    endDate = today.toString(QStringLiteral("yyyy-MM-dd"));
}
