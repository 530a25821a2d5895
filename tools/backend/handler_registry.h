#pragma once

// The back end's actions and schema, contributed by area (access, companies, point of
// sale, entities, documents, ...). Each area has one file under handlers/ with a
// register function that adds its migrations and one line per action; see README.md.

#include "handler_context.h"
#include "soap_reply.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class HandlerRegistry
{
public:
    using Handler = std::function<SoapReply(HandlerContext &)>;
    enum class Kind {
        Read,  // answered afresh every time
        Write, // applied once per ComId; a repeat gets the stored reply
    };
    struct Entry
    {
        Handler handler;
        Kind kind = Kind::Read;
        bool needsSession = true;
    };

    // A schema step applied once, in registration order, recorded by `name`; `seed`
    // (optional) then fills in the sample data of that step.
    struct Migration
    {
        QString name;
        QStringList statements;
        std::function<void(QSqlDatabase &)> seed;
    };

    // `version` empty answers every version that has no handler of its own. An entry added
    // here answers every `Operation` field of its action that has no handler of its own.
    void add(const QString &operation, const QString &action, const QString &version, Kind kind, Handler handler);
    // Actions that carry the request's kind in an `Operation` field (the service module's
    // "KIVO"): one handler per value of that field.
    void addOperation(const QString &operation, const QString &action, const QString &jobOperation, Kind kind,
                      Handler handler);
    // Access runs before any session exists.
    void addWithoutSession(const QString &operation, const QString &action, Kind kind, Handler handler);
    void addMigration(Migration migration);
    // Answers GET requests whose path starts with `prefix` (images); no session needed.
    void addGet(const QString &prefix, Handler handler);

    // The handler of `jobOperation` when one is registered, else the action's own.
    std::optional<Entry> find(const QString &operation, const QString &action, const QString &version,
                              const QString &jobOperation = QString()) const;
    bool knowsAction(const QString &operation, const QString &action) const;
    // The actions of `operation` registered without a version, whose name starts with `prefix`.
    QStringList actions(const QString &operation, const QString &prefix) const;
    const QList<Migration> &migrations() const { return m_migrations; }
    std::optional<Handler> findGet(const QString &path) const;

    // Every area of the sample back end.
    static HandlerRegistry sampleBackend();

private:
    static QString key(const QString &operation, const QString &action, const QString &version);
    QHash<QString, Entry> m_entries;
    QHash<QString, Entry> m_jobOperations; // operation|action|Operation
    QList<Migration> m_migrations;
    QList<std::pair<QString, Handler>> m_gets;
};
