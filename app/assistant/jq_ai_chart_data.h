#pragma once

#include "platform/app_export.h"
#include "platform/data/ordered_json_fwd.h"

#include <QList>
#include <QString>
#include <QStringList>

// What an answer's chart description says, read once: the type, the x labels, one list of
// numbers per series, and the cells of the "Dados" table as they stand in the rows.
struct APP_EXPORT JqAiChartData
{
    QString type = QStringLiteral("line");
    QString xKey;
    QStringList seriesKeys;
    QStringList seriesNames;
    QStringList xLabels;              // one per data row
    QList<QList<double>> values;      // one list per series, one number per data row
    QList<QStringList> tableRows;     // x value, then each series' value as given; empty when missing

    // No rows or no series: nothing is shown, not even the legend or the table.
    bool isEmpty() const { return xLabels.isEmpty() || seriesKeys.isEmpty(); }

    static JqAiChartData read(const OrderedJson &description);
};

// A cell as a number: JSON numbers as they are; texts with "." thousands separators and a ","
// decimal part read the Portuguese way, other commas as decimal points; anything else 0.
// `value` null stands for a missing cell.
APP_EXPORT double chartNumber(const OrderedJson *value);
