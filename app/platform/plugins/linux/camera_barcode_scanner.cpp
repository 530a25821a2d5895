// Built into its plug-in module only (see platform/plugins/modules).
#ifdef KIVO_PLUGIN_MODULE

#include "platform/plugins/linux/camera_barcode_scanner.h"

#include "platform/plugins/linux/camera_barcode_scanner_controller.h"

std::unique_ptr<BarcodeScannerController> CameraBarcodeScanner::createController(QList<BarcodeFormat> formats)
{
    return std::make_unique<CameraBarcodeScannerController>(std::move(formats));
}

// The module's entry point, found by PluginModule when the plug-in is first used.
extern "C" Q_DECL_EXPORT Plugin *kivoCreateBarcodeScanner()
{
    return new CameraBarcodeScanner();
}

#endif // KIVO_PLUGIN_MODULE
