/*
 * Keeps print tokens in a table that ties a random UUID to a session and its company. issue()
 * writes the row and session() leads back from token to session id. Both take the time from
 * SQLite's own clock, so expiry is compared in one format. Looking a token up does not use it up:
 * it can serve again until it expires.
 */
#include "print_tokens.h"

#include "sample_backend.h"

#include <QUuid>

namespace PrintTokens {

QString issue(const QSqlDatabase &database, const QString &session, const QString &company)
{
    // Housekeeping alone: session() tests the expiry itself, so a stale row left here would still
    // not be accepted.
    runSql(database, QStringLiteral("DELETE FROM print_tokens WHERE expires_at <= datetime('now')"));
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    runSql(database,
           QStringLiteral("INSERT INTO print_tokens (token, session, company, expires_at) "
                          "VALUES (?, ?, ?, datetime('now', ?))"),
           {token, session, company, QStringLiteral("+%1 seconds").arg(lifetimeSeconds)});
    return token;
}

QString issue(const HandlerContext &context)
{
    return issue(context.database(), context.session().id, context.company());
}

std::optional<QString> session(const HandlerContext &context, const QString &token, const QString &company)
{
    if (token.isEmpty() || company.isEmpty()) {
        return std::nullopt;
    }
    // The join makes a token fall with its session's row. A session not used yet is measured from
    // its creation, through COALESCE.
    const QVariant found = context.scalar(
        QStringLiteral("SELECT s.id FROM print_tokens t JOIN sessions s ON s.id = t.session "
                       "WHERE t.token = ? AND t.company = ? AND s.company = t.company "
                       "AND t.expires_at > datetime('now') AND COALESCE(s.last_used_at, s.created_at) > datetime('now', ?)"),
        {token, company, QStringLiteral("-%1 seconds").arg(SampleBackend::sessionIdleSeconds)});
    if (!found.isValid() || found.isNull()) {
        return std::nullopt;
    }
    return found.toString();
}

QStringList schema()
{
    return {QStringLiteral("CREATE TABLE print_tokens (token TEXT PRIMARY KEY, session TEXT NOT NULL, "
                           "company TEXT NOT NULL, expires_at TEXT NOT NULL)")};
}

} // namespace PrintTokens
