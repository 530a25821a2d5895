#include "core/client/write_outbox.h"

#include "core/texts/office_texts.h"
#include "platform/seams.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

#include <utility>

namespace {

const QString connectionName = QStringLiteral("kivo-outbox");

QString &testFile()
{
    static QString path;
    return path;
}

QString &damagedNotice()
{
    static QString notice;
    return notice;
}

enum class Opened
{
    ready,
    unusable,
    // The file is there but is not an outbox SQLite can read (a torn copy, a disk fault).
    damaged,
};

// Makes or brings the table to this program's version; false when the file cannot hold it.
bool prepareTable(QSqlDatabase &database)
{
    QSqlQuery query(database);
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) {
        return false;
    }
    const int version = query.value(0).toInt();
    query.finish();
    const bool made = query.exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS outbox (id INTEGER PRIMARY KEY AUTOINCREMENT, area TEXT NOT NULL, "
        "endpoint TEXT NOT NULL, company TEXT NOT NULL, user TEXT NOT NULL, record TEXT NOT NULL, "
        "action TEXT NOT NULL, com_id TEXT NOT NULL, request TEXT NOT NULL, fingerprint TEXT NOT NULL, "
        "stamp TEXT NOT NULL DEFAULT '', kept_at INTEGER NOT NULL, state TEXT NOT NULL DEFAULT 'unanswered', "
        "baseline TEXT NOT NULL DEFAULT '', UNIQUE (area, endpoint, company, user, com_id))"));
    if (!made) {
        qWarning().noquote() << QStringLiteral("outbox: cannot make its table:") << query.lastError().text();
        return false;
    }
    if (version >= WriteOutbox::schemaVersion) {
        return true;
    }
    // A file of the first version has its rows but no baseline column.
    bool hasBaseline = false;
    if (query.exec(QStringLiteral("PRAGMA table_info(outbox)"))) {
        while (query.next()) {
            hasBaseline = hasBaseline || query.value(1).toString() == u"baseline";
        }
    }
    if (!hasBaseline
        && !query.exec(QStringLiteral("ALTER TABLE outbox ADD COLUMN baseline TEXT NOT NULL DEFAULT ''"))) {
        qWarning().noquote() << QStringLiteral("outbox: cannot bring its table up to date:") << query.lastError().text();
        return false;
    }
    return query.exec(QStringLiteral("PRAGMA user_version = %1").arg(WriteOutbox::schemaVersion));
}

Opened openAt(const QString &path, QSqlDatabase &database)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return Opened::unusable;
    }
    if (!QFile::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            return Opened::unusable;
        }
        file.close();
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    database = QSqlDatabase::contains(connectionName)
        ? QSqlDatabase::database(connectionName, false)
        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    database.setDatabaseName(path);
    // Another program of the same user may hold the file for a moment.
    database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=3000"));
    if (!database.open()) {
        qWarning().noquote() << QStringLiteral("outbox: cannot open") << path << database.lastError().text();
        return Opened::unusable;
    }
    QSqlQuery query(database);
    // A settled row is overwritten, and the log shrinks back, so a settled request leaves no
    // readable trace in the file or beside it.
    query.exec(QStringLiteral("PRAGMA secure_delete=ON"));
    query.exec(QStringLiteral("PRAGMA journal_size_limit=0"));
    if (!query.exec(QStringLiteral("PRAGMA journal_mode=WAL"))) {
        const QSqlError why = query.lastError();
        database.close();
        qWarning().noquote() << QStringLiteral("outbox: cannot read") << path << why.text();
        // SQLite's codes for a file that is not a database (26) or is damaged (11).
        const QString code = why.nativeErrorCode();
        return code == u"26" || code == u"11" ? Opened::damaged : Opened::unusable;
    }
    query.finish();
    if (!prepareTable(database)) {
        const bool readable = QSqlQuery(database).exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        database.close();
        return readable ? Opened::unusable : Opened::damaged;
    }
    return Opened::ready;
}

// Opens the file (made 0600 before SQLite first writes it) and its table; an invalid handle
// when it cannot be used. A damaged file is moved aside, kept for support, and a new one started.
QSqlDatabase outboxDatabase()
{
    if (QSqlDatabase::contains(connectionName)) {
        QSqlDatabase open = QSqlDatabase::database(connectionName);
        if (open.isOpen()) {
            return open;
        }
    }
    const QString path = WriteOutbox::filePath();
    QSqlDatabase database;
    Opened opened = openAt(path, database);
    if (opened == Opened::damaged) {
        const QString aside = path + QStringLiteral(".damaged-")
            + QDateTime::fromMSecsSinceEpoch(Clock::nowMillis()).toString(QStringLiteral("yyyyMMdd-HHmmss"));
        const bool moved = QFile::rename(path, aside);
        for (const QString &end : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            if (QFile::exists(path + end) && !QFile::rename(path + end, aside + end)) {
                QFile::remove(path + end);
            }
        }
        qWarning().noquote() << QStringLiteral("outbox: damaged file moved to") << aside << moved;
        if (moved) {
            opened = openAt(path, database);
            if (opened == Opened::ready) {
                damagedNotice() = officeTexts().ui(QStringLiteral("outboxDamaged"));
            }
        }
    }
    return opened == Opened::ready ? database : QSqlDatabase();
}

