/*
 * Turns pictures into 8-bit grey frames and reads a barcode from such a frame with zxing-cpp.
 * luminance() prepares the frame, by its own arithmetic for common 32-bit images and through Qt
 * for the rest, and decode() searches it for the formats given at construction. A frame carries
 * its own copy of the pixels, so it can be handed to another thread.
 */
#include "platform/plugins/linux/barcode_frame_decoder.h"

// Must come before the ZXing headers: it selects the std::string form of Result::text(), in UTF-8,
// that decode() relies on.
#define ZX_USE_UTF8 1
#include <ZXing/BarcodeFormat.h>
#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>

#include <QImage>

namespace {
ZXing::BarcodeFormat zxingFormat(BarcodeFormat format)
{
    switch (format) {
    case BarcodeFormat::ean13:
        return ZXing::BarcodeFormat::EAN13;
    case BarcodeFormat::ean8:
        return ZXing::BarcodeFormat::EAN8;
    case BarcodeFormat::upcA:
        return ZXing::BarcodeFormat::UPCA;
    case BarcodeFormat::upcE:
        return ZXing::BarcodeFormat::UPCE;
    case BarcodeFormat::code39:
        return ZXing::BarcodeFormat::Code39;
    case BarcodeFormat::code128:
        return ZXing::BarcodeFormat::Code128;
    case BarcodeFormat::itf:
        return ZXing::BarcodeFormat::ITF;
    case BarcodeFormat::codabar:
        return ZXing::BarcodeFormat::Codabar;
    case BarcodeFormat::qrCode:
        return ZXing::BarcodeFormat::QRCode;
    }
    // The switch has no default, so a compiler can warn about a new format without a mapping. None
    // adds nothing to the set.
    return ZXing::BarcodeFormat::None;
}
} // namespace

BarcodeFrameDecoder::BarcodeFrameDecoder(QList<BarcodeFormat> formats)
    : m_formats(std::move(formats))
{
}

QList<ScannedCode> BarcodeFrameDecoder::decode(const LuminanceFrame &frame) const
{
    // An empty format list has to stop here, because zxing-cpp takes an empty set to mean every
    // format.
    if (!frame.isValid() || m_formats.isEmpty()) {
        return {};
    }
    ZXing::BarcodeFormats formats;
    for (BarcodeFormat format : m_formats) {
        formats |= zxingFormat(format);
    }
    ZXing::DecodeHints hints;
    hints.setFormats(formats);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    // One symbol per frame: zxing-cpp 1.4.0 aborts the process on an assertion while it drops
    // duplicates among several symbols of one frame, and a single read never compares two.
    hints.setMaxNumberOfSymbols(1);
    // The view only points into the frame's pixels, so the frame must outlive the read. The stride
    // lets it step over padding at row ends.
    const ZXing::ImageView view(reinterpret_cast<const uint8_t *>(frame.pixels.constData()), frame.width, frame.height,
                                ZXing::ImageFormat::Lum, frame.stride);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid()) {
        return {};
    }
    const std::string text = result.text();
    // A symbol read without text still counts as found: the list then holds one code with no
    // value, unlike the empty list for no symbol.
    return {ScannedCode{text.empty() ? std::nullopt
                                     : std::optional<QString>(QString::fromUtf8(text.data(), qsizetype(text.size())))}};
}

LuminanceFrame BarcodeFrameDecoder::luminance(const QImage &image)
{
    if (image.isNull()) {
        return {};
    }
    if (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
        || image.format() == QImage::Format_ARGB32_Premultiplied) {
        // Integer luma: Qt's colour-managed conversion to grey costs tens of milliseconds a frame.
        LuminanceFrame frame;
        frame.width = image.width();
        frame.height = image.height();
        // Rows are written without padding here, so the stride equals the width.
        frame.stride = image.width();
        frame.pixels.resize(qsizetype(frame.width) * frame.height);
        auto *out = reinterpret_cast<uchar *>(frame.pixels.data());
        for (int y = 0; y < frame.height; ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            // The weights 77, 150 and 29 add up to 256, so the shift by 8 brings the sum back to
            // 0..255: white gives 255, pure red 255 * 77 >> 8 = 76.
            for (int x = 0; x < frame.width; ++x) {
                *out++ = uchar((qRed(row[x]) * 77 + qGreen(row[x]) * 150 + qBlue(row[x]) * 29) >> 8);
            }
        }
        return frame;
    }
    const QImage grey = image.format() == QImage::Format_Grayscale8 ? image
                                                                    : image.convertToFormat(QImage::Format_Grayscale8);
    LuminanceFrame frame;
    frame.width = grey.width();
    frame.height = grey.height();
    frame.stride = int(grey.bytesPerLine());
    // Copies the bytes, since `grey` ends with this function. Row padding is copied too, which is
    // why the stride comes from bytesPerLine() and not from the width.
    frame.pixels = QByteArray(reinterpret_cast<const char *>(grey.constBits()), qsizetype(grey.sizeInBytes()));
    return frame;
}
