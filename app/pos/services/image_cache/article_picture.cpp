/*
 * Decodes cached bytes into a tile image, shrinking large pictures while they are read and
 * answering every failure with a null image.
 */
#include "pos/services/image_cache/article_picture.h"

#include <QBuffer>
#include <QImageReader>
#include <QSize>

QImage ArticlePicture::decode(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (bytes.isEmpty() || !buffer.open(QIODevice::ReadOnly)) {
        return {};
    }
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid()) {
        if (size.isEmpty()) {
            return {};
        }
        if (size.width() > maxSide || size.height() > maxSide) {
            // 4000x3000 becomes 512x384. A 10000x10 strip would scale to 512x0, so each side is
            // kept at 1 or more.
            reader.setScaledSize(size.scaled(maxSide, maxSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
        }
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        return {};
    }
    return image;
}
