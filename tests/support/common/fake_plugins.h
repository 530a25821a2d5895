#pragma once

// Fakes of the nine platform plug-ins, for tests.

#include "platform/plugins/barcode_scanner.h"
#include "platform/plugins/bluetooth_printer.h"
#include "platform/plugins/file_chooser.h"
#include "platform/plugins/preferences_store.h"
#include "platform/plugins/printing.h"
#include "platform/plugins/secure_storage.h"
#include "platform/plugins/text_to_speech.h"
#include "platform/plugins/url_launcher.h"
#include "platform/plugins/web_view.h"

#include <QList>
#include <QStringList>
#include <QMap>
#include <QPointer>
#include <QStringList>

#include <memory>

class FakeFileChooser : public FileChooser
{
public:
    std::optional<PickedFile> nextOpen;
    // The byte limit each open asked for (-1: none).
    QList<qint64> openLimits;
    std::optional<QString> nextSavePath;
    QList<std::pair<QString, QByteArray>> saved;
    // Each save dialog offered: its title and suggested name, cancelled ones included.
    QList<std::pair<QString, QString>> saveDialogs;
    QCoro::Task<std::optional<PickedFile>> openFile(QString title, QStringList filters, qint64 maxBytes = -1) override;
    QCoro::Task<std::optional<QString>> saveFile(QString title, QString suggestedName, QByteArray bytes) override;
};

class FakeWebViewWidget : public WebViewWidget
{
    Q_OBJECT
public:
    using WebViewWidget::WebViewWidget;
    QString html;
    QUrl url;
    void setHtml(const QString &html, const QUrl &baseUrl = {}) override;
    void load(const QUrl &url) override;
};

class FakeWebView : public WebView
{
public:
    QList<QPointer<FakeWebViewWidget>> views;
    WebViewWidget *createView(QWidget *parent) override;
};

class FakeSecureStorage : public SecureStorage
{
public:
    QMap<QString, QString> entries;
    bool failReads = false;
    bool failWrites = false;
    bool missing = false; // no keyring on the system at all
    int writesBeforeFailure = -1; // fail from the (n+1)-th write on; -1 never
    int writeCount = 0;
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;
};

class FakeTextToSpeech : public TextToSpeech
{
public:
    QList<SpeechVoice> availableVoices;
    QList<std::pair<QString, SpeechVoice>> spoken;
    bool fail = false;
    int stops = 0;
    // What the engine was last told; the starting values are a plug-in's own.
    bool awaitCompletion = false;
    double volume = 0.5;
    // The engine settings at the moment of each speak() call.
    QList<std::pair<bool, double>> settingsWhenSpoken;
    QCoro::Task<QList<SpeechVoice>> voices() override;
    QCoro::Task<void> speak(QString text, SpeechVoice voice, double rate) override;
    void stop() override { ++stops; }
    void setAwaitSpeakCompletion(bool wait) override { awaitCompletion = wait; }
    void setVolume(double value) override { volume = value; }
};

// A camera that sees what the test says: `show` reports a detection as the real one would.
class FakeBarcodeScannerController : public BarcodeScannerController
{
public:
    explicit FakeBarcodeScannerController(bool camera);
    bool hasCamera() const override { return m_camera; }
    QWidget *createPreview(QWidget *parent) override;
    void start() override { running = true; }
    void stop() override { running = false; }
    void toggleTorch() override { ++torchToggles; }
    void switchCamera() override { ++cameraSwitches; }

    // One detection of these codes (nullopt: a code without text).
    void show(const QList<std::optional<QString>> &values);

    bool running = false;
    int torchToggles = 0;
    int cameraSwitches = 0;

private:
    bool m_camera;
};

class FakeBarcodeScanner : public BarcodeScanner
{
public:
    bool camera = true;
    QList<QList<BarcodeFormat>> requestedFormats;
    // The controller of the newest page, while that page lives.
    QPointer<FakeBarcodeScannerController> last;
    std::unique_ptr<BarcodeScannerController> createController(QList<BarcodeFormat> formats) override;
};

// Answers as configured and records every call in order ("connect AA:..", "write 12", ...).
class FakeBluetoothPrinter : public BluetoothPrinter
{
public:
    QList<BluetoothDevice> devices;
    QString connectedAddress;
    QByteArray written;
    QStringList calls;
    bool permissionGranted = true;
    bool enabled = true;
    bool failConnect = false;
    bool staysDisconnected = false; // connect answers yes, status says no
    bool failWrite = false;
    bool failDisconnectAfterConnect = false; // raises once a connection was tried
    QString missingOperation;   // this operation raises PluginMissingError
    QCoro::Task<bool> isPermissionGranted() override;
    QCoro::Task<bool> isEnabled() override;
    QCoro::Task<QList<BluetoothDevice>> pairedDevices() override;
    QCoro::Task<bool> connectTo(QString address) override;
    QCoro::Task<bool> isConnected() override;
    QCoro::Task<bool> write(QByteArray bytes) override;
    QCoro::Task<bool> disconnect() override;

private:
    void record(const QString &call);
};

class FakePrinting : public Printing
{
public:
    QList<QByteArray> printed;
    QStringList jobNames; // one per accepted print, beside `printed`
    QList<std::pair<QString, QByteArray>> shared;
    QStringList shareTitles; // the save dialog's title of each shared PDF
    bool accept = true;
    bool opened = true; // whether a program "opened" a shared PDF
    QCoro::Task<bool> printPdf(QByteArray pdf, QString jobName) override;
    QCoro::Task<std::optional<PdfShareOutcome>> sharePdf(QByteArray pdf, QString fileName, QString title) override;
};

class FakePreferencesStore : public PreferencesStore
{
public:
    QMap<QString, QString> values;
    bool failWrites = false;
    bool failReads = false;
    QCoro::Task<std::optional<QString>> getString(QString key) override;
    QCoro::Task<void> setString(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;
};

class FakeUrlLauncher : public UrlLauncher
{
public:
    QList<QUrl> launched;
    bool succeed = true;
    QCoro::Task<bool> launch(QUrl url) override;
};

// Registers a fresh fake for each of the nine plug-ins, in the host's order.
struct FakePlugins
{
    std::shared_ptr<FakeFileChooser> fileChooser = std::make_shared<FakeFileChooser>();
    std::shared_ptr<FakeWebView> webView = std::make_shared<FakeWebView>();
    std::shared_ptr<FakeSecureStorage> secureStorage = std::make_shared<FakeSecureStorage>();
    std::shared_ptr<FakeTextToSpeech> textToSpeech = std::make_shared<FakeTextToSpeech>();
    std::shared_ptr<FakeBarcodeScanner> barcodeScanner = std::make_shared<FakeBarcodeScanner>();
    std::shared_ptr<FakeBluetoothPrinter> bluetoothPrinter = std::make_shared<FakeBluetoothPrinter>();
    std::shared_ptr<FakePrinting> printing = std::make_shared<FakePrinting>();
    std::shared_ptr<FakePreferencesStore> preferences = std::make_shared<FakePreferencesStore>();
    std::shared_ptr<FakeUrlLauncher> urlLauncher = std::make_shared<FakeUrlLauncher>();

    // Replaces whatever the registry holds.
    void install();
};
