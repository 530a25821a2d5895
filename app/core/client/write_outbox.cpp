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

// Whether the file was last found written by a newer program, and whether that was said.
bool &newerFile()
{
    static bool newer = false;
    return newer;
}

bool &newerTold()
{
    static bool told = false;
    return told;
}

// Whether the open connection logs in a WAL beside the file (another program held it so): a
// settle then checkpoints it, so the log keeps no settled request.
bool &inWal()
{
    static bool wal = false;
    return wal;
}

enum class Opened
{
    ready,
    unusable,
    // The file is there but is not an outbox SQLite can read (a torn copy, a disk fault).
    damaged,
    // Written by a newer program: left as it is, for that program.
    newer,
};

// SQLite's codes for a file that is not a database (26) or is damaged (11, and its extended codes).
bool isDamage(const QSqlError &error)
{
    bool read = false;
    const int code = error.nativeErrorCode().toInt(&read);
    return read && ((code & 0xff) == 26 || (code & 0xff) == 11);
}

// The schema version in the file's header, read without opening it through SQLite (which would
// write to it); 0 when the file is empty or not an SQLite file.
int headerVersion(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QByteArray header = file.read(64);
    if (header.size() < 64 || !header.startsWith(QByteArrayLiteral("SQLite"))) {
        return 0;
    }
    const auto byte = [&header](int at) { return quint32(quint8(header.at(at))); };
    return int(byte(60) << 24 | byte(61) << 16 | byte(62) << 8 | byte(63));
}

void dropConnection()
{
    if (QSqlDatabase::contains(connectionName)) {
        {
            QSqlDatabase database = QSqlDatabase::database(connectionName, false);
            database.close();
        }
        QSqlDatabase::removeDatabase(connectionName);
    }
    inWal() = false;
}

// Makes or brings the table to this program's version; false when the file cannot hold it.
bool prepareTable(QSqlDatabase &database)
{
    QSqlQuery query(database);
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) {
        return false;
    }
    const int version = query.value(0).toInt();
    query.finish();
    if (version > WriteOutbox::schemaVersion) {
        return false;
    }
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

// Opens the connection and readies the file for this program's writes.
Opened prepareConnection(QSqlDatabase &database, const QString &path)
{
    if (!database.open()) {
        qWarning().noquote() << QStringLiteral("outbox: cannot open") << path << database.lastError().text();
        return Opened::unusable;
    }
    QSqlQuery query(database);
    // A newer program's file is read for its version only, never written.
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) {
        const QSqlError why = query.lastError();
        qWarning().noquote() << QStringLiteral("outbox: cannot read") << path << why.text();
        return isDamage(why) ? Opened::damaged : Opened::unusable;
    }
    const bool newer = query.value(0).toInt() > WriteOutbox::schemaVersion;
    query.finish();
    if (newer) {
        return Opened::newer;
    }
    // A settled row is overwritten in place, and the rollback journal that held it for the
    // moment of the change is deleted with it: a settled request leaves no readable trace in the
    // file or beside it, even after a kill. The table is small, so its journal costs nothing.
    query.exec(QStringLiteral("PRAGMA secure_delete=ON"));
    query.exec(QStringLiteral("PRAGMA journal_size_limit=0"));
    if (!query.exec(QStringLiteral("PRAGMA journal_mode=DELETE")) || !query.next()) {
        const QSqlError why = query.lastError();
        // An older program holding the file in WAL keeps it so until it lets go.
        if (isDamage(why) || !query.exec(QStringLiteral("PRAGMA journal_mode")) || !query.next()) {
            qWarning().noquote() << QStringLiteral("outbox: cannot read") << path << why.text();
            return isDamage(why) ? Opened::damaged : Opened::unusable;
        }
    }
    inWal() = query.value(0).toString().compare(u"wal", Qt::CaseInsensitive) == 0;
    query.finish();
    if (!prepareTable(database)) {
        const bool readable = QSqlQuery(database).exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        return readable ? Opened::unusable : Opened::damaged;
    }
    // A file opened read-only passes every read: it is usable only when it takes a write.
    if (!query.exec(QStringLiteral("PRAGMA user_version=%1").arg(WriteOutbox::schemaVersion))) {
        qWarning().noquote() << QStringLiteral("outbox: cannot write") << path << query.lastError().text();
        return Opened::unusable;
    }
    return Opened::ready;
}

Opened openAt(const QString &path, QSqlDatabase &database)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return Opened::unusable;
    }
    if (headerVersion(path) > WriteOutbox::schemaVersion) {
        return Opened::newer;
    }
    if (!QFile::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            return Opened::unusable;
        }
        file.close();
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    dropConnection();
    Opened opened = Opened::ready;
    {
        QSqlDatabase opening = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        opening.setDatabaseName(path);
        // Another program of the same user may hold the file for a moment.
        opening.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=3000"));
        opened = prepareConnection(opening, path);
        if (opened == Opened::ready) {
            database = opening;
        }
    }
    if (opened != Opened::ready) {
        dropConnection();
    }
    return opened;
}

