#pragma once

#include "platform/app_export.h"
#include "platform/plugins/linux/luminance_frame.h"
#include "platform/plugins/scanned_code.h"

#include <QList>

class QImage;

// Finds the codes of the given formats in one grey frame with zxing-cpp. Pure and
// re-entrant, so the camera controller runs it on a worker thread.
class APP_EXPORT BarcodeFrameDecoder
{
public:
    explicit BarcodeFrameDecoder(QList<BarcodeFormat> formats);

    // The code found in the frame (at most one); an invalid frame gives none.
    QList<ScannedCode> decode(const LuminanceFrame &frame) const;
    // The grey copy of any picture, rows kept at the image's own stride.
    static LuminanceFrame luminance(const QImage &image);

private:
    QList<BarcodeFormat> m_formats;
};
