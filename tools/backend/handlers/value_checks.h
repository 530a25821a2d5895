#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// The back end's own checks of the values a write carries, whatever the client checked:
// each refuses with a HandlerError whose text says which field and why. Numbers arrive in
// the wire form ("-1234.5", a point, no grouping); a decimal comma is read too, each exactly as
// the editors' field rules read it (no exponent, no "nan", nothing after the number). Empty
// values pass unless required.
namespace ValueChecks {

struct Range
{
    QString minimum = QStringLiteral("0"); // empty: no bound
    QString maximum;                       // empty: no bound
    int decimals = -1;                     // most decimals kept; -1 for any
};

// Throws unless `value` is a number within `range`; returns it in the wire form ("-12.5"),
// exactly as written, empty when it was left empty.
QString number(const QString &label, const QString &value, const Range &range = Range());
void percentage(const QString &label, const QString &value, int decimals = 2);
// "aaaa-mm-dd", a time of day after it allowed and nothing else; the date must exist (no
// rollover: 2026-02-30 is no day). nullopt otherwise.
std::optional<QDate> strictDate(const QString &value);
// The same check, refused with the field's label.
void date(const QString &label, const QString &value);
// Both dates read; `end` not before `start`.
void dateOrder(const QString &endLabel, const QString &end, const QString &startLabel, const QString &start);
// A Portuguese tax id's check digit when `country` is PT or empty; letters and digits elsewhere.
void taxId(const QString &value, const QString &country);
void coordinate(const QString &label, const QString &value, double limit);
// Every text of `fields` (back-end name, value) within the limit the editors give that field.
void textLengths(const QList<std::pair<QString, QString>> &fields);
// The same by the limits of an appointment's texts.
void appointmentTextLengths(const QList<std::pair<QString, QString>> &fields);
// The same by the limits of a card's notes, links and files.
void cardTextLengths(const QList<std::pair<QString, QString>> &fields);

} // namespace ValueChecks