// A null text binds as SQL NULL; every column holds text, empty at least.
QString sqlText(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

void bindOwner(QSqlQuery &query, const WriteOutbox::Owner &owner)
{
    query.bindValue(QStringLiteral(":area"), sqlText(owner.area));
    query.bindValue(QStringLiteral(":endpoint"), sqlText(owner.endpoint));
    query.bindValue(QStringLiteral(":company"), sqlText(owner.company));
    query.bindValue(QStringLiteral(":user"), sqlText(owner.user));
}

const QString ownerClause =
    QStringLiteral("area = :area AND endpoint = :endpoint AND company = :company AND user = :user");

QList<OutboxWrite> selectWrites(const WriteOutbox::Owner &owner, const QString &extra,
                                const QList<std::pair<QString, QString>> &values)
{
    QList<OutboxWrite> writes;
    QSqlDatabase database = outboxDatabase();
    if (!database.isValid()) {
        return writes;
    }
    QSqlQuery query(database);
    query.prepare(QStringLiteral("SELECT record, action, com_id, request, stamp, kept_at, baseline FROM outbox WHERE ")
                  + ownerClause + extra + QStringLiteral(" ORDER BY id"));
    bindOwner(query, owner);
    for (const auto &[name, value] : values) {
        query.bindValue(name, sqlText(value));
    }
    if (!query.exec()) {
        qWarning().noquote() << QStringLiteral("outbox: cannot read:") << query.lastError().text();
        return writes;
    }
    while (query.next()) {
        writes.append(OutboxWrite{query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                                  query.value(3).toString(), query.value(4).toString(), query.value(5).toLongLong(),
                                  query.value(6).toString()});
    }
    return writes;
}

} // namespace

QString OutboxWrite::fingerprint() const
{
    return QString::fromLatin1(QCryptographicHash::hash(request.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString OutboxWrite::officeRequest(const QString &query, const Row &fields)
{
    QJsonArray pairs;
    for (const auto &[name, value] : fields) {
        pairs.append(QJsonArray{name, value});
    }
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("query"), query}, {QStringLiteral("fields"), pairs}})
            .toJson(QJsonDocument::Compact));
}

std::optional<OutboxWrite::OfficeRequest> OutboxWrite::readOfficeRequest(const QString &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    if (!object.value(QStringLiteral("query")).isString() || !object.value(QStringLiteral("fields")).isArray()) {
        return std::nullopt;
    }
    OfficeRequest request{object.value(QStringLiteral("query")).toString(), Row()};
    for (const QJsonValue &entry : object.value(QStringLiteral("fields")).toArray()) {
        const QJsonArray pair = entry.toArray();
        if (pair.size() != 2 || !pair.at(0).isString() || !pair.at(1).isString()) {
            return std::nullopt;
        }
        request.fields.insert(pair.at(0).toString(), pair.at(1).toString());
    }
    return request;
}

WriteOutbox::WriteOutbox(Owner owner)
    : m_owner(std::move(owner))
{
}

WriteOutbox::Kept WriteOutbox::keep(const OutboxWrite &write) const
{
    if (write.request.size() > maxRequestChars) {
        return Kept::tooLarge;
    }
    if (holdsSecret(write.request)) {
        return Kept::holdsSecret;
    }
    QSqlDatabase database = outboxDatabase();
    if (!database.isValid() || !database.transaction()) {
        return Kept::storeUnavailable;
    }
    QSqlQuery remove(database);
    remove.prepare(QStringLiteral("DELETE FROM outbox WHERE ") + ownerClause + QStringLiteral(" AND com_id = :com_id"));
    bindOwner(remove, m_owner);
    remove.bindValue(QStringLiteral(":com_id"), sqlText(write.comId));
    QSqlQuery insert(database);
    insert.prepare(QStringLiteral(
        "INSERT INTO outbox (area, endpoint, company, user, record, action, com_id, request, fingerprint, stamp, "
        "kept_at, baseline) VALUES (:area, :endpoint, :company, :user, :record, :action, :com_id, :request, "
        ":fingerprint, :stamp, :kept_at, :baseline)"));
    bindOwner(insert, m_owner);
    insert.bindValue(QStringLiteral(":record"), sqlText(write.record));
    insert.bindValue(QStringLiteral(":action"), sqlText(write.action));
    insert.bindValue(QStringLiteral(":com_id"), sqlText(write.comId));
    insert.bindValue(QStringLiteral(":request"), sqlText(write.request));
    insert.bindValue(QStringLiteral(":fingerprint"), write.fingerprint());
    insert.bindValue(QStringLiteral(":stamp"), sqlText(write.stamp));
    insert.bindValue(QStringLiteral(":kept_at"), write.keptAtMs > 0 ? write.keptAtMs : Clock::nowMillis());
    insert.bindValue(QStringLiteral(":baseline"), sqlText(write.baseline));
    if (!remove.exec() || !insert.exec() || !database.commit()) {
        qWarning().noquote() << QStringLiteral("outbox: cannot keep a write:") << insert.lastError().text();
        database.rollback();
        return Kept::storeUnavailable;
    }
    return Kept::kept;
}

