/*
 * Test doubles for the platform plug-ins: a test sets public fields to choose each outcome, the
 * code under test calls through the plug-in interfaces, and the test then reads what was recorded.
 * No coroutine here awaits anything, so with QCoro's eager tasks the result is ready when the call
 * returns, and a thrown error surfaces where the task is awaited. FakePlugins::install() puts its
 * objects into the shared registry while the test keeps pointers to the same objects, so fields
 * can still be changed afterwards.
 */
#include "fake_plugins.h"

#include "platform/plugins/plugin_registry.h"

#include <QLabel>

QCoro::Task<std::optional<PickedFile>> FakeFileChooser::openFile(QString, QStringList, qint64 maxBytes)
{
    // Noted before the outcome is known, so a cancelled open leaves an entry too.
    openLimits.append(maxBytes);
    if (!nextOpen) {
        co_return std::nullopt;
    }
    // As the real chooser: a file over the limit comes back without its bytes. Handed out as a
    // new value, so the fake keeps its own.
    PickedFile picked = *nextOpen;
    // A negative limit means none. With a limit of 10, a 12-byte file comes back with size 12 and
    // no bytes, while one of exactly 10 bytes keeps them.
    if (maxBytes >= 0 && picked.byteCount() > maxBytes) {
        picked.size = picked.byteCount();
        picked.bytes.clear();
    }
    co_return std::optional<PickedFile>(std::move(picked));
}

QCoro::Task<std::optional<QString>> FakeFileChooser::saveFile(QString title, QString suggestedName, QByteArray bytes)
{
    saveDialogs.append({title, suggestedName});
    if (nextSavePath) {
        saved.append({*nextSavePath, bytes});
        // co_return may move from the named value, so it gets a copy and nextSavePath still holds
        // its path for the next save.
        std::optional<QString> copy = nextSavePath;
        co_return copy;
    }
    co_return std::nullopt;
}

void FakeWebViewWidget::setHtml(const QString &newHtml, const QUrl &)
{
    html = newHtml;
    // Emitted inside the call, so a listener must be connected beforehand; html is set first so
    // that a slot reads the new text.
    Q_EMIT loadFinished(true);
}

void FakeWebViewWidget::load(const QUrl &newUrl)
{
    url = newUrl;
    Q_EMIT loadFinished(true);
}

WebViewWidget *FakeWebView::createView(QWidget *parent)
{
    auto *view = new FakeWebViewWidget(parent);
    // The list holds guarded pointers: the entry of a deleted view turns null but stays, so the
    // indexes keep the order of creation.
    views.append(view);
    return view;
}

QCoro::Task<std::optional<QString>> FakeSecureStorage::read(QString key)
{
    // Tested first, so a missing keyring wins over a refused read when both flags are set.
    if (missing) {
        throw PluginMissingError(QStringLiteral("fake secure storage: no keyring"));
    }
    if (failReads) {
        throw PluginError(QStringLiteral("fake secure storage: read refused"));
    }
    // nullopt means the key is absent; a stored empty string comes back as an empty string.
    if (!entries.contains(key)) {
        co_return std::nullopt;
    }
    co_return entries.value(key);
}

QCoro::Task<void> FakeSecureStorage::write(QString key, QString value)
{
    if (missing) {
        throw PluginMissingError(QStringLiteral("fake secure storage: no keyring"));
    }
    // With writesBeforeFailure at 2, the writes that find writeCount at 0 and 1 succeed and the
    // third and later ones are refused. Refused writes are counted as well, but those stopped by a
    // missing keyring are not.
    const bool refuse = failWrites || (writesBeforeFailure >= 0 && writeCount >= writesBeforeFailure);
    ++writeCount;
    if (refuse) {
        throw PluginError(QStringLiteral("fake secure storage: write refused"));
    }
    entries.insert(key, value);
    co_return;
}

QCoro::Task<void> FakeSecureStorage::remove(QString key)
{
    if (missing) {
        throw PluginMissingError(QStringLiteral("fake secure storage: no keyring"));
    }
    // Follows failWrites alone: removals neither count towards writesBeforeFailure nor are stopped
    // by it.
    if (failWrites) {
        throw PluginError(QStringLiteral("fake secure storage: remove refused"));
    }
    entries.remove(key);
    co_return;
}

QCoro::Task<QList<SpeechVoice>> FakeTextToSpeech::voices()
{
    if (fail) {
        throw PluginError(QStringLiteral("fake speech engine failed"));
    }
    // A copy: QCoro's return_value moves from a named lvalue, which would empty the list.
    QList<SpeechVoice> voices = availableVoices;
    co_return voices;
}

QCoro::Task<void> FakeTextToSpeech::speak(QString text, SpeechVoice voice, double)
{
    if (fail) {
        throw PluginError(QStringLiteral("fake speech engine failed"));
    }
    spoken.append({text, voice});
    // Appended together with spoken, so the same index in both lists describes one utterance; a
    // failed call adds to neither.
    settingsWhenSpoken.append({awaitCompletion, volume});
    co_return;
}

FakeBarcodeScannerController::FakeBarcodeScannerController(bool camera)
    : m_camera(camera)
{
}

QWidget *FakeBarcodeScannerController::createPreview(QWidget *parent)
{
    auto *preview = new QLabel(parent);
    preview->setObjectName(QStringLiteral("fake-camera-preview"));
    preview->setStyleSheet(QStringLiteral("background: #30343a;"));
    return preview;
}

