/*
 * Joins a scanner controller and the shared camera page into one route that yields a barcode.
 * Camera detections and typed text meet in examine(), which takes the first usable code, stops the
 * camera and pops the route with it; back pops the route without a value. Callers come in through
 * read(), which pushes the page and waits for that pop.
 */
#include "pos/sale/scanner/pos_barcode_scanner_screen.h"

#include "core/texts/pos_text.h"
#include "platform/plugins/barcode_scanner.h"
#include "platform/plugins/plugin_registry.h"
#include "platform/ui/navigator.h"
#include "pos/sale/scanner/classic_scanner_view.h"

#include <QPointer>
#include <QVBoxLayout>
#include <QVariant>

PosBarcodeScannerScreen::PosBarcodeScannerScreen(QWidget *parent)
    : QWidget(parent)
    , m_controller(plugin<BarcodeScanner>().createController(formats()))
{
    setObjectName(QStringLiteral("barcode-scanner-screen"));
    const PosText texts = PosText::of(this);
    ClassicScannerViewSetup setup{texts.ui(QStringLiteral("scanBarcode")), texts.ui(QStringLiteral("flash")),
                                  texts.ui(QStringLiteral("switchCamera")), texts.ui(QStringLiteral("back")),
                                  texts.ui(QStringLiteral("hidScannerHelp")), QSize(280, 150)};
    m_view = new ClassicScannerView(m_controller.get(), std::move(setup), this);
    m_view->setHelp(texts.ui(QStringLiteral("scanBarcodeHelp")));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFocusProxy(m_view);

    connect(m_controller.get(), &BarcodeScannerController::detected, this, &PosBarcodeScannerScreen::examine);
    // Typed text is wrapped as a detection of one code, so it goes through the same check as the
    // camera's.
    connect(m_view, &ClassicScannerView::typed, this, [this](const QString &text) { examine({ScannedCode{text}}); });
    connect(m_view, &ClassicScannerView::backRequested, this, [this] {
        if (auto *navigator = Navigator::of(this)) {
            navigator->popRoute(this);
        }
    });
    // Started last, so the first detection finds the view and the connections in place.
    m_controller->start();
}

PosBarcodeScannerScreen::~PosBarcodeScannerScreen()
{
    // Covers leaving by back, where examine() has not stopped the camera. After an accepted code
    // this is a second stop.
    m_controller->stop();
}

QList<BarcodeFormat> PosBarcodeScannerScreen::formats()
{
    return {BarcodeFormat::ean13, BarcodeFormat::ean8,  BarcodeFormat::code39,
            BarcodeFormat::code128, BarcodeFormat::upcA, BarcodeFormat::upcE};
}

std::optional<QString> PosBarcodeScannerScreen::acceptedCode(const QList<ScannedCode> &codes)
{
    for (const ScannedCode &code : codes) {
        // A missing or blank value is skipped rather than ending the search: none, "  ", " 560 "
        // gives "560".
        if (code.rawValue && !code.rawValue->trimmed().isEmpty()) {
            return code.rawValue->trimmed();
        }
    }
    return std::nullopt;
}

void PosBarcodeScannerScreen::examine(const QList<ScannedCode> &codes)
{
    if (m_done) {
        return;
    }
    const std::optional<QString> code = acceptedCode(codes);
    if (!code) {
        return;
    }
    // Set before the stop and the pop, so a detection or Enter that still arrives cannot pop the
    // route a second time.
    m_done = true;
    m_controller->stop();
    if (auto *navigator = Navigator::of(this)) {
        navigator->popRoute(this, QVariant(*code));
    }
}

QCoro::Task<std::optional<QString>> PosBarcodeScannerScreen::read(QWidget *owner)
{
    Navigator *navigator = Navigator::of(owner);
    if (!navigator) {
        co_return std::nullopt;
    }
    const RouteResult result = co_await navigator->push(new PosBarcodeScannerScreen);
    // Going back gives no value, so the caller sees the same empty result as when there is no
    // Navigator.
    if (!result) {
        co_return std::nullopt;
    }
    co_return result->toString();
}
