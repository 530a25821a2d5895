#pragma once

// Short-lived tokens that stand for a session in addresses a browser may keep (the A4 page, a
// card's attached file): the session id itself never goes into an address. A token holds only
// while its session is live (the same idle limit as every request) and for its company.

#include "handler_context.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace PrintTokens {

constexpr int lifetimeSeconds = 15 * 60;

// A new token for `session` of `company`; expired ones are dropped on the way.
QString issue(const QSqlDatabase &database, const QString &session, const QString &company);
// The same, for the session of the request.
QString issue(const HandlerContext &context);
// The live session `token` stands for, when it has not expired and is of `company`.
std::optional<QString> session(const HandlerContext &context, const QString &token, const QString &company);

QStringList schema();

} // namespace PrintTokens
