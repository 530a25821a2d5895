/*
 * Runs SQL for handlers and seeds and turns a failed prepare or execute into a HandlerError.
 * rows() and scalar() both go through exec(), which passes the context's own connection to
 * runSql(), so the statements of one handler work on the same connection. Results leave as text
 * fields or as a single value.
 */
#include "handler_context.h"

#include <QSqlError>
#include <QSqlRecord>

// m_what is built from the members, since the parameters have been moved from by then; this relies
// on m_code and m_text being declared before it.
HandlerError::HandlerError(QString code, QString text)
    : m_code(std::move(code))
    , m_text(std::move(text))
    , m_what((m_code + QStringLiteral(": ") + m_text).toUtf8())
{
}

// The request is kept by reference and has to outlive the context.
HandlerContext::HandlerContext(const SoapRequest &request, QSqlDatabase database, SessionInfo session)
    : m_request(request)
    , m_database(std::move(database))
    , m_session(std::move(session))
{
}

QSqlQuery HandlerContext::exec(const QString &sql, const QVariantList &values) const
{
    return runSql(m_database, sql, values);
}

QSqlQuery runSql(const QSqlDatabase &database, const QString &sql, const QVariantList &values)
{
    QSqlQuery query(database);
    if (!query.prepare(sql)) {
        throw HandlerError(QStringLiteral("Erro_Database"), query.lastError().text());
    }
    // Values bind to the question marks in list order.
    for (const QVariant &value : values) {
        // A null text is stored as an empty one: columns hold text, never NULL.
        const bool nullText = value.typeId() == QMetaType::QString && value.toString().isNull();
        query.addBindValue(nullText ? QVariant(QStringLiteral("")) : value);
    }
    if (!query.exec()) {
        throw HandlerError(QStringLiteral("Erro_Database"), query.lastError().text());
    }
    return query;
}

QList<Fields> HandlerContext::rows(const QString &sql, const QVariantList &values) const
{
    QSqlQuery query = exec(sql, values);
    QList<Fields> out;
    while (query.next()) {
        const QSqlRecord record = query.record();
        Fields row;
        for (int i = 0; i < record.count(); ++i) {
            const QVariant value = record.value(i);
            // A NULL column becomes a null text, so callers can treat each field as a string.
            row.append({record.fieldName(i), value.isNull() ? QString() : value.toString()});
        }
        out.append(row);
    }
    return out;
}

QVariant HandlerContext::scalar(const QString &sql, const QVariantList &values) const
{
    QSqlQuery query = exec(sql, values);
    return query.next() ? query.value(0) : QVariant();
}
