#pragma once

#include "platform/app_export.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>

class FileImageStore;
namespace Async {
template <typename T>
class SharedOutcome;
}

// Product images of the article tiles: fetched once over HTTP(S), then kept in memory (the 64
// most recently used) and on disk. Concurrent loads of one image share one disk read and at
// most one download. Failures are thrown: ProductImageError, Async::DeadlineExceeded. A
// failure is remembered too: the image is asked again only in another session or once
// `failureRetry` has passed, never on each redraw of the tiles.
class APP_EXPORT ProductImageCache
{
public:
    static constexpr int memoryCapacity = 64;
    static constexpr qint64 maxImageBytes = 10 * 1024 * 1024;
    static constexpr std::chrono::milliseconds defaultDeadline{20000};
    static constexpr std::chrono::milliseconds failureRetry{std::chrono::minutes(5)};

    // The one cache of the process, made at first use.
    static ProductImageCache &shared();
    static std::shared_ptr<FileImageStore> createImageStore();

    explicit ProductImageCache(std::shared_ptr<FileImageStore> store);
    ~ProductImageCache();
    ProductImageCache(const ProductImageCache &) = delete;
    ProductImageCache &operator=(const ProductImageCache &) = delete;

    // The image's bytes. `scope` keeps apart the images of different back ends and companies;
    // `session` is the sign-in the failures remembered belong to. The address is requested as
    // parsed, never turned back into text and read again.
    QCoro::Task<QByteArray> load(QString scope, QUrl address, QString session = QString());
    // Forgets loads in flight, failures and memory entries, then empties the disk folder.
    QCoro::Task<void> clearAll();

    static QString keyFor(const QString &scope, const QString &address);

    // Total deadline of one download.
    void setDeadline(std::chrono::milliseconds deadline);
    std::shared_ptr<FileImageStore> store() const;
    bool inMemory(const QString &key) const;

private:
    struct State;
    static QCoro::Task<void> runLoad(std::shared_ptr<State> state, QString key, QUrl url, QString session,
                                     std::shared_ptr<Async::SharedOutcome<QByteArray>> pending);
    static QCoro::Task<QByteArray> read(std::shared_ptr<State> state, QString key, QUrl url);
    static QCoro::Task<QByteArray> download(std::shared_ptr<State> state, QUrl url);

    std::shared_ptr<State> m_state;
};
