#pragma once

// A QR code's modules for whoever draws them: the point of sale's paper and the sample back
// end's hand-written PDF. Header only, so the back end needs nothing of the application.

#include <QByteArray>

#include <qrencode.h>

#include <memory>

namespace QrModules {

using Code = std::unique_ptr<QRcode, decltype(&QRcode_free)>;

// The code of `data` at `level`, the smallest version that holds it; null when none does.
inline Code encode(const QByteArray &data, QRecLevel level)
{
    return {QRcode_encodeData(int(data.size()), reinterpret_cast<const unsigned char *>(data.constData()), 0, level),
            &QRcode_free};
}

// `run(row, column, length)` for every run of dark modules in a row: one rectangle per run,
// so no hairline shows between neighbours.
template <typename Run>
void forEachDarkRun(const QRcode &code, Run &&run)
{
    const auto dark = [&code](int row, int column) { return (code.data[row * code.width + column] & 1) != 0; };
    for (int row = 0; row < code.width; ++row) {
        int column = 0;
        while (column < code.width) {
            if (!dark(row, column)) {
                ++column;
                continue;
            }
            const int start = column;
            while (column < code.width && dark(row, column)) {
                ++column;
            }
            run(row, start, column - start);
        }
    }
}

} // namespace QrModules
