#pragma once

#include "platform/plugins/barcode_scanner_controller.h"
#include "platform/plugins/plugin.h"
#include "platform/plugins/scanned_code.h"

#include <QList>

#include <memory>

// The camera barcode and QR scanner: hands each scanning page a controller of its own.
class APP_EXPORT BarcodeScanner : public Plugin
{
public:
    QString pluginName() const override { return QStringLiteral("barcode_scanner"); }
    // A controller reading only `formats`; not started yet.
    virtual std::unique_ptr<BarcodeScannerController> createController(QList<BarcodeFormat> formats) = 0;
};
