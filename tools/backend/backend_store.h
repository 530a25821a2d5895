#pragma once

// The back end's SQLite database: opened (created when missing) through Qt SQL, brought up
// to date by applying each registered migration once, and re-seeded on request.

#include "handler_registry.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

class BackendStore
{
public:
    BackendStore();
    ~BackendStore();
    BackendStore(const BackendStore &) = delete;
    BackendStore &operator=(const BackendStore &) = delete;

    // `reset` deletes the file first, so every migration and its sample data run anew.
    // False with errorString() when the file cannot be opened or a migration fails;
    // a failed migration leaves the database as it was.
    bool open(const QString &path, bool reset, const QList<HandlerRegistry::Migration> &migrations);
    QSqlDatabase database() const;
    const QString &errorString() const { return m_error; }
    // Names of the migrations applied so far, in order.
    QStringList appliedMigrations() const;

private:
    bool apply(const HandlerRegistry::Migration &migration);

    QString m_connection;
    QString m_error;
};
