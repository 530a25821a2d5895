#include "platform/plugins/linux/camera_barcode_scanner.h"

#include "platform/plugins/linux/camera_barcode_scanner_controller.h"

std::unique_ptr<BarcodeScannerController> CameraBarcodeScanner::createController(QList<BarcodeFormat> formats)
{
    return std::make_unique<CameraBarcodeScannerController>(std::move(formats));
}
