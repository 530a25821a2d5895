#include "fake_plugins.h"

#include "platform/plugins/plugin_registry.h"

QCoro::Task<std::optional<PickedFile>> FakeFileChooser::openFile(QString, QStringList)
{
    // QCoro moves from a co_returned lvalue: hand out a copy so the fake keeps its value.
    std::optional<PickedFile> copy = nextOpen;
    co_return copy;
}

QCoro::Task<std::optional<QString>> FakeFileChooser::saveFile(QString suggestedName, QByteArray bytes)
{
    // Without a path, nothing is recorded and the caller gets nullopt; the suggested name has no
    // effect on either outcome.
    if (nextSavePath) {
        saved.append({*nextSavePath, bytes});
        std::optional<QString> copy = nextSavePath;
        co_return copy;
    }
    Q_UNUSED(suggestedName);
    co_return std::nullopt;
}

// The signal fires before this returns, so a listener must be connected before the call.
void FakeWebViewWidget::setHtml(const QString &newHtml, const QUrl &)
{
    html = newHtml;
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
    views.append(view);
    return view;
}

// The failure flag is tested before the key, so even a missing key throws. A stored empty string
// comes back as a value, not as nullopt.
QCoro::Task<std::optional<QString>> FakeSecureStorage::read(QString key)
{
    if (failReads) {
        throw PluginError(QStringLiteral("fake secure storage: read refused"));
    }
    if (!entries.contains(key)) {
        co_return std::nullopt;
    }
    co_return entries.value(key);
}

QCoro::Task<void> FakeSecureStorage::write(QString key, QString value)
{
    // A negative writesBeforeFailure sets no limit. With 2, the writes that find writeCount at 0
    // and 1 succeed, and the third and all later ones are refused.
    const bool refuse = failWrites || (writesBeforeFailure >= 0 && writeCount >= writesBeforeFailure);
    // Counted before the throw, so refused attempts are included.
    ++writeCount;
    if (refuse) {
        throw PluginError(QStringLiteral("fake secure storage: write refused"));
    }
    entries.insert(key, value);
    co_return;
}

QCoro::Task<void> FakeSecureStorage::remove(QString key)
{
    // Removal obeys failWrites alone: it neither counts towards writesBeforeFailure nor is stopped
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
    // Appended together with the spoken entry, so equal indexes in the two lists belong to the
    // same call. Later changes of the settings don't alter it.
    settingsWhenSpoken.append({awaitCompletion, volume});
    co_return;
}

QCoro::Task<std::optional<QString>> FakeBarcodeScanner::scan(QWidget *)
{
    ++scans;
    std::optional<QString> copy = nextScan;
    co_return copy;
}

QCoro::Task<QList<BluetoothDevice>> FakeBluetoothPrinter::pairedDevices()
{
    // A copy: QCoro's return_value moves from a named lvalue, which would empty the list.
    QList<BluetoothDevice> listed = devices;
    co_return listed;
}

QCoro::Task<void> FakeBluetoothPrinter::connectTo(QString address)
{
    if (failConnect) {
        throw PluginError(QStringLiteral("fake printer: connection refused"));
    }
    // A refused connection leaves the previous address in place. An empty address counts as not
    // connected, because write() tests for just that.
    connectedAddress = address;
    co_return;
}

QCoro::Task<void> FakeBluetoothPrinter::write(QByteArray bytes)
{
    if (connectedAddress.isEmpty()) {
        throw PluginError(QStringLiteral("fake printer: not connected"));
    }
    // Successive writes run together into one array, which a disconnect leaves intact.
    written += bytes;
    co_return;
}

QCoro::Task<void> FakeBluetoothPrinter::disconnect()
{
    connectedAddress.clear();
    co_return;
}

QCoro::Task<bool> FakePrinting::printPdf(QByteArray pdf, QString)
{
    // A refusal is a false result with no record, not an exception.
    if (accept) {
        printed.append(pdf);
    }
    co_return accept;
}

QCoro::Task<bool> FakePrinting::sharePdf(QByteArray pdf, QString fileName)
{
    if (accept) {
        shared.append({fileName, pdf});
    }
    co_return accept;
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
    // Recorded even when the launch is set to fail.
    launched.append(url);
    co_return succeed;
}

void FakePlugins::install()
{
    auto &registry = PluginRegistry::instance();
    // Drops whatever an earlier test registered, so no plugin but these fakes can be found
    // afterwards.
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
