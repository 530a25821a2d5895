#include "sample_backend.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTextStream>

#include <cstdio>

namespace {
// Tables every area relies on: sign-in sessions and the replies of applied writes.
HandlerRegistry::Migration coreMigration()
{
    return {QStringLiteral("core-001-sessions-and-requests"),
            {QStringLiteral("CREATE TABLE sessions (id TEXT PRIMARY KEY, user_name TEXT NOT NULL, "
                            "company TEXT NOT NULL, language TEXT NOT NULL, "
                            "created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP)"),
             QStringLiteral("CREATE TABLE applied_requests (com_id TEXT PRIMARY KEY, operation TEXT NOT NULL, "
                            "action TEXT NOT NULL, status INTEGER NOT NULL, body BLOB NOT NULL, "
                            "content_type TEXT NOT NULL, applied_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP)")},
            {}};
}

// Sessions remember their last use, so an idle one can end.
HandlerRegistry::Migration sessionUseMigration()
{
    return {QStringLiteral("core-002-session-last-use"),
            {QStringLiteral("ALTER TABLE sessions ADD COLUMN last_used_at TEXT")},
            {}};
}

// Applied writes remember the request's `Operation` field, so a ComId repeated on another
// operation of the same action is told apart from a true repeat.
HandlerRegistry::Migration appliedOperationMigration()
{
    return {QStringLiteral("core-003-applied-request-job-operation"),
            {QStringLiteral("ALTER TABLE applied_requests ADD COLUMN job_operation TEXT NOT NULL DEFAULT ''")},
            {}};
}

// Applied writes belong to the user and company that made them (not to a session: a client
// resends an unconfirmed write after signing in again), so an id repeated by anyone else is
// refused instead of answered with another's reply.
HandlerRegistry::Migration appliedOwnerMigration()
{
    return {QStringLiteral("core-004-applied-request-owner"),
            {QStringLiteral("ALTER TABLE applied_requests ADD COLUMN user_name TEXT NOT NULL DEFAULT ''"),
             QStringLiteral("ALTER TABLE applied_requests ADD COLUMN company TEXT NOT NULL DEFAULT ''")},
            {}};
}

// Applied writes remember what they asked (see SoapRequest::fingerprint): an id is the key of
// one request, so a repeat that asks anything else is refused rather than answered with the
// first reply, as a payment service treats an idempotency key.
HandlerRegistry::Migration appliedFingerprintMigration()
{
    return {QStringLiteral("core-005-applied-request-fingerprint"),
            {QStringLiteral("ALTER TABLE applied_requests ADD COLUMN fingerprint TEXT NOT NULL DEFAULT ''")},
            {}};
}

// The code alone on the first line, as the client reads codes; the words after it are what
// the point of sale recognises as an ended session.
struct SeedTemplate
{
    QMutex mutex;
    QString path;
    std::optional<QStringList> migrations; // read once from the file
};

SeedTemplate &sharedSeedTemplate()
{
    static SeedTemplate seeded;
    return seeded;
}

QStringList migrationsIn(const QString &path)
{
    QStringList names;
    const QString connection = QStringLiteral("kivo_seed_template");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (QFile::exists(path) && db.open()) {
            QSqlQuery query(db);
            query.exec(QStringLiteral("SELECT name FROM schema_migrations ORDER BY rowid"));
            while (query.next()) {
                names.append(query.value(0).toString());
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return names;
}

// Copies the template to `path` when it holds exactly `migrations`; false leaves seeding to them.
bool copySeedTemplate(const QString &path, const QList<HandlerRegistry::Migration> &migrations)
{
    SeedTemplate &seeded = sharedSeedTemplate();
    QMutexLocker lock(&seeded.mutex);
    if (seeded.path.isEmpty()) {
        return false;
    }
    // The sample data is dated from the day it was seeded: a run that crosses midnight seeds
    // afresh rather than hand yesterday's "today" to a test that reads the clock now.
    if (QFileInfo(seeded.path).lastModified().date() != QDate::currentDate()) {
        return false;
    }
    if (!seeded.migrations) {
        seeded.migrations = migrationsIn(seeded.path);
    }
    QStringList wanted;
    for (const HandlerRegistry::Migration &migration : migrations) {
        wanted.append(migration.name);
    }
    if (wanted != *seeded.migrations) {
        return false;
    }
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
        QFile::remove(path + suffix);
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    return QFile::copy(seeded.path, path);
}

const QString sessionInvalidText = QStringLiteral("SESSION_INVALID\nSessão inválida ou terminada. Volte a entrar.");
} // namespace

SampleBackend::SampleBackend(HandlerRegistry registry)
    : m_registry(std::move(registry))
    , m_log([](const QString &line) { QTextStream(stderr) << line << Qt::endl; })
{
}

QList<HandlerRegistry::Migration> SampleBackend::migrations() const
{
    QList<HandlerRegistry::Migration> all{coreMigration(), sessionUseMigration(), appliedOperationMigration(),
                                            appliedOwnerMigration(), appliedFingerprintMigration()};
    all += m_registry.migrations();
    return all;
}

bool SampleBackend::open(const QString &path, bool reset)
{
    const QList<HandlerRegistry::Migration> all = migrations();
    if ((reset || !QFile::exists(path)) && copySeedTemplate(path, all)) {
        return m_store.open(path, false, all);
    }
    return m_store.open(path, reset, all);
}

void SampleBackend::setSeedTemplate(const QString &path)
{
    SeedTemplate &seeded = sharedSeedTemplate();
    QMutexLocker lock(&seeded.mutex);
    seeded.path = path;
    seeded.migrations.reset();
}

QString SampleBackend::seedTemplate()
{
    SeedTemplate &seeded = sharedSeedTemplate();
    QMutexLocker lock(&seeded.mutex);
    return seeded.path;
}

SoapReply SampleBackend::busyReply(const QString &operation)
{
    return errorReply(operation, QStringLiteral("Erro_Ocupado"), QStringLiteral("O serviço está ocupado. Tente de novo."));
}

SoapReply SampleBackend::errorReply(const QString &operation, const QString &code, const QString &text)
{
    Fields row{{QStringLiteral("Erro"), QStringLiteral("1")},
               {QStringLiteral("Erro_Texto"), text},
               {QStringLiteral("Codigo_Erro"), code}};
    if (operation == u"Mob") {
        // The point of sale reads a refusal from Status.
        row.prepend({QStringLiteral("Status"), QStringLiteral("ERROR")});
        return SoapReply::mob(SoapReply::record(row, QStringLiteral("Table")));
    }
    if (operation == u"JQ") {
        return SoapReply::jqRows({row});
    }
    return SoapReply::fault(code + QLatin1Char('\n') + text);
}

std::optional<SessionInfo> SampleBackend::sessionFor(const QString &id) const
{
    if (id.isEmpty()) {
        return std::nullopt;
    }
    // A session unused for a day has ended; the client then signs in again.
    QSqlQuery query(database());
    query.prepare(QStringLiteral("SELECT user_name, company, language FROM sessions WHERE id = ? "
                                 "AND COALESCE(last_used_at, created_at) > datetime('now', ?)"));
    query.addBindValue(id);
    query.addBindValue(QStringLiteral("-%1 seconds").arg(sessionIdleSeconds));
    if (!query.exec() || !query.next()) {
        return std::nullopt;
    }
    SessionInfo found{id, query.value(0).toString(), query.value(1).toString(), query.value(2).toString()};
    QSqlQuery touch(database());
    touch.prepare(QStringLiteral("UPDATE sessions SET last_used_at = CURRENT_TIMESTAMP WHERE id = ?"));
    touch.addBindValue(id);
    touch.exec();
    return found;
}

SoapReply SampleBackend::handle(const SoapRequest &request)
{
    if (request.method == "GET") {
        const QString path = QString::fromUtf8(request.path).section(QLatin1Char('?'), 0, 0);
        const std::optional<HandlerRegistry::Handler> get = m_registry.findGet(path);
        if (!get || path.contains(QStringLiteral(".."))) {
            return SoapReply{404, "not found", "text/plain"};
        }
        HandlerContext context(request, database(), SessionInfo{});
        try {
            return (*get)(context);
        } catch (const std::exception &) {
            return SoapReply{404, "not found", "text/plain"};
        }
    }
    if (!request.wellFormed || request.operation.isEmpty()) {
        m_log(QStringLiteral("malformed request refused"));
        return SoapReply::fault(QStringLiteral("Erro_Request: pedido SOAP mal formado."));
    }
    const QString jobOperation = request.field(QStringLiteral("Operation"));
    const std::optional<HandlerRegistry::Entry> entry =
        m_registry.find(request.operation, request.action, request.version, jobOperation);
    if (!entry && !jobOperation.isEmpty() && m_registry.knowsAction(request.operation, request.action)) {
        m_log(QStringLiteral("unknown operation: %1 %2 %3").arg(request.operation, request.action, jobOperation));
        return errorReply(request.operation, QStringLiteral("ACTION_UNKNOWN"),
                          QStringLiteral("Operação desconhecida: %1").arg(jobOperation));
    }
    if (!entry) {
        m_log(QStringLiteral("unknown action: %1 %2 %3").arg(request.operation, request.action, request.version));
        return errorReply(request.operation, QStringLiteral("ACTION_UNKNOWN"),
                          QStringLiteral("Ação desconhecida: %1").arg(request.action));
    }
    if (request.action == u"Pos.Report") {
        return PosPayloadForm::reformed(dispatch(request, *entry), m_reportForm);
    }
    return dispatch(request, *entry);
}

SoapReply SampleBackend::dispatch(const SoapRequest &request, const HandlerRegistry::Entry &entry)
{
    SessionInfo session;
    if (entry.needsSession) {
        const std::optional<SessionInfo> found = sessionFor(request.session);
        if (!found) {
            return SoapReply::fault(sessionInvalidText);
        }
        session = *found;
    }
    QSqlDatabase db = database();
    const QString jobOperation = request.field(QStringLiteral("Operation"));
    const bool once = entry.kind == HandlerRegistry::Kind::Write && !request.comId.isEmpty();
    if (!db.transaction()) {
        return SoapReply::fault(QStringLiteral("Erro_Database: a base de dados não está disponível."));
    }
    try {
        HandlerContext context(request, db, session);
        if (once) {
            QSqlQuery stored = context.exec(
                QStringLiteral("SELECT status, body, content_type, operation, action, job_operation, user_name, "
                               "company, fingerprint FROM applied_requests WHERE com_id = ?"),
                {request.comId});
            if (stored.next()) {
                db.rollback();
                // A repeat belongs to the company and the program that sent it, not to whoever
                // is signed in now: a till's pending close is resent by the next cashier.
                if (stored.value(7).toString() != session.company) {
                    m_log(QStringLiteral("%1 %2: ComId %3 of another company refused")
                              .arg(request.operation, request.action, request.comId));
                    return errorReply(request.operation, QStringLiteral("Erro_ComId"),
                                      QStringLiteral("Este pedido não foi aceite: o seu identificador pertence a "
                                                     "outra empresa."));
                }
                // Only the very request first applied gets its reply: a repeat that changed a
                // field, the query or the operation would be told "done" for what was not done.
                const QString storedPrint = stored.value(8).toString();
                if (stored.value(3).toString() != request.operation || stored.value(4).toString() != request.action
                    || stored.value(5).toString() != jobOperation
                    || (!storedPrint.isEmpty() && storedPrint != request.fingerprint)) {
                    m_log(QStringLiteral("%1 %2: ComId %3 repeated with another request refused")
                              .arg(request.operation, request.action, request.comId));
                    return errorReply(request.operation, QStringLiteral("Erro_ComId"),
                                      QStringLiteral("Este pedido não foi aceite: o identificador %1 já foi usado num "
                                                     "pedido diferente.")
                                          .arg(request.comId));
                }
                return SoapReply{stored.value(0).toInt(), stored.value(1).toByteArray(),
                                 stored.value(2).toByteArray()};
            }
        }
        const SoapReply reply = entry.handler(context);
        if (once) {
            context.exec(QStringLiteral("INSERT INTO applied_requests (com_id, operation, action, job_operation, "
                                        "status, body, content_type, user_name, company, fingerprint) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         {request.comId, request.operation, request.action, jobOperation, reply.status, reply.body,
                          QString::fromUtf8(reply.contentType), session.user, session.company,
                          request.fingerprint});
        }
        if (!db.commit()) {
            db.rollback();
            return SoapReply::fault(QStringLiteral("Erro_Database: a alteração não foi gravada."));
        }
        return reply;
    } catch (const HandlerError &e) {
        db.rollback();
        m_log(QStringLiteral("%1 %2 refused: %3").arg(request.operation, request.action, QString::fromUtf8(e.what())));
        return errorReply(request.operation, e.code(), e.text());
    } catch (const std::exception &e) {
        db.rollback();
        m_log(QStringLiteral("%1 %2 failed: %3").arg(request.operation, request.action, QString::fromUtf8(e.what())));
        return SoapReply::fault(QStringLiteral("Erro_Servidor: o pedido falhou."));
    }
}
