#pragma once

#include "platform/app_export.h"

#include <QList>
#include <QString>
#include <QStringList>

class PosText;

// How a report cell is worded.
enum class PosReportValueKind { normal, documentType, paymentType };

// One column of the report card: its label, its share of the width (flex), the reply's
// field names it reads in order, and how its value is worded.
struct APP_EXPORT PosReportColumn
{
    QString label;
    double flex = 1;
    QStringList fieldNames;
    PosReportValueKind kind = PosReportValueKind::normal;

    // The card's columns of report `id` ("1" for any other).
    static QList<PosReportColumn> forReport(const QString &id, const PosText &texts);
    // Each column's share of `width`, in proportion to its flex x 10 rounded.
    static QList<int> widths(const QList<PosReportColumn> &columns, int width);
};
