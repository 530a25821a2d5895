// Built into its plug-in module only (see platform/plugins/modules).
#ifdef KIVO_PLUGIN_MODULE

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

#endif // KIVO_PLUGIN_MODULE
