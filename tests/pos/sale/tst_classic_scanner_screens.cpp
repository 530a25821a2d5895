// Both camera pages against the fake camera: which detection each accepts, how often, and
// typed entry from a keyboard scanner.
#include "core/texts/pos_locale_controller.h"
#include "platform/ui/navigator.h"
#include "pos/sale/scanner/classic_command_scanner_screen.h"
#include "pos/sale/scanner/classic_scanner_view.h"
#include "pos/sale/scanner/pos_barcode_scanner_screen.h"

#include "fake_plugins.h"
#include "pos_test_environment.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using Detection = QList<std::optional<QString>>;

namespace {
// Shared by the test and the waiting coroutine, so it outlives whichever of the two ends first. A
// page left without a code also gives an empty result, so done is what tells that ending from a
// page still open.
struct ScannerWatch
{
    bool done = false;
    std::optional<QString> result;
};

// Takes out by value, so the coroutine frame holds its own reference after open() has returned.
// The result is stored before done is set, which lets a test that sees done read the result at
// once.
QCoro::Task<void> watchScanner(QCoro::Task<std::optional<QString>> task, std::shared_ptr<ScannerWatch> out)
{
    out->result = co_await std::move(task);
    out->done = true;
}

// A detection entry that carries no text, typed as an optional so that it can stand beside strings
// in a Detection.
std::optional<QString> none()
{
    return std::nullopt;
}
} // namespace

class TestClassicScannerScreens : public QObject
{
    Q_OBJECT

private:
    FakePlugins m_fakes;
    std::unique_ptr<QWidget> m_window;
    Navigator *m_navigator = nullptr;

    // The task is left to run by itself and the outcome arrives through the returned watch. Tests
    // look up the view and the camera straight after this call, so they count on the page being
    // built before the coroutine first suspends.
    std::shared_ptr<ScannerWatch> open(bool card)
    {
        auto out = std::make_shared<ScannerWatch>();
        QWidget *root = m_navigator->currentPage();
        watchScanner(card ? ClassicCommandScannerScreen::read(root) : PosBarcodeScannerScreen::read(root), out);
        return out;
    }

    // Looked up again at each call, because it exists only while a scanner page is in the window;
    // without one the result is null.
    ClassicScannerView *view() const { return m_window->findChild<ClassicScannerView *>(); }

private Q_SLOTS:
    void init()
    {
        resetPosTestEnvironment(m_fakes);
        // The help texts are compared literally in Portuguese, so the language is fixed before any
        // page is built.
        PosLocaleController::useConfiguredCode(QStringLiteral("pt-PT"));
        m_window = std::make_unique<QWidget>();
        m_window->resize(900, 600);
        m_navigator = new Navigator(m_window.get());
        // This label is the bottom route: open() starts the scanner from it, and a route count of
        // 1 means that the scanner page is gone again.
        m_navigator->resetTo(new QLabel(QStringLiteral("sale")));
        m_window->show();
    }

    void cleanup() { m_window.reset(); }

    void productPage_data()
    {
        QTest::addColumn<QList<Detection>>("detections");
        QTest::addColumn<std::optional<QString>>("expected");

        // The empty entry and the blank one are passed over, the third is trimmed to
        // 4006381333931, and X comes too late to count.
        QTest::newRow("first non-blank code, trimmed")
            << QList<Detection>{{none(), QStringLiteral("  "), QStringLiteral(" 4006381333931 "), QStringLiteral("X")}}
            << std::optional<QString>(QStringLiteral("4006381333931"));
        QTest::newRow("only blanks keep scanning, the next detection counts")
            << QList<Detection>{{none(), QStringLiteral(" ")}, {QStringLiteral("ABC")}}
            << std::optional<QString>(QStringLiteral("ABC"));
        // The second detection is shown only if the camera still exists by then; either way the
        // result has to stay 111.
        QTest::newRow("detections after the first are ignored")
            << QList<Detection>{{QStringLiteral("111")}, {QStringLiteral("222")}}
            << std::optional<QString>(QStringLiteral("111"));
    }

    void productPage()
    {
        QFETCH(QList<Detection>, detections);
        QFETCH(std::optional<QString>, expected);
        const auto out = open(false);
        QVERIFY(m_fakes.barcodeScanner->last);
        QCOMPARE(m_fakes.barcodeScanner->requestedFormats.constLast(), PosBarcodeScannerScreen::formats());
        // The QPointer turns null when the controller is deleted. The loop below needs that to
        // avoid a dead camera, and the last check uses it to see that the camera was let go.
        QPointer<FakeBarcodeScannerController> camera = m_fakes.barcodeScanner->last;
        QVERIFY(camera->running);
        QCOMPARE(view()->help(), QStringLiteral("Aponte a câmara para o código de barras do produto."));
        int popped = 0;
        // Counts each return to the sale page alone. A second detection that popped again would
        // raise it to 2, which the result by itself would not show.
        connect(m_navigator, &Navigator::routesChanged, this, [&popped, this] {
            popped += m_navigator->routeCount() == 1 ? 1 : 0;
        });
        for (const Detection &detection : detections) {
            if (camera) {
                camera->show(detection);
            }
        }
        QTRY_VERIFY(out->done);
        QCOMPARE(out->result, expected);
        QCOMPARE(popped, 1);
        QTRY_VERIFY(!camera); // the page released its camera
    }

