#pragma once

// What a handler gets: the request, the open transaction's database and the session,
// with small helpers that raise HandlerError on any database failure.

#include "soap_reply.h"
#include "soap_request.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <exception>

// A refused request: the back end answers it in its error form and rolls back.
class HandlerError : public std::exception
{
public:
    HandlerError(QString code, QString text);
    const char *what() const noexcept override { return m_what.constData(); }
    const QString &code() const { return m_code; }
    const QString &text() const { return m_text; }

private:
    QString m_code;
    QString m_text;
    QByteArray m_what;
};

// Runs `sql` on `database` with positional values; HandlerError "Erro_Database" on failure.
// Seeds and handlers use it alike.
QSqlQuery runSql(const QSqlDatabase &database, const QString &sql, const QVariantList &values = {});

// The signed-in user and company a request runs for; empty before sign-in.
struct SessionInfo
{
    QString id;
    QString user;
    QString company;
    QString language;
};

class HandlerContext
{
public:
    HandlerContext(const SoapRequest &request, QSqlDatabase database, SessionInfo session);

    const SoapRequest &request() const { return m_request; }
    const SessionInfo &session() const { return m_session; }
    const QString &company() const { return m_session.company; }
    QSqlDatabase database() const { return m_database; }
    // The job's field `name`.
    QString field(const QString &name, const QString &fallback = {}) const { return m_request.field(name, fallback); }

    // Runs `sql` with positional values; HandlerError "Erro_Database" on failure.
    QSqlQuery exec(const QString &sql, const QVariantList &values = {}) const;
    // Every row of a query as fields named by their columns, values as text.
    QList<Fields> rows(const QString &sql, const QVariantList &values = {}) const;
    // The first column of the first row, or an invalid value when there is none.
    QVariant scalar(const QString &sql, const QVariantList &values = {}) const;

private:
    const SoapRequest &m_request;
    QSqlDatabase m_database;
    SessionInfo m_session;
};
