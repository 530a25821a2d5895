#include "platform/plugins/linux/barcode_decode_worker.h"

#include <utility>

BarcodeDecodeWorker::BarcodeDecodeWorker(BarcodeFrameDecoder decoder)
    : m_decoder(std::move(decoder))
{
}

void BarcodeDecodeWorker::decode(LuminanceFrame frame)
{
    Q_EMIT decoded(m_decoder.decode(frame));
}
