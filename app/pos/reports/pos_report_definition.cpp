/*
 * Builds the fixed list of report numbers with their translated titles, and finds one entry in it
 * by number.
 */
#include "pos/reports/pos_report_definition.h"

#include "core/texts/pos_text.h"

QList<PosReportDefinition> PosReportDefinition::all(const PosText &texts)
{
    return {{QStringLiteral("1"), texts.ui(QStringLiteral("reportDocument"))},
            {QStringLiteral("2"), texts.ui(QStringLiteral("reportPayment"))},
            {QStringLiteral("3"), texts.ui(QStringLiteral("reportCategory"))},
            {QStringLiteral("4"), texts.ui(QStringLiteral("reportProduct"))}};
}

PosReportDefinition PosReportDefinition::byId(const QString &id, const PosText &texts)
{
    const QList<PosReportDefinition> reports = all(texts);
    for (const PosReportDefinition &report : reports) {
        if (report.id == id) {
            return report;
        }
    }
    // The list from all() has four entries, so first() has one to return: an id of "9" gives
    // report "1".
    return reports.first();
}
