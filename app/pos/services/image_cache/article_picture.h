#pragma once

#include "platform/app_export.h"

#include <QByteArray>
#include <QImage>

// Reads the picture of an article tile from the bytes the image cache holds. A tile is a few
// hundred pixels wide, so a large photo is decoded straight to a smaller size (cheaper, and
// no 50 MB bitmap per tile). Qt's reader refuses a picture whose full decoding would need more
// than its allocation limit.
class APP_EXPORT ArticlePicture
{
public:
    static constexpr int maxSide = 512;

    // A null image when the bytes are no picture this build can read, or too large to decode.
    static QImage decode(const QByteArray &bytes);
};
