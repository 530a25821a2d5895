#pragma once

#include <QByteArray>
#include <QMetaType>

// One grey picture: `height` rows of `stride` bytes, of which the first `width` are pixels.
struct LuminanceFrame
{
    QByteArray pixels;
    int width = 0;
    int height = 0;
    int stride = 0;

    // Dimensions that the pixels actually hold.
    bool isValid() const
    {
        return width > 0 && height > 0 && stride >= width && pixels.size() >= qsizetype(stride) * (height - 1) + width;
    }
};

Q_DECLARE_METATYPE(LuminanceFrame)