// Moves a damaged file aside (kept for support, with its journal or log), starts a new one and
// says so once; the same whether found at start or while the program runs.
Opened setAsideAndStartAgain(const QString &path, QSqlDatabase &database)
{
    dropConnection();
    const QString aside = path + QStringLiteral(".damaged-")
        + QDateTime::fromMSecsSinceEpoch(Clock::nowMillis()).toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const bool moved = QFile::rename(path, aside);
    for (const QString &end : {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
        if (QFile::exists(path + end) && !QFile::rename(path + end, aside + end)) {
            QFile::remove(path + end);
        }
    }
    qWarning().noquote() << QStringLiteral("outbox: damaged file moved to") << aside << moved;
    if (!moved) {
        return Opened::unusable;
    }
    const Opened opened = openAt(path, database);
    if (opened == Opened::ready) {
        damagedNotice() = QStringLiteral("outboxDamaged");
    }
    return opened;
}

// Opens the file (made 0600 before SQLite first writes it) and its table; an invalid handle
// when it cannot be used, tried again at the next use. A damaged file is moved aside, kept for
// support, and a new one started; a newer program's file is left untouched.
QSqlDatabase outboxDatabase()
{
    if (QSqlDatabase::contains(connectionName)) {
        QSqlDatabase open = QSqlDatabase::database(connectionName, false);
        if (open.isOpen()) {
            return open;
        }
    }
    const QString path = WriteOutbox::filePath();
    QSqlDatabase database;
    Opened opened = openAt(path, database);
    if (opened == Opened::damaged) {
        opened = setAsideAndStartAgain(path, database);
    }
    newerFile() = opened == Opened::newer;
    if (newerFile() && !std::exchange(newerTold(), true)) {
        damagedNotice() = QStringLiteral("outboxNewer");
    }
    return opened == Opened::ready ? database : QSqlDatabase();
}

// After a statement failed: a file damaged while open is set aside as at start (true, to try
// once more in the new file); any other failure lets the connection go, so the next use opens
// the file again.
bool recoverFrom(const QSqlError &error)
{
    if (isDamage(error)) {
        QSqlDatabase database;
        return setAsideAndStartAgain(WriteOutbox::filePath(), database) == Opened::ready;
    }
    dropConnection();
    return false;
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

std::optional<QSqlError> selectOnce(const WriteOutbox::Owner &owner, const QString &extra,
                                    const QList<std::pair<QString, QString>> &values, QList<OutboxWrite> &writes)
{
    QSqlDatabase database = outboxDatabase();
    if (!database.isValid()) {
        return QSqlError(QStringLiteral("outbox-unavailable"));
    }
    QSqlQuery query(database);
    if (!query.prepare(QStringLiteral("SELECT record, action, com_id, request, stamp, kept_at FROM outbox WHERE ")
                       + ownerClause + extra + QStringLiteral(" ORDER BY id"))) {
        return query.lastError();
    }
    bindOwner(query, owner);
    for (const auto &[name, value] : values) {
        query.bindValue(name, sqlText(value));
    }
    if (!query.exec()) {
        return query.lastError();
    }
    while (query.next()) {
        writes.append(OutboxWrite{query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                                  query.value(3).toString(), query.value(4).toString(), query.value(5).toLongLong()});
    }
    if (query.lastError().isValid()) {
        writes.clear();
        return query.lastError();
    }
    return std::nullopt;
}

QList<OutboxWrite> selectWrites(const WriteOutbox::Owner &owner, const QString &extra,
                                const QList<std::pair<QString, QString>> &values)
{
    QList<OutboxWrite> writes;
    std::optional<QSqlError> failed = selectOnce(owner, extra, values, writes);
    if (failed && recoverFrom(*failed)) {
        failed = selectOnce(owner, extra, values, writes);
    }
    if (failed && failed->type() != QSqlError::NoError) {
        qWarning().noquote() << QStringLiteral("outbox: cannot read:") << failed->text();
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

namespace {

// One try at keeping `write`: the error of the statement that failed, or none.
std::optional<QSqlError> keepOnce(const WriteOutbox::Owner &owner, const OutboxWrite &write)
{
    QSqlDatabase database = outboxDatabase();
    if (!database.isValid()) {
        return QSqlError(QStringLiteral("outbox-unavailable"));
    }
    if (!database.transaction()) {
        return database.lastError();
    }
    QSqlQuery remove(database);
    QSqlQuery insert(database);
    const bool prepared =
        remove.prepare(QStringLiteral("DELETE FROM outbox WHERE ") + ownerClause + QStringLiteral(" AND com_id = :com_id"))
        && insert.prepare(QStringLiteral(
            "INSERT INTO outbox (area, endpoint, company, user, record, action, com_id, request, fingerprint, stamp, "
            "kept_at, baseline) VALUES (:area, :endpoint, :company, :user, :record, :action, :com_id, :request, "
            ":fingerprint, :stamp, :kept_at, :baseline)"));
    if (!prepared) {
        const QSqlError why = remove.lastError().isValid() ? remove.lastError() : insert.lastError();
        database.rollback();
        return why;
    }
    bindOwner(remove, owner);
    remove.bindValue(QStringLiteral(":com_id"), sqlText(write.comId));
    bindOwner(insert, owner);
    insert.bindValue(QStringLiteral(":record"), sqlText(write.record));
    insert.bindValue(QStringLiteral(":action"), sqlText(write.action));
    insert.bindValue(QStringLiteral(":com_id"), sqlText(write.comId));
    insert.bindValue(QStringLiteral(":request"), sqlText(write.request));
    insert.bindValue(QStringLiteral(":fingerprint"), write.fingerprint());
    insert.bindValue(QStringLiteral(":stamp"), sqlText(write.stamp));
    insert.bindValue(QStringLiteral(":kept_at"), write.keptAtMs > 0 ? write.keptAtMs : Clock::nowMillis());
    // The column of an earlier version, kept for its files and no longer read.
    insert.bindValue(QStringLiteral(":baseline"), QStringLiteral(""));
    if (!remove.exec()) {
        const QSqlError why = remove.lastError();
        database.rollback();
        return why;
    }
    if (!insert.exec()) {
        const QSqlError why = insert.lastError();
        database.rollback();
        return why;
    }
    if (!database.commit()) {
        const QSqlError why = database.lastError();
        database.rollback();
        return why;
    }
    return std::nullopt;
}

std::optional<QSqlError> settleOnce(const WriteOutbox::Owner &owner, const QString &comId)
{
    QSqlDatabase database = outboxDatabase();
    if (!database.isValid()) {
        return QSqlError(QStringLiteral("outbox-unavailable"));
    }
    QSqlQuery remove(database);
    if (!remove.prepare(QStringLiteral("DELETE FROM outbox WHERE ") + ownerClause + QStringLiteral(" AND com_id = :com_id"))) {
        return remove.lastError();
    }
    bindOwner(remove, owner);
    remove.bindValue(QStringLiteral(":com_id"), sqlText(comId));
    if (!remove.exec()) {
        return remove.lastError();
    }
    if (inWal()) {
        // The log would keep the settled request until some later checkpoint.
        QSqlQuery(database).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    return std::nullopt;
}

} // namespace

WriteOutbox::Kept WriteOutbox::keep(const OutboxWrite &write) const
{
    if (write.request.size() > maxRequestChars) {
        return Kept::tooLarge;
    }
    if (write.carriesSecret || holdsSecret(write.request)) {
        return Kept::holdsSecret;
    }
    std::optional<QSqlError> failed = keepOnce(m_owner, write);
    // A file damaged since it was opened is set aside as at start, and the write kept in the new one.
    if (failed && recoverFrom(*failed)) {
        failed = keepOnce(m_owner, write);
    }
    if (failed) {
        qWarning().noquote() << QStringLiteral("outbox: cannot keep a write:") << failed->text();
        return newerFile() ? Kept::newerFile : Kept::storeUnavailable;
    }
    return Kept::kept;
}

void WriteOutbox::settle(const QString &comId) const
{
    std::optional<QSqlError> failed = settleOnce(m_owner, comId);
    if (failed && recoverFrom(*failed)) {
        failed = settleOnce(m_owner, comId);
    }
    if (failed) {
        qWarning().noquote() << QStringLiteral("outbox: cannot settle a write:") << failed->text();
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
    case Kept::newerFile:
        return QStringLiteral("O registo das gravações por confirmar deste computador é de uma versão mais recente "
                              "do programa e esta não o altera: este pedido não fica guardado. Se não ficou gravado, "
                              "terá de o fazer de novo.");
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
    const QString key = takeNoticeKey();
    return key.isEmpty() ? QString() : officeTexts().ui(key);
}

QString WriteOutbox::takeNoticeKey()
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
    dropConnection();
    newerFile() = false;
    newerTold() = false;
}

void WriteOutbox::clearForTesting()
{
    QSqlDatabase database = outboxDatabase();
    if (database.isValid()) {
        QSqlQuery(database).exec(QStringLiteral("DELETE FROM outbox"));
    }
}
