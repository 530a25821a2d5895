/*
 * Turns encoded picture bytes into an image no larger than a tile needs. The announced size is
 * checked before any pixels are read, the reader is asked to shrink while it decodes if its format
 * can, and whatever still comes out too big is scaled down afterwards. The background variant runs
 * the same steps on a shared pool with few threads and hands the result over through a future.
 */
#include "pos/sale/images/article_picture.h"

#include <QBuffer>
#include <QImageIOHandler>
#include <QImageReader>
#include <QPromise>
#include <QSize>
#include <QThreadPool>

#include <memory>

namespace {

// A GIF's logical screen: what Qt's reader allocates for every frame, whatever the frame says.
QSize gifScreenSize(const QByteArray &bytes)
{
    if (bytes.size() < 10 || !(bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))) {
        return {};
    }
    const auto byte = [&bytes](int i) { return int(uchar(bytes.at(i))); };
    // Both sides are 16-bit little-endian: bytes 0x40 0x01 at 6 and 7 give 64 + 256 = 320 pixels
    // of width.
    return QSize(byte(6) | byte(7) << 8, byte(8) | byte(9) << 8);
}

qint64 pixels(QSize size)
{
    // Widened before multiplying, since 65535 x 65535 overflows a 32-bit int.
    return qint64(size.width()) * size.height();
}

QThreadPool &decodePool()
{
    static QThreadPool *pool = [] {
        auto *created = new QThreadPool; // lives as long as the process; never waited for at exit
        created->setMaxThreadCount(ArticlePicture::maxParallelDecodes);
        return created;
    }();
    return *pool;
}

} // namespace

QImage ArticlePicture::decode(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (bytes.isEmpty() || !buffer.open(QIODevice::ReadOnly)) {
        return {};
    }
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    QSize size = reader.size();
    // A zero side is refused here; a size the reader cannot tell is invalid and goes on to the
    // read.
    if (size.isValid() && size.isEmpty()) {
        return {};
    }
    if (reader.format() == "gif") {
        size = size.expandedTo(gifScreenSize(bytes));
    }
    const bool scalesWhileDecoding = reader.supportsOption(QImageIOHandler::ScaledSize);
    if (size.isValid()) {
        const qint64 bound = scalesWhileDecoding ? maxDecodedPixels * scaledDecodeFactor : maxDecodedPixels;
        if (pixels(size) > bound) {
            return {};
        }
        if (scalesWhileDecoding && (size.width() > maxSide || size.height() > maxSide)) {
            // 4000 x 3000 becomes 512 x 384; 10000 x 10 would round down to 512 x 0, so each side
            // is held at one or more.
            reader.setScaledSize(size.scaled(maxSide, maxSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
        }
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        return {};
    }
    // Whatever the reader announced, the tile never keeps more than it shows.
    if (image.width() > maxSide || image.height() > maxSide) {
        const QSize fitted = image.size().scaled(maxSide, maxSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        image = image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

QFuture<QImage> ArticlePicture::decodeInBackground(QByteArray bytes)
{
    auto promise = std::make_shared<QPromise<QImage>>();
    QFuture<QImage> future = promise->future();
    promise->start();
    decodePool().start([promise, bytes = std::move(bytes)] {
        promise->addResult(decode(bytes));
        promise->finish();
    });
    return future;
}
