// The camera scanner: one decode of a 1280x720 frame holding an EAN-13, beside the grey
// copy of the same frame that the UI thread makes before handing it over. CPU time: the
// decode waits for nothing.
#include "bench_rows.h"
#include "bench_table.h"

#include "platform/plugins/linux/barcode_frame_decoder.h"
#include "pos/sale/scanner/pos_barcode_scanner_screen.h"

#define ZX_USE_UTF8 1
#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QImage>
#include <QPainter>

namespace {
// A camera-sized colour frame with the code in its middle.
const QImage &benchFrame()
{
    static const QImage frame = [] {
        const ZXing::BitMatrix matrix =
            ZXing::MultiFormatWriter(ZXing::BarcodeFormat::EAN13).setMargin(10).encode("4006381333931", 420, 160);
        QImage code(matrix.width(), matrix.height(), QImage::Format_RGB32);
        for (int y = 0; y < matrix.height(); ++y) {
            for (int x = 0; x < matrix.width(); ++x) {
                code.setPixel(x, y, matrix.get(x, y) ? qRgb(20, 20, 20) : qRgb(240, 240, 235));
            }
        }
        QImage out(1280, 720, QImage::Format_RGB32);
        out.fill(QColor(205, 205, 200));
        QPainter painter(&out);
        painter.drawImage(QPoint((1280 - code.width()) / 2, (720 - code.height()) / 2), code);
        return out;
    }();
    return frame;
}

void benchDecode(benchmark::State &state)
{
    const LuminanceFrame grey = BarcodeFrameDecoder::luminance(benchFrame());
    const BarcodeFrameDecoder decoder(PosBarcodeScannerScreen::formats());
    for (auto _ : state) {
        if (decoder.decode(grey).isEmpty()) {
            state.SkipWithError("the decoder found no code");
            break;
        }
    }
}

void benchGreyCopy(benchmark::State &state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(BarcodeFrameDecoder::luminance(benchFrame()));
    }
}
} // namespace

void registerScannerBenchmarks()
{
    benchmark::RegisterBenchmark("scanner/decode/1280x720", benchDecode)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("scanner/grey_copy/1280x720", benchGreyCopy)->Unit(benchmark::kMillisecond);
    BenchTable::add({"scanner decode 1280x720 vs its grey copy", "scanner/decode/1280x720", "scanner/grey_copy/1280x720",
                     std::nullopt, std::nullopt, true});
}
