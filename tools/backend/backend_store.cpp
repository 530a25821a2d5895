/*
 * Opens the back end's SQLite file under a connection name of its own and brings its tables up to
 * date. open() prepares the file, connects, then applies the migrations whose names are not yet in
 * schema_migrations, in the order given. The connection is looked up by name whenever it is
 * needed, so database() is of use only after open(). Failures end up as text in m_error.
 */
#include "backend_store.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// Numbers the connections, since Qt keeps them by name for the whole process and two stores under
// one name would replace each other's.
QAtomicInteger<quint64> backendStoreConnections;

bool run(QSqlDatabase &db, const QString &sql, QString &error)
{
    QSqlQuery query(db);
    if (!query.exec(sql)) {
        error = query.lastError().text() + QStringLiteral(" in: ") + sql;
        return false;
    }
    return true;
}
} // namespace

BackendStore::BackendStore()
    : m_connection(QStringLiteral("kivo_backend_%1").arg(backendStoreConnections.fetchAndAddRelaxed(1)))
{
}

BackendStore::~BackendStore()
{
    {
        // The handle has to be gone before removeDatabase(), which otherwise warns that the
        // connection is still in use; hence the inner block. The false keeps the lookup from
        // opening the database again.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isValid()) {
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(m_connection);
}

QSqlDatabase BackendStore::database() const
{
    return QSqlDatabase::database(m_connection, false);
}

bool BackendStore::open(const QString &path, bool reset, const QList<HandlerRegistry::Migration> &migrations)
{
    if (reset) {
        // SQLite's side files go too: a journal left from the old database could be applied to the
        // new one.
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
            QFile::remove(path + suffix);
        }
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Sessions and the mail account live in it: the owner's alone. SQLite gives its journal
    // files the mode of the database file.
    QFile file(path);
    // Made here before SQLite opens it, so that a new file has these rights from the start;
    // setPermissions() brings an existing file to the same.
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!file.open(QIODevice::ReadWrite, ownerOnly) || !file.setPermissions(ownerOnly)) {
        m_error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    file.close();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(path);
    if (!db.open()) {
        m_error = db.lastError().text();
        return false;
    }
    // SQLite keeps this setting per connection and ignores it inside a transaction, so it is set
    // at each open, before a migration begins one.
    if (!run(db, QStringLiteral("PRAGMA foreign_keys = ON"), m_error)
        || !run(db, QStringLiteral("CREATE TABLE IF NOT EXISTS schema_migrations (name TEXT PRIMARY KEY, "
                                   "applied_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP)"),
                m_error)) {
        return false;
    }
    const QStringList applied = appliedMigrations();
    for (const HandlerRegistry::Migration &migration : migrations) {
        // A migration is known by its name alone: changed statements under an applied name do not
        // run again, and a renamed one runs as new. The first failure stops the rest, but those
        // before it stay applied.
        if (!applied.contains(migration.name) && !apply(migration)) {
            return false;
        }
    }
    return true;
}

// Statements, seed and the record of the name share one transaction, so a failure leaves none of
// them behind. The seed must therefore not begin or commit one itself.
bool BackendStore::apply(const HandlerRegistry::Migration &migration)
{
    QSqlDatabase db = database();
    if (!db.transaction()) {
        m_error = db.lastError().text();
        return false;
    }
    bool ok = true;
    for (const QString &statement : migration.statements) {
        // After a failure the remaining statements are skipped, which also keeps the first error
        // text.
        ok = ok && run(db, statement, m_error);
    }
    if (ok && migration.seed) {
        try {
            migration.seed(db);
        } catch (const std::exception &e) {
            m_error = QString::fromUtf8(e.what());
            ok = false;
        }
    }
    if (ok) {
        QSqlQuery record(db);
        record.prepare(QStringLiteral("INSERT INTO schema_migrations (name) VALUES (?)"));
        record.addBindValue(migration.name);
        ok = record.exec();
        if (!ok) {
            m_error = record.lastError().text();
        }
    }
    if (!ok) {
        m_error = QStringLiteral("migration %1 failed: %2").arg(migration.name, m_error);
        db.rollback();
        return false;
    }
    return db.commit();
}

QStringList BackendStore::appliedMigrations() const
{
    QStringList out;
    QSqlQuery query(database());
    // By rowid, so the names come in the order they were applied.
    query.exec(QStringLiteral("SELECT name FROM schema_migrations ORDER BY rowid"));
    while (query.next()) {
        out.append(query.value(0).toString());
    }
    return out;
}
