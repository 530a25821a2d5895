/*
 * Supplies the out-of-line constructor and destructor of the scanner controllers' base; the parent
 * goes to QObject.
 */
#include "platform/plugins/barcode_scanner_controller.h"

BarcodeScannerController::BarcodeScannerController(QObject *parent)
    : QObject(parent)
{
}

BarcodeScannerController::~BarcodeScannerController() = default;
