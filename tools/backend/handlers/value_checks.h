#pragma once

#include <QString>

// The back end's own checks of the values a write carries, whatever the client checked:
// each refuses with a HandlerError whose text says which field and why. Numbers arrive in
// the wire form ("-1234.5", a point, no grouping); a decimal comma is read too. Empty values
// pass unless required.
namespace ValueChecks {

struct Range
{
    QString minimum = QStringLiteral("0"); // empty: no bound
    QString maximum;                       // empty: no bound
};

// Throws unless `value` is a number within `range`; returns it as a double for arithmetic.
double number(const QString &label, const QString &value, const Range &range = Range());
void percentage(const QString &label, const QString &value);
// "aaaa-mm-dd" (a time after it is allowed); the date must exist.
void date(const QString &label, const QString &value);
// Both dates read; `end` not before `start`.
void dateOrder(const QString &endLabel, const QString &end, const QString &startLabel, const QString &start);
// A Portuguese tax id's check digit when `country` is PT or empty; letters and digits elsewhere.
void taxId(const QString &value, const QString &country);
void coordinate(const QString &label, const QString &value, double limit);

} // namespace ValueChecks
