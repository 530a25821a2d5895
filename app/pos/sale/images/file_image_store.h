#pragma once

#include "platform/app_export.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class QThreadPool;

// The disk layer of the product image cache: one file per image, named by its key, holding
// the bytes exactly as downloaded. File work runs on a private worker thread, one operation at
// a time in the order asked, so a write queued after a clear lands in the new folder.
class APP_EXPORT FileImageStore
{
public:
    static constexpr const char *folderName = "pos_product_images_v1";
    // A long-running till would otherwise fill its disk; the oldest images go first.
    static constexpr qint64 defaultMaxBytes = 256LL * 1024 * 1024;
    // No download is larger; a bigger file was not written by the cache and is never read whole.
    static constexpr qint64 maxFileBytes = 10 * 1024 * 1024;

    // `supportFolder` is the application-support folder; empty means the platform's.
    explicit FileImageStore(QString supportFolder = {}, qint64 maxBytes = defaultMaxBytes);
    ~FileImageStore();
    FileImageStore(const FileImageStore &) = delete;
    FileImageStore &operator=(const FileImageStore &) = delete;

    QString folder() const { return m_folder; }
    qint64 maxBytes() const { return m_maxBytes; }

    // The file's bytes, or nothing when there is no file (or it cannot be read, or is over
    // maxFileBytes).
    QCoro::Task<std::optional<QByteArray>> read(QString key);
    // Writes through a temporary file, so a reader never sees a partial image; then removes
    // the oldest files while the folder holds more than maxBytes. Returns false on failure.
    QCoro::Task<bool> write(QString key, QByteArray bytes);
    // Deletes the folder with everything in it and creates it again, empty.
    QCoro::Task<bool> clearAll();

private:
    QString m_folder;
    qint64 m_maxBytes;
    std::unique_ptr<QThreadPool> m_worker;
};
