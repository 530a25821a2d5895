/*
 * Keeps unanswered writes in two places: a process-wide hash by scope, which all() reads, and one
 * JSON text per scope in the secure store. put() and remove() change the hash at once and then
 * start a task that stores the scope's whole list again, while load() brings the stored list into
 * the hash. An object holds nothing but its scope, so those made for the same scope share one
 * list.
 */
#include "core/client/office_pending_writes.h"

#include "platform/plugins/plugin_registry.h"
#include "platform/plugins/secure_storage.h"
#include "platform/ui/task_runner.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace {
// Every list of this run, by scope and then by key and id.
QHash<QString, QHash<QString, OfficePendingWrites::Write>> &officePendingRun()
{
    static QHash<QString, QHash<QString, OfficePendingWrites::Write>> run;
    return run;
}

// The scopes whose stored list this run has read: from then on the run's list is the newer.
QSet<QString> &officePendingLoaded()
{
    static QSet<QString> loaded;
    return loaded;
}

// An empty text means that nothing is left to keep, and the entry is removed. A std::exception
// from the store ends here as a warning; the caller has already changed the run's list and does
// not wait for the result.
QCoro::Task<void> officePendingStore(QString key, QString text)
{
    try {
        if (text.isEmpty()) {
            co_await plugin<SecureStorage>().remove(std::move(key));
        } else {
            co_await plugin<SecureStorage>().write(std::move(key), std::move(text));
        }
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("unanswered writes: secure store unavailable:") << e.what();
    }
}
} // namespace

OfficePendingWrites::OfficePendingWrites(QString scope)
    : m_scope(std::move(scope))
{
}

QList<OfficePendingWrites::Write> OfficePendingWrites::all() const
{
    // QHash keeps no order, so the writes come in no particular sequence. An unknown scope gives
    // an empty list without creating an entry for it.
    return officePendingRun().value(m_scope).values();
}

void OfficePendingWrites::put(Write write)
{
    // The id is part of the entry, so two writes of the same key stand side by side, while the
    // same key and id replace the earlier one. It must be built before `write` is moved from.
    const QString entry = write.key + QLatin1Char(' ') + write.comId;
    officePendingRun()[m_scope].insert(entry, std::move(write));
    save();
}

void OfficePendingWrites::remove(const QString &key, const QString &comId)
{
    // find() is used because operator[] would create a list for an unknown scope. When nothing was
    // removed, nothing is stored again.
    auto found = officePendingRun().find(m_scope);
    if (found == officePendingRun().end() || !found->remove(key + QLatin1Char(' ') + comId)) {
        return;
    }
    save();
}

QCoro::Task<void> OfficePendingWrites::load()
{
    // Copied into the coroutine, since this object may be gone when the read returns; no member is
    // used after the co_await.
    const QString scope = m_scope;
    if (officePendingLoaded().contains(scope)) {
        co_return;
    }
    std::optional<QString> stored;
    bool read = true;
    try {
        stored = co_await plugin<SecureStorage>().read(recordKey(scope));
    } catch (const std::exception &e) {
        read = false;
        qWarning().noquote() << QStringLiteral("unanswered writes: secure store unavailable:") << e.what();
    }
    // Not read: the next editor tries again.
    if (!read || officePendingLoaded().contains(scope)) {
        // The second look at the set covers another load() of this scope that finished while this
        // one was waiting.
        co_return;
    }
    // Marked even when nothing was stored, so that an empty entry is not read again in this run.
    officePendingLoaded().insert(scope);
    if (!stored) {
        co_return;
    }
    QHash<QString, Write> &writes = officePendingRun()[scope];
    for (Write &write : readRecord(*stored)) {
        writes.insert(write.key + QLatin1Char(' ') + write.comId, std::move(write));
    }
}

void OfficePendingWrites::save() const
{
    // The text is made before the task starts, so it holds the list as it stands at this call,
    // whatever changes while the store is working.
    const QList<Write> writes = all();
    TaskRunner::run(nullptr, officePendingStore(recordKey(m_scope), writes.isEmpty() ? QString() : recordText(writes)));
}

QString OfficePendingWrites::recordKey(const QString &scope)
{
    // The hash gives a name of fixed length, 64 hex digits, whatever characters the scope
    // contains, and the scope itself does not appear in it.
    return QStringLiteral("office.write.pending.")
        + QString::fromLatin1(QCryptographicHash::hash(scope.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString OfficePendingWrites::recordText(const QList<Write> &writes)
{
    QJsonArray list;
    for (const Write &write : writes) {
        QJsonArray fields;
        // Fields are stored as pairs, such as ["qty","2"], to keep the order in which the row
        // yields them; a QJsonObject would sort them by name.
        for (const auto &[name, value] : write.fields) {
            fields.append(QJsonArray{name, value});
        }
        list.append(QJsonObject{{QStringLiteral("key"), write.key},
                                {QStringLiteral("kind"), write.kind},
                                {QStringLiteral("comId"), write.comId},
                                {QStringLiteral("target"), write.target},
                                {QStringLiteral("content"), write.content},
                                {QStringLiteral("action"), write.action},
                                {QStringLiteral("query"), write.query},
                                {QStringLiteral("fields"), fields}});
    }
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

QList<OfficePendingWrites::Write> OfficePendingWrites::readRecord(const QString &text)
{
    QList<Write> writes;
    // Text that is not a JSON array yields an empty array here, and so an empty result rather than
    // an exception.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    for (const QJsonValue &entry : document.array()) {
        const QJsonObject object = entry.toObject();
        // The values are matched by position, so they must follow the order of Write's members. A
        // missing one reads as an empty string or 0.
        Write write{object.value(QStringLiteral("key")).toString(),  object.value(QStringLiteral("kind")).toInt(),
                    object.value(QStringLiteral("comId")).toString(), object.value(QStringLiteral("target")).toString(),
                    object.value(QStringLiteral("content")).toString(), object.value(QStringLiteral("action")).toString(),
                    object.value(QStringLiteral("query")).toString(), Row()};
        for (const QJsonValue &field : object.value(QStringLiteral("fields")).toArray()) {
            const QJsonArray pair = field.toArray();
            write.fields.insert(pair.at(0).toString(), pair.at(1).toString());
        }
        // A record without its id or action cannot be sent again as it was.
        if (!write.key.isEmpty() && !write.comId.isEmpty() && !write.action.isEmpty()) {
            writes.append(std::move(write));
        }
    }
    return writes;
}

void OfficePendingWrites::forgetRunForTesting()
{
    // Both are cleared together: with the scope still marked as loaded, load() would return
    // without reading the store.
    officePendingRun().clear();
    officePendingLoaded().clear();
}