void FakeBarcodeScannerController::show(const QList<std::optional<QString>> &values)
{
    QList<ScannedCode> codes;
    for (const std::optional<QString> &value : values) {
        codes.append(ScannedCode{value});
    }
    // All the codes travel in one signal, which is sent whether or not start() was called.
    Q_EMIT detected(codes);
}

std::unique_ptr<BarcodeScannerController> FakeBarcodeScanner::createController(QList<BarcodeFormat> formats)
{
    requestedFormats.append(formats);
    // The camera flag is copied into the controller, so changing it later affects only controllers
    // made afterwards.
    auto controller = std::make_unique<FakeBarcodeScannerController>(camera);
    // Must be taken before the return, which moves ownership to the caller.
    last = controller.get();
    return controller;
}

// Logs the call before it may throw, so a missing operation still shows in calls. The match is by
// prefix because some entries carry an argument: "write" covers "write 12".
void FakeBluetoothPrinter::record(const QString &call)
{
    calls.append(call);
    if (!missingOperation.isEmpty() && call.startsWith(missingOperation)) {
        throw PluginMissingError(QStringLiteral("fake printer: no ") + missingOperation);
    }
}

QCoro::Task<bool> FakeBluetoothPrinter::isPermissionGranted()
{
    record(QStringLiteral("permission"));
    co_return permissionGranted;
}

QCoro::Task<bool> FakeBluetoothPrinter::isEnabled()
{
    record(QStringLiteral("enabled"));
    co_return enabled;
}

QCoro::Task<QList<BluetoothDevice>> FakeBluetoothPrinter::pairedDevices()
{
    record(QStringLiteral("paired"));
    // A copy: QCoro's return_value moves from a named lvalue, which would empty the list.
    QList<BluetoothDevice> listed = devices;
    co_return listed;
}

QCoro::Task<bool> FakeBluetoothPrinter::connectTo(QString address)
{
    record(QStringLiteral("connect ") + address);
    // A refused connection leaves connectedAddress as it was, so an earlier connection still
    // stands.
    if (failConnect) {
        co_return false;
    }
    connectedAddress = address;
    co_return true;
}

QCoro::Task<bool> FakeBluetoothPrinter::isConnected()
{
    record(QStringLiteral("status"));
    co_return !connectedAddress.isEmpty() && !staysDisconnected;
}

QCoro::Task<bool> FakeBluetoothPrinter::write(QByteArray bytes)
{
    record(QStringLiteral("write %1").arg(bytes.size()));
    if (connectedAddress.isEmpty() || failWrite) {
        co_return false;
    }
    written += bytes;
    co_return true;
}

QCoro::Task<bool> FakeBluetoothPrinter::disconnect()
{
    record(QStringLiteral("disconnect"));
    // The trailing space matters: "disconnect" contains "connect" but not "connect ", so only
    // connection attempts match, failed ones included.
    if (failDisconnectAfterConnect && !calls.filter(QStringLiteral("connect ")).isEmpty()) {
        throw PluginError(QStringLiteral("fake printer: disconnect failed"));
    }
    connectedAddress.clear();
    co_return true;
}

QCoro::Task<bool> FakePrinting::printPdf(QByteArray pdf, QString jobName)
{
    // A refused job leaves no trace, which keeps printed and jobNames the same length.
    if (accept) {
        printed.append(pdf);
        jobNames.append(jobName);
    }
    co_return accept;
}

QCoro::Task<std::optional<PdfShareOutcome>> FakePrinting::sharePdf(QByteArray pdf, QString fileName, QString title)
{
    if (!accept) {
        co_return std::nullopt;
    }
    shared.append({fileName, pdf});
    shareTitles.append(title);
    // The path is made up and no file is written: "a.pdf" is reported as "/saved/a.pdf".
    co_return PdfShareOutcome{QStringLiteral("/saved/") + fileName, opened};
}

QCoro::Task<std::optional<QString>> FakePreferencesStore::getString(QString key)
{
    if (failReads) {
        throw PluginError(QStringLiteral("fake preferences: read refused"));
    }
    if (!values.contains(key)) {
        co_return std::nullopt;
    }
    co_return values.value(key);
}

QCoro::Task<void> FakePreferencesStore::setString(QString key, QString value)
{
    if (failWrites) {
        throw PluginError(QStringLiteral("fake preferences: write refused"));
    }
    values.insert(key, value);
    co_return;
}

QCoro::Task<void> FakePreferencesStore::remove(QString key)
{
    if (failWrites) {
        throw PluginError(QStringLiteral("fake preferences: write refused"));
    }
    values.remove(key);
    co_return;
}

QCoro::Task<bool> FakeUrlLauncher::launch(QUrl url)
{
    // Recorded even when succeed is false, so a test can check the address of a failed launch.
    launched.append(url);
    co_return succeed;
}

void FakePlugins::install()
{
    // Clearing first drops plug-ins left by an earlier test. A second call on the same FakePlugins
    // registers the same objects again, with their settings and records intact.
    auto &registry = PluginRegistry::instance();
    registry.clear();
    registry.add(fileChooser);
    registry.add(webView);
    registry.add(secureStorage);
    registry.add(textToSpeech);
    registry.add(barcodeScanner);
    registry.add(bluetoothPrinter);
    registry.add(printing);
    registry.add(preferences);
    registry.add(urlLauncher);
}
