/*
 * Reads an order card's code from the camera or from text that the view reports as typed. Both
 * sources end in examine(), which passes each code to classicCommandCode() and closes the page
 * with the first one accepted. m_done marks that an answer was given, and m_lastRejected chooses
 * between the usual help and the one for a refused code. read() wraps all this for callers as a
 * single awaited result.
 */
#include "pos/sale/scanner/classic_command_scanner_screen.h"

#include "core/texts/pos_text.h"
#include "platform/plugins/barcode_scanner.h"
#include "platform/plugins/plugin_registry.h"
#include "platform/ui/navigator.h"
#include "pos/sale/scanner/classic_scanner_view.h"
#include "pos/sale/selector/classic_terminal_selector_data.h"

#include <QVBoxLayout>
#include <QVariant>

namespace {
// Only fills in the help texts; classicCommandCode() decides what is accepted.
const int kCardDigits = 6;
}

ClassicCommandScannerScreen::ClassicCommandScannerScreen(QWidget *parent)
    : QWidget(parent)
    , m_controller(plugin<BarcodeScanner>().createController(formats()))
{
    setObjectName(QStringLiteral("command-scanner-screen"));
    const PosText texts = PosText::of(this);
    ClassicScannerViewSetup setup{texts.ui(QStringLiteral("scanCommand")), texts.ui(QStringLiteral("flash")),
                                  texts.ui(QStringLiteral("switchCamera")), texts.ui(QStringLiteral("back")),
                                  texts.ui(QStringLiteral("hidScannerHelp")), QSize(280, 160)};
    m_view = new ClassicScannerView(m_controller.get(), std::move(setup), this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // Focus given to the page goes on to the view, which is the one that reports typed text.
    setFocusProxy(m_view);
    showHelp();

    connect(m_controller.get(), &BarcodeScannerController::detected, this, &ClassicCommandScannerScreen::examine);
    connect(m_view, &ClassicScannerView::typed, this, [this](const QString &text) { examine({ScannedCode{text}}); });
    connect(m_view, &ClassicScannerView::backRequested, this, [this] {
        if (auto *navigator = Navigator::of(this)) {
            navigator->popRoute(this);
        }
    });
    // Started last, when the view and the connections are ready, so no early detection is missed.
    m_controller->start();
}

ClassicCommandScannerScreen::~ClassicCommandScannerScreen()
{
    // Covers the ways out that accept no code, such as the back button; after an accepted code
    // this is a second stop.
    m_controller->stop();
}

QList<BarcodeFormat> ClassicCommandScannerScreen::formats()
{
    return {BarcodeFormat::qrCode, BarcodeFormat::code39, BarcodeFormat::code128, BarcodeFormat::itf,
            BarcodeFormat::codabar, BarcodeFormat::ean8, BarcodeFormat::ean13};
}

void ClassicCommandScannerScreen::showHelp()
{
    const PosText texts = PosText::of(this);
    const PosText::Values digits{{QStringLiteral("digits"), kCardDigits}};
    m_view->setHelp(m_lastRejected ? texts.ui(QStringLiteral("cardDigitsRequired"), digits)
                                   : texts.ui(QStringLiteral("scanCommandHelp"), digits));
}

void ClassicCommandScannerScreen::examine(const QList<ScannedCode> &codes)
{
    if (m_done) {
        return;
    }
    for (const ScannedCode &code : codes) {
        // Codes without readable text are passed over and leave the help as it is.
        if (!code.rawValue || code.rawValue->trimmed().isEmpty()) {
            continue;
        }
        if (const std::optional<QString> card = classicCommandCode(*code.rawValue)) {
            // Set before stopping and popping, so a detection that still arrives cannot pop a
            // second time.
            m_done = true;
            m_controller->stop();
            if (auto *navigator = Navigator::of(this)) {
                navigator->popRoute(this, QVariant(*card));
            }
            return;
        }
        // The camera may report the same code again and again; the help is rewritten only when the
        // refused text changes.
        if (m_lastRejected != *code.rawValue) {
            m_lastRejected = *code.rawValue;
            showHelp();
        }
    }
}

// Gives the card's code, or nothing when there is no navigator or the page closes without a
// result.
QCoro::Task<std::optional<QString>> ClassicCommandScannerScreen::read(QWidget *owner)
{
    Navigator *navigator = Navigator::of(owner);
    if (!navigator) {
        co_return std::nullopt;
    }
    const RouteResult result = co_await navigator->push(new ClassicCommandScannerScreen);
    if (!result) {
        co_return std::nullopt;
    }
    co_return result->toString();
}
