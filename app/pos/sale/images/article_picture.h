#pragma once

#include "platform/app_export.h"

#include <QByteArray>
#include <QFuture>
#include <QImage>

// Reads the picture of an article tile from the bytes the image cache holds. A tile is a few
// hundred pixels wide, so a large photo is decoded straight to a smaller size (cheaper, and
// no 50 MB bitmap per tile). What a picture announces is not trusted: a GIF announces its
// first frame but decodes to its whole logical screen, so the size checked is the larger one.
class APP_EXPORT ArticlePicture
{
public:
    static constexpr int maxSide = 512;
    // The most pixels a picture may need while it is decoded (64 MB as 32-bit pixels).
    static constexpr qint64 maxDecodedPixels = 4096LL * 4096;
    // A reader that decodes straight to a smaller size may announce this many times more.
    static constexpr qint64 scaledDecodeFactor = 64;
    // Pictures decoded at the same time, so a page of tiles cannot add up.
    static constexpr int maxParallelDecodes = 2;

    // A null image when the bytes are no picture this build can read, or too large to decode.
    static QImage decode(const QByteArray &bytes);
    // The same on a small pool of worker threads, away from the user interface.
    static QFuture<QImage> decodeInBackground(QByteArray bytes);
};