void WriteOutbox::settle(const QString &comId) const
{
    QSqlDatabase database = outboxDatabase();
    if (!database.isValid()) {
        return;
    }
    QSqlQuery remove(database);
    remove.prepare(QStringLiteral("DELETE FROM outbox WHERE ") + ownerClause + QStringLiteral(" AND com_id = :com_id"));
    bindOwner(remove, m_owner);
    remove.bindValue(QStringLiteral(":com_id"), sqlText(comId));
    if (!remove.exec()) {
        qWarning().noquote() << QStringLiteral("outbox: cannot settle a write:") << remove.lastError().text();
    }
}

QList<OutboxWrite> WriteOutbox::all(const QString &action) const
{
    if (action.isEmpty()) {
        return selectWrites(m_owner, QString(), {});
    }
    return selectWrites(m_owner, QStringLiteral(" AND action = :action"), {{QStringLiteral(":action"), action}});
}

std::optional<OutboxWrite> WriteOutbox::byComId(const QString &comId) const
{
    const QList<OutboxWrite> found =
        selectWrites(m_owner, QStringLiteral(" AND com_id = :com_id"), {{QStringLiteral(":com_id"), comId}});
    return found.isEmpty() ? std::nullopt : std::optional<OutboxWrite>(found.constFirst());
}

std::optional<OutboxWrite> WriteOutbox::forRecord(const QString &action, const QString &record) const
{
    const QList<OutboxWrite> found =
        selectWrites(m_owner, QStringLiteral(" AND action = :action AND record = :record"),
                     {{QStringLiteral(":action"), action}, {QStringLiteral(":record"), record}});
    return found.isEmpty() ? std::nullopt : std::optional<OutboxWrite>(found.constFirst());
}

QString WriteOutbox::notKeptText(Kept kept)
{
    switch (kept) {
    case Kept::kept:
        return QString();
    case Kept::tooLarge:
        return QStringLiteral("Este pedido é grande demais para ficar guardado: se não ficou gravado, terá de o "
                              "fazer de novo.");
    case Kept::storeUnavailable:
        return QStringLiteral("Não foi possível guardar este pedido no computador: se não ficou gravado, terá de o "
                              "fazer de novo.");
    case Kept::holdsSecret:
        return QStringLiteral("Este pedido leva uma senha ou um PIN, que não ficam guardados no computador: se não "
                              "ficou gravado, terá de o fazer de novo.");
    }
    return QString();
}

bool WriteOutbox::isSecretField(const QString &name)
{
    const QString folded = name.toCaseFolded();
    static const QStringList exact{QStringLiteral("senha"), QStringLiteral("pin"), QStringLiteral("pinsim"),
                                   QStringLiteral("desbloqueio"), QStringLiteral("padraodesbloqueio")};
    return exact.contains(folded) || folded.contains(u"password") || folded.contains(u"senha")
        || folded.contains(u"passwd") || folded.startsWith(u"pin_") || folded.endsWith(u"_pin");
}

bool WriteOutbox::holdsSecret(const QString &request)
{
    const std::optional<OutboxWrite::OfficeRequest> office = OutboxWrite::readOfficeRequest(request);
    if (!office) {
        return false;
    }
    for (const auto &[name, value] : office->fields) {
        if (isSecretField(name) && !value.trimmed().isEmpty()) {
            return true;
        }
    }
    return false;
}

QString WriteOutbox::takeDamagedNotice()
{
    outboxDatabase();
    return std::exchange(damagedNotice(), QString());
}

QString WriteOutbox::filePath()
{
    if (!testFile().isEmpty()) {
        return testFile();
    }
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/outbox.sqlite");
}

void WriteOutbox::useFileForTesting(const QString &path)
{
    closeForTesting();
    testFile() = path;
}

void WriteOutbox::closeForTesting()
{
    if (QSqlDatabase::contains(connectionName)) {
        {
            QSqlDatabase database = QSqlDatabase::database(connectionName, false);
            database.close();
        }
        QSqlDatabase::removeDatabase(connectionName);
    }
}

void WriteOutbox::clearForTesting()
{
    QSqlDatabase database = outboxDatabase();
    if (database.isValid()) {
        QSqlQuery(database).exec(QStringLiteral("DELETE FROM outbox"));
    }
}
