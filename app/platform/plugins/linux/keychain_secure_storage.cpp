/*
 * Reads, writes and removes secrets through asynchronous keychain jobs. Each operation builds a
 * job with makeJob, awaits it in runJob and then inspects the error left in it. Errors that are
 * not an ordinary answer go to fail, which asks the session bus whether a keyring exists at all
 * and throws the matching exception. The service name given at construction is shared by all three
 * operations.
 */
#include "platform/plugins/linux/keychain_secure_storage.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantList>

#include <QCoroDBusPendingCall>
#include <QCoroSignal>
#include <qt6keychain/keychain.h>

#include <memory>

namespace {
// Automatic deletion is off because callers read the error and the text after the job has
// finished. The deleter uses deleteLater, since a coroutine resumed by the finished signal may
// drop the job while that signal is still being delivered. With the insecure fallback off, a
// missing keyring gives an error rather than unencrypted storage.
template <typename Job>
std::unique_ptr<Job, QScopedPointerDeleteLater> makeJob(const QString &service, const QString &key)
{
    std::unique_ptr<Job, QScopedPointerDeleteLater> job(new Job(service));
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Returns normally even when the job failed; the caller must keep the job alive throughout and
// check its error afterwards.
QCoro::Task<void> runJob(QKeychain::Job *job)
{
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
}

// Whether any keyring service is on the session bus, running or startable on demand.
// Asked only after a failure, to tell "no keyring here" from a keyring that refused.
QCoro::Task<bool> keyringOnTheBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        co_return false;
    }
    // Each call waits 5 seconds at most. One listing and up to three owner queries make four
    // calls, so a silent bus can hold the answer back for about 20 seconds.
    const auto ask = [&bus](const QString &method, const QVariantList &arguments) {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                           QStringLiteral("/org/freedesktop/DBus"),
                                                           QStringLiteral("org.freedesktop.DBus"), method);
        call.setArguments(arguments);
        return bus.asyncCall(call, 5000);
    };
    const QStringList services = {QStringLiteral("org.freedesktop.secrets"), QStringLiteral("org.kde.kwalletd5"),
                                  QStringLiteral("org.kde.kwalletd6")};
    QDBusPendingCall listing = ask(QStringLiteral("ListActivatableNames"), {});
    co_await listing;
    const QDBusPendingReply<QStringList> activatable(listing);
    for (const QString &service : services) {
        // A failed listing does not settle the matter: a service that is running without being
        // startable on demand is still found by the owner query below.
        if (!activatable.isError() && activatable.value().contains(service)) {
            co_return true;
        }
        QDBusPendingCall owner = ask(QStringLiteral("NameHasOwner"), {service});
        co_await owner;
        const QDBusPendingReply<bool> running(owner);
        if (!running.isError() && running.value()) {
            co_return true;
        }
    }
    co_return false;
}

// Never returns normally: each path ends in a throw, so callers need no return after awaiting it.
// The job is taken by reference and has to live until then.
QCoro::Task<void> fail(const QKeychain::Job &job)
{
    const QString detail = QStringLiteral("(%1): %2").arg(int(job.error())).arg(job.errorString());
    // When the job itself reports no backend, the short circuit skips the bus queries.
    if (job.error() == QKeychain::NoBackendAvailable || !co_await keyringOnTheBus()) {
        throw PluginMissingError(QStringLiteral("no system keyring ") + detail);
    }
    throw PluginError(QStringLiteral("secure storage failed ") + detail);
}
} // namespace

KeychainSecureStorage::KeychainSecureStorage(QString service)
    : m_service(std::move(service))
{
}

QCoro::Task<std::optional<QString>> KeychainSecureStorage::read(QString key)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    co_await runJob(job.get());
    // An absent key is an ordinary answer, kept apart from a stored empty string.
    if (job->error() == QKeychain::EntryNotFound) {
        co_return std::nullopt;
    }
    if (job->error() != QKeychain::NoError) {
        co_await fail(*job);
    }
    co_return job->textData();
}

QCoro::Task<void> KeychainSecureStorage::write(QString key, QString value)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(value);
    co_await runJob(job.get());
    if (job->error() != QKeychain::NoError) {
        co_await fail(*job);
    }
}

QCoro::Task<void> KeychainSecureStorage::remove(QString key)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    co_await runJob(job.get());
    // Removing a key that is not there counts as success, so a removal can be repeated.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound) {
        co_await fail(*job);
    }
}
