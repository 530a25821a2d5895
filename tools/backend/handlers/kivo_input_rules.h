#pragma once

// The checks the repair forms' values pass before anything is stored: a refused value
// raises HandlerError with the reason in words, naming the field as the form labels it.

#include "handler_context.h"

#include <QDate>
#include <QString>

#include <optional>

namespace KivoInputRules {

// The day of field `name` ("yyyy-MM-dd", a time after it allowed), nullopt when left empty.
std::optional<QDate> day(const HandlerContext &context, const QString &name, const QString &label);
// An end day not before its start.
void order(const std::optional<QDate> &start, const std::optional<QDate> &end, const QString &endLabel);
// A number not below zero ("," or "." as the decimal mark), nullopt when left empty.
std::optional<double> amount(const HandlerContext &context, const QString &name, const QString &label);
// A percentage from 0 to 100, nullopt when left empty.
std::optional<double> percent(const HandlerContext &context, const QString &name, const QString &label);
// An e-mail address of the plain form name@domain.tld.
bool isEmailAddress(const QString &text);
// What every write of the forms is checked for, whatever its operation: each text within the
// limit the editors give it, each "Data…" a day that exists, the counts whole numbers.
void sentFields(const HandlerContext &context);
// The repair's values that come from a list (state, service term, condition, place, the
// technician, the yes/no fields): only what the company's lists hold is stored.
void listed(const HandlerContext &context);
// Whether `user` is one of the company's team: its users and the workshop's technicians.
bool isTeamMember(const HandlerContext &context, const QString &user);

} // namespace KivoInputRules
