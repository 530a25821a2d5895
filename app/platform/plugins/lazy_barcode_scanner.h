#pragma once

#include "platform/plugins/barcode_scanner.h"
#include "platform/plugins/plugin_module.h"

// The camera scanner from the Multimedia module, loaded when the first scanning page opens.
// Without the module a page gets a controller without a camera and relies on typed entry.
class APP_EXPORT LazyBarcodeScanner : public BarcodeScanner
{
public:
    LazyBarcodeScanner();
    std::unique_ptr<BarcodeScannerController> createController(QList<BarcodeFormat> formats) override;
    PluginModule &module() { return m_module; }

private:
    PluginModule m_module;
};
