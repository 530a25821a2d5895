/*
 * Passes controller creation on to a scanner held in a plug-in module. When the plug-in is
 * missing, the caller gets an inert controller instead of an exception.
 */
#include "platform/plugins/lazy_barcode_scanner.h"

#include <QLabel>

namespace {
class NoCameraController : public BarcodeScannerController
{
public:
    bool hasCamera() const override { return false; }
    // An empty label, so the page still has a widget to lay out; its parent owns it.
    QWidget *createPreview(QWidget *parent) override { return new QLabel(parent); }
    void start() override {}
    void stop() override {}
    void toggleTorch() override {}
    void switchCamera() override {}
};
} // namespace

LazyBarcodeScanner::LazyBarcodeScanner()
    : m_module(QStringLiteral("kivo_camera_scanner"), QByteArrayLiteral("kivoCreateBarcodeScanner"),
               QStringLiteral("The camera scanner is not available on this system"))
{
}

std::unique_ptr<BarcodeScannerController> LazyBarcodeScanner::createController(QList<BarcodeFormat> formats)
{
    try {
        return m_module.get<BarcodeScanner>().createController(std::move(formats));
    } catch (const PluginMissingError &error) {
        qWarning("%s", error.what());
        return std::make_unique<NoCameraController>();
    }
}
