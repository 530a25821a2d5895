// The camera scanner's decoder, fed with frames of any size and content.
#include "platform/plugins/linux/barcode_frame_decoder.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// Two bytes give the width, one the row padding; the rest are the pixels.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3) {
        return 0;
    }
    LuminanceFrame frame;
    frame.width = 1 + ((data[0] << 8 | data[1]) % 512);
    frame.stride = frame.width + data[2] % 8;
    frame.pixels = QByteArray(reinterpret_cast<const char *>(data + 3), qsizetype(size - 3));
    frame.height = int(frame.pixels.size() / frame.stride);
    static const BarcodeFrameDecoder products({BarcodeFormat::ean13, BarcodeFormat::ean8, BarcodeFormat::code39,
                                              BarcodeFormat::code128, BarcodeFormat::upcA, BarcodeFormat::upcE});
    static const BarcodeFrameDecoder cards({BarcodeFormat::qrCode, BarcodeFormat::itf, BarcodeFormat::codabar});
    (void)products.decode(frame);
    (void)cards.decode(frame);
    return 0;
}