    void cardPage()
    {
        const auto out = open(true);
        QCOMPARE(m_fakes.barcodeScanner->requestedFormats.constLast(), ClassicCommandScannerScreen::formats());
        auto *page = m_window->findChild<ClassicCommandScannerScreen *>();
        QCOMPARE(view()->help(), QStringLiteral("Aponte a câmara para o QR Code ou código de barras. Esperado: 6 dígitos."));
        // A refused code leaves the page open, is remembered in lastRejected() and replaces the
        // aiming hint with the six-digit rule.
        m_fakes.barcodeScanner->last->show({QStringLiteral("AB12")});
        QVERIFY(!out->done);
        QCOMPARE(page->lastRejected(), std::optional<QString>(QStringLiteral("AB12")));
        QCOMPARE(view()->help(), QStringLiteral("O cartão/comanda deve ter 6 dígitos."));
        // Seven digits are one too many, and lastRejected() moves on from AB12 to this code.
        m_fakes.barcodeScanner->last->show({QStringLiteral("1234567")});
        QCOMPARE(page->lastRejected(), std::optional<QString>(QStringLiteral("1234567")));
        QVERIFY(!out->done);
        // A rejected code before a good one in the same detection does not stop the look.
        m_fakes.barcodeScanner->last->show({none(), QStringLiteral("X9"), QStringLiteral(" 000123 "), QStringLiteral("42")});
        QTRY_VERIFY(out->done);
        // Of the four entries the empty one is skipped, X9 is refused and the third is trimmed and
        // taken. Its leading zeros survive because the code is handled as text; the 42 behind it
        // is not used.
        QCOMPARE(out->result, std::optional<QString>(QStringLiteral("000123")));
    }

    void typedEntryIsADetection_data()
    {
        QTest::addColumn<bool>("card");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("expected");

        QTest::newRow("product: blank is skipped") << false << QStringList{QStringLiteral("   "), QStringLiteral("560123")}
                                                   << QStringLiteral("560123");
        QTest::newRow("card: letters and seven digits are refused")
            << true << QStringList{QStringLiteral("AB12"), QStringLiteral("1234567"), QStringLiteral("000123")}
            << QStringLiteral("000123");
    }

    // Without a camera the page must still accept codes from a reader that types like a keyboard,
    // under the same rules as a camera detection.
    void typedEntryIsADetection()
    {
        QFETCH(bool, card);
        QFETCH(QStringList, typed);
        QFETCH(QString, expected);
        // Has to be set before open(), since the page settles on its no-camera form while it is
        // being built.
        m_fakes.barcodeScanner->camera = false;
        const auto out = open(card);
        auto *noCamera = m_window->findChild<QLabel *>(QStringLiteral("scanner-no-camera"));
        QVERIFY(noCamera);
        QCOMPARE(noCamera->text(), QStringLiteral("Leia o código com o leitor ligado ao dispositivo."));
        QVERIFY(!m_window->findChild<QPushButton *>(QStringLiteral("scanner-torch"))->isEnabled());
        for (const QString &text : typed) {
            // Checks that the texts before this one did not close the page, so a row may hold an
            // acceptable code only in last place.
            QVERIFY(!out->done);
            QLineEdit *entry = view()->entry();
            QTest::keyClicks(entry, text);
            QTest::keyClick(entry, Qt::Key_Return);
            // The field empties after Return whether the text was taken or refused. Otherwise the
            // next scan would be appended, and AB12 followed by 1234567 would read as AB121234567.
            QVERIFY(entry->text().isEmpty());
        }
        QTRY_VERIFY(out->done);
        QCOMPARE(out->result, std::optional<QString>(expected));
    }

    void backGivesNothingAndActionsReachTheCamera()
    {
        const auto out = open(false);
        QPointer<FakeBarcodeScannerController> camera = m_fakes.barcodeScanner->last;
        QTest::mouseClick(m_window->findChild<QPushButton *>(QStringLiteral("scanner-torch")), Qt::LeftButton);
        QTest::mouseClick(m_window->findChild<QPushButton *>(QStringLiteral("scanner-switch-camera")), Qt::LeftButton);
        QCOMPARE(camera->torchToggles, 1);
        QCOMPARE(camera->cameraSwitches, 1);
        QTest::mouseClick(m_window->findChild<QPushButton *>(QStringLiteral("scanner-back")), Qt::LeftButton);
        QTRY_VERIFY(out->done);
        // An empty result is also the initial value of the watch, so this comparison means
        // something only after done has been seen.
        QCOMPARE(out->result, std::nullopt);
    }
};

// The moc include has to follow because the Q_OBJECT class is declared in this source file and not
// in a header.
QTEST_MAIN(TestClassicScannerScreens)
#include "tst_classic_scanner_screens.moc"
