#pragma once

#include "platform/plugins/barcode_scanner.h"

// The camera scanner of this system: Qt Multimedia for the picture, zxing-cpp for the codes.
class APP_EXPORT CameraBarcodeScanner : public BarcodeScanner
{
public:
    std::unique_ptr<BarcodeScannerController> createController(QList<BarcodeFormat> formats) override;
};
