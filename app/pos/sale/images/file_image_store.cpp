/*
 * Keeps image files in one folder and does the disk work off the calling thread. An operation
 * checks its key if it has one, copies what it needs into a closure and suspends on a job that
 * runs in a one-thread pool; the coroutine then resumes on the application object's thread. That
 * single worker takes the place of a lock: reads, writes, trimming and clearing do not overlap
 * within one store.
 */
#include "pos/sale/images/file_image_store.h"

#include "platform/seams.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThreadPool>

#include <algorithm>
#include <coroutine>
#include <exception>
#include <filesystem>
#include <functional>
#include <unistd.h>

// Named, not anonymous: coroutine frames hold it, and g++ warns about frames of anonymous types.
namespace FileImageStoreDetail {

// Runs `work` on the store's worker thread and resumes the awaiting coroutine on the thread of
// the application object once it is done.
template <typename T>
class ImageStoreJob
{
public:
    // The closure queued below holds `this`, so the job must stay at one address until it is
    // resumed; a local in the awaiting coroutine's frame does.
    ImageStoreJob(QThreadPool *pool, std::function<T()> work)
        : m_pool(pool)
        , m_work(std::move(work))
    {
    }
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter)
    {
        m_pool->start([this, waiter] {
            try {
                m_result = m_work();
            } catch (...) {
                m_error = std::current_exception();
            }
            // Posted last, after the result or the error is set, because the waiter reads them
            // once resumed. It needs a running event loop on that thread.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
        });
    }
    T await_resume()
    {
        if (m_error) {
            std::rethrow_exception(m_error);
        }
        return std::move(*m_result);
    }

private:
    QThreadPool *m_pool;
    std::function<T()> m_work;
    std::optional<T> m_result;
    std::exception_ptr m_error;
};

} // namespace FileImageStoreDetail

namespace {

// Keys are the cache's hexadecimal digests; anything else could name a path outside the folder.
bool imageStoreKeyIsSafe(const QString &key)
{
    // At least one character is required, so an empty key is refused too, and so is "../x" for its
    // dots and slash.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_]+$"));
    return pattern.match(key).hasMatch();
}

// Deletes oldest first until the folder fits, sparing `keep` even if it alone is over the limit.
// With a limit of 100 and files of 40, 40 and a new 40, the total of 120 drops to 80 after one
// removal and the loop stops. Abandoned temporary files count and age like images.
void imageStoreTrim(const QString &folder, qint64 maxBytes, const QString &keep)
{
    QDir dir(folder);
    QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    qint64 total = 0;
    for (const QFileInfo &file : files) {
        total += file.size();
    }
    if (total <= maxBytes) {
        return;
    }
    std::sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
        const QDateTime ta = a.lastModified();
        const QDateTime tb = b.lastModified();
        return ta != tb ? ta < tb : a.fileName() < b.fileName();
    });
    for (const QFileInfo &file : files) {
        if (total <= maxBytes) {
            break;
        }
        if (file.fileName() == keep) {
            continue;
        }
        // A file that cannot be removed still counts, so the next oldest goes as well.
        if (QFile::remove(file.absoluteFilePath())) {
            total -= file.size();
        }
    }
}

} // namespace

FileImageStore::FileImageStore(QString supportFolder, qint64 maxBytes)
    : m_maxBytes(maxBytes)
    , m_worker(std::make_unique<QThreadPool>())
{
    if (supportFolder.isEmpty()) {
        supportFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    }
    m_folder = QDir(supportFolder).filePath(QString::fromLatin1(folderName));
    m_worker->setMaxThreadCount(1);
}

FileImageStore::~FileImageStore()
{
    // Blocks until the queued jobs have run too, so a write already asked for is still carried
    // out.
    m_worker->waitForDone();
}

QCoro::Task<std::optional<QByteArray>> FileImageStore::read(QString key)
{
    if (!imageStoreKeyIsSafe(key)) {
        co_return std::nullopt;
    }
    const QString path = QDir(m_folder).filePath(key);
    // Jobs are named locals: g++ 12 destroys a temporary awaiter of a co_await twice.
    FileImageStoreDetail::ImageStoreJob<std::optional<QByteArray>> job(m_worker.get(), [path]() -> std::optional<QByteArray> {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.size() > maxFileBytes) {
            return std::nullopt;
        }
        // One byte beyond the limit is asked for, so a file that has outgrown it shows up as
        // 10485761 bytes instead of passing as a cut-off image.
        QByteArray bytes = file.read(maxFileBytes + 1);
        if (bytes.size() > maxFileBytes) {
            return std::nullopt; // grew while being read
        }
        return bytes;
    });
    co_return co_await job;
}

QCoro::Task<bool> FileImageStore::write(QString key, QByteArray bytes)
{
    if (!imageStoreKeyIsSafe(key)) {
        co_return false;
    }
    const qint64 micros = Clock::nowMicros();
    const QString folder = m_folder;
    const qint64 maxBytes = m_maxBytes;
    FileImageStoreDetail::ImageStoreJob<bool> job(m_worker.get(), [folder, maxBytes, key, bytes, micros] {
        if (!QDir().mkpath(folder)) {
            return false;
        }
        const QString target = QDir(folder).filePath(key);
        // The dot cannot occur in a key, so no image has this name, and sharing the folder keeps
        // the rename within one file system.
        const QString temporary = target + QLatin1Char('.') + QString::number(micros) + QStringLiteral(".tmp");
        {
            QFile file(temporary);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                return false;
            }
            // The data is forced to disk before the rename; otherwise a power cut could leave the
            // final name on an empty or partial file.
            bool ok = file.write(bytes) == bytes.size() && file.flush() && ::fsync(file.handle()) == 0;
            // The age that decides eviction is the time of the write as the application sees it.
            ok = ok && file.setFileTime(QDateTime::fromMSecsSinceEpoch(micros / 1000, Qt::UTC),
                                        QFileDevice::FileModificationTime);
            file.close();
            if (!ok) {
                QFile::remove(temporary);
                return false;
            }
        }
        std::error_code error;
        // Replaces an existing target in one step, where QFile::rename would refuse.
        std::filesystem::rename(std::filesystem::path(QFile::encodeName(temporary).toStdString()),
                                std::filesystem::path(QFile::encodeName(target).toStdString()), error);
        if (error) {
            QFile::remove(temporary);
            return false;
        }
        imageStoreTrim(folder, maxBytes, key);
        return true;
    });
    co_return co_await job;
}

QCoro::Task<bool> FileImageStore::clearAll()
{
    const QString folder = m_folder;
    FileImageStoreDetail::ImageStoreJob<bool> job(m_worker.get(), [folder] {
        QDir dir(folder);
        if (dir.exists() && !dir.removeRecursively()) {
            return false;
        }
        return QDir().mkpath(folder);
    });
    co_return co_await job;
}
