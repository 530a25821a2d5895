#pragma once

#include "platform/plugins/linux/barcode_frame_decoder.h"
#include "platform/plugins/linux/luminance_frame.h"
#include "platform/plugins/scanned_code.h"

#include <QList>
#include <QObject>

// Lives on the decoding thread; the controller talks to it only through queued signals,
// so neither side ever touches the other across threads.
class BarcodeDecodeWorker : public QObject
{
    Q_OBJECT
public:
    explicit BarcodeDecodeWorker(BarcodeFrameDecoder decoder);

public Q_SLOTS:
    void decode(LuminanceFrame frame);

Q_SIGNALS:
    void decoded(QList<ScannedCode> codes);

private:
    BarcodeFrameDecoder m_decoder;
};
