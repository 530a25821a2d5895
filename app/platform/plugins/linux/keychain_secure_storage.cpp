#include "platform/plugins/linux/keychain_secure_storage.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

#include <memory>

namespace {
template <typename Job>
std::unique_ptr<Job, QScopedPointerDeleteLater> makeJob(const QString &service, const QString &key)
{
    std::unique_ptr<Job, QScopedPointerDeleteLater> job(new Job(service));
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

QCoro::Task<void> runJob(QKeychain::Job *job)
{
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
}

[[noreturn]] void fail(const QKeychain::Job &job)
{
    throw PluginError(QStringLiteral("secure storage failed (%1): %2").arg(int(job.error())).arg(job.errorString()));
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
    if (job->error() == QKeychain::EntryNotFound) {
        co_return std::nullopt;
    }
    if (job->error() != QKeychain::NoError) {
        fail(*job);
    }
    co_return job->textData();
}

QCoro::Task<void> KeychainSecureStorage::write(QString key, QString value)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(value);
    co_await runJob(job.get());
    if (job->error() != QKeychain::NoError) {
        fail(*job);
    }
}

QCoro::Task<void> KeychainSecureStorage::remove(QString key)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    co_await runJob(job.get());
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound) {
        fail(*job);
    }
}
