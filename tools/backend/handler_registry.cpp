/*
 * Keeps the handlers in hash tables keyed by operation, action and a third part, and the
 * migrations and GET prefixes in lists that keep the order of registration. The areas fill it
 * through sampleBackend(); after that find() goes from the most specific entry to the most general
 * one. An empty version is stored as an empty third part, which find() and actions() rely on.
 */
#include "handler_registry.h"

#include "handlers/handler_areas.h"

// An empty version leaves the closing bar in place: JQ, Admin and no version give "JQ|Admin|".
QString HandlerRegistry::key(const QString &operation, const QString &action, const QString &version)
{
    return operation + QLatin1Char('|') + action + QLatin1Char('|') + version;
}

void HandlerRegistry::add(const QString &operation, const QString &action, const QString &version, Kind kind,
                          Handler handler)
{
    const QString k = key(operation, action, version);
    Q_ASSERT_X(!m_entries.contains(k), "HandlerRegistry::add", qPrintable(k));
    m_entries.insert(k, Entry{std::move(handler), kind, true});
}

void HandlerRegistry::addOperation(const QString &operation, const QString &action, const QString &jobOperation,
                                   Kind kind, Handler handler)
{
    const QString k = key(operation, action, jobOperation);
    Q_ASSERT_X(!m_jobOperations.contains(k), "HandlerRegistry::addOperation", qPrintable(k));
    m_jobOperations.insert(k, Entry{std::move(handler), kind, true});
}

void HandlerRegistry::addWithoutSession(const QString &operation, const QString &action, Kind kind, Handler handler)
{
    m_entries.insert(key(operation, action, QString()), Entry{std::move(handler), kind, false});
}

void HandlerRegistry::addMigration(Migration migration)
{
    m_migrations.append(std::move(migration));
}

void HandlerRegistry::addGet(const QString &prefix, Handler handler)
{
    m_gets.append({prefix, std::move(handler)});
}

std::optional<HandlerRegistry::Handler> HandlerRegistry::findGet(const QString &path) const
{
    // The first registered prefix that fits wins, so a longer prefix has to be added before a
    // shorter one that it starts with.
    for (const auto &[prefix, handler] : m_gets) {
        if (path.startsWith(prefix)) {
            return handler;
        }
    }
    return std::nullopt;
}

std::optional<HandlerRegistry::Entry> HandlerRegistry::find(const QString &operation, const QString &action,
                                                            const QString &version, const QString &jobOperation) const
{
    // A handler for the job's Operation value wins whatever the version is.
    if (!jobOperation.isEmpty()) {
        if (auto it = m_jobOperations.constFind(key(operation, action, jobOperation)); it != m_jobOperations.cend()) {
            return it.value();
        }
    }
    if (auto it = m_entries.constFind(key(operation, action, version)); it != m_entries.cend()) {
        return it.value();
    }
    // The last resort is the entry without a version, which answers versions that have no handler
    // of their own.
    if (auto it = m_entries.constFind(key(operation, action, QString())); it != m_entries.cend()) {
        return it.value();
    }
    return std::nullopt;
}

QStringList HandlerRegistry::actions(const QString &operation, const QString &prefix) const
{
    QStringList out;
    const QString head = operation + QLatin1Char('|') + prefix;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        // A key that ends in a bar has an empty version; versioned entries are passed over.
        if (it.key().startsWith(head) && it.key().endsWith(QLatin1Char('|'))) {
            out.append(it.key().section(QLatin1Char('|'), 1, 1));
        }
    }
    // A hash has no fixed order, so sorting keeps the answer the same from run to run.
    out.sort();
    return out;
}

bool HandlerRegistry::knowsAction(const QString &operation, const QString &action) const
{
    // The closing bar makes the action match whole: "Read" does not find "ReadAddress".
    const QString prefix = operation + QLatin1Char('|') + action + QLatin1Char('|');
    for (const QHash<QString, Entry> *entries : {&m_entries, &m_jobOperations}) {
        for (auto it = entries->cbegin(); it != entries->cend(); ++it) {
            if (it.key().startsWith(prefix)) {
                return true;
            }
        }
    }
    return false;
}

HandlerRegistry HandlerRegistry::sampleBackend()
{
    HandlerRegistry registry;
    registerAllAreas(registry);
    return registry;
}
