/*
 * Prints an invoice or plain text lines on the configured printer. A print call loads the
 * settings, has ThermalTicketBuilder turn the content into bytes and hands them to
 * connectAndWrite, which picks TCP or Bluetooth by the configured type. The Bluetooth path checks
 * permission and radio, drops the old link, looks up the paired device, connects and writes;
 * writeOverBluetooth then disconnects whether or not that worked. Only the wait function that
 * tests can install outlives a call.
 */
#include "pos/documents/printing/thermal_printer_service.h"

#include "core/errors/keyed_error.h"
#include "core/settings/app_config.h"
#include "core/settings/config_service.h"
#include "platform/async/delay.h"
#include "platform/errors/state_error.h"
#include "platform/plugins/bluetooth_printer.h"
#include "platform/plugins/plugin_registry.h"
#include "platform/runtime_permissions.h"
#include "pos/documents/printing/pos_network_printer.h"
#include "pos/documents/printing/thermal_ticket_builder.h"
#include "pos/documents/receipt/pos_invoice_portugal_text_formatter.h"

#include <QList>

#include <exception>
#include <optional>
#include <utility>

namespace {

// The fallback stands in for an absent value only: a stored text of spaces trims to an empty
// string and is not replaced.
QString thermalPrinterTrimmed(const std::optional<QString> &text, const QString &fallback)
{
    return text ? text->trimmed() : fallback;
}

} // namespace

QCoro::Task<ThermalPrinterService::PrinterConfig> ThermalPrinterService::loadPrinterConfig()
{
    const std::optional<AppConfig> settings = co_await ConfigService::load();
    if (!settings || !settings->isComplete() || !settings->isPrinterConfigured()) {
        throw KeyedError<StateError>(notConfiguredKey);
    }
    // Aggregate initialisation follows the field order of PrinterConfig, and three fields are
    // QString, so two swapped values would still compile.
    co_return PrinterConfig{thermalPrinterTrimmed(settings->printerIp, QString()), settings->printerType,
                            thermalPrinterTrimmed(settings->bluetoothPrinterName, QStringLiteral("Bluetooth")),
                            thermalPrinterTrimmed(settings->bluetoothPrinterMac, QString()), settings->printerPaperSize};
}

QCoro::Task<QByteArray> ThermalPrinterService::buildInvoiceTicket(PosInvoice invoice, PrinterPaperSize paperSize,
                                                                  PosDocumentLanguage language)
{
    co_return ThermalTicketBuilder::invoiceTicket(invoice, paperSize, language);
}

QCoro::Task<QByteArray> ThermalPrinterService::buildTextTicket(QStringList lines, PrinterPaperSize paperSize)
{
    co_return ThermalTicketBuilder::textTicket(lines, paperSize);
}

namespace {

ThermalPrinterService::Wait &thermalPrinterWait()
{
    // Created empty on first use and returned by reference, so an assignment through it changes
    // the pauses for the whole process.
    static ThermalPrinterService::Wait wait;
    return wait;
}

QCoro::Task<void> thermalPrinterPause(std::chrono::milliseconds duration)
{
    if (thermalPrinterWait()) {
        co_await thermalPrinterWait()(duration);
    } else {
        co_await Async::delay(duration);
    }
}

} // namespace

void ThermalPrinterService::setWaitForTesting(Wait wait)
{
    thermalPrinterWait() = std::move(wait);
}

QCoro::Task<void> ThermalPrinterService::printInvoice(PosInvoice invoice, PosDocumentLanguage language,
                                                     std::optional<PrinterPaperSize> paper)
{
    PosInvoicePortugalTextFormatter::validateFiscalPrint(invoice);
    const PrinterConfig config = co_await loadPrinterConfig();
    // With 58 mm in the settings and `paper` at 80 mm, the ticket is laid out for 80 mm; the
    // settings still decide where it goes.
    const QByteArray ticket = co_await buildInvoiceTicket(invoice, paper.value_or(config.paperSize), language);
    co_await connectAndWrite(ticket, config);
}

QCoro::Task<void> ThermalPrinterService::printTextLines(QStringList lines)
{
    const PrinterConfig config = co_await loadPrinterConfig();
    const QByteArray ticket = co_await buildTextTicket(lines, config.paperSize);
    co_await connectAndWrite(ticket, config);
}

QCoro::Task<int> ThermalPrinterService::configuredTextLineWidth()
{
    const PrinterConfig config = co_await loadPrinterConfig();
    co_return config.paperSize == PrinterPaperSize::mm80 ? 48 : 42;
}

// Arguments come by value, as in the other coroutines here, so that the coroutine frame owns them
// while it is suspended; a reference could outlive the caller's object.
QCoro::Task<void> ThermalPrinterService::connectAndWrite(QByteArray bytes, PrinterConfig config)
{
    if (config.type == PrinterType::ip) {
        co_await PosNetworkPrinter::write(config.address, bytes);
    } else {
        co_await writeOverBluetooth(bytes, config);
    }
}

// For comparison only: "aa-bb-cc-00-11-22" and "AA:BB:CC:00:11:22" both become "AABBCC001122". The
// connection uses the platform's own spelling.
QString ThermalPrinterService::normalizeMac(const QString &mac)
{
    QString out = mac;
    out.remove(QLatin1Char(':'));
    out.remove(QLatin1Char('-'));
    return out.toUpper();
}

// Asks the user only when the plugin or the scan status lacks a grant. After a request both the
// connect and scan answers must be granted, and the plugin is asked again, so its view has the
// last word.
QCoro::Task<bool> ThermalPrinterService::ensureBluetoothPermission()
{
    BluetoothPrinter &printer = plugin<BluetoothPrinter>();
    if (co_await printer.isPermissionGranted()
        && RuntimePermissions::bluetoothScanStatus() == RuntimePermissions::Status::granted) {
        co_return true;
    }
    const RuntimePermissions::BluetoothAnswer answer = co_await RuntimePermissions::requestBluetooth();
    if (answer.connect != RuntimePermissions::Status::granted || answer.scan != RuntimePermissions::Status::granted) {
        co_return false;
    }
    co_return co_await printer.isPermissionGranted();
}

QCoro::Task<QString> ThermalPrinterService::findPairedPrinterMac(QString configuredMac)
{
    const QList<BluetoothDevice> devices = co_await plugin<BluetoothPrinter>().pairedDevices();
    const QString wanted = normalizeMac(configuredMac);
    QStringList listed;
    for (const BluetoothDevice &device : devices) {
        if (normalizeMac(device.address) == wanted) {
            co_return device.address;
        }
        // The two-argument arg() substitutes in one pass, so a device name that contains "%2" is
        // left as it is. The list is used only if no device matches.
        listed.append(QStringLiteral("%1 (%2)").arg(device.name, device.address));
    }
    if (listed.isEmpty()) {
        throw KeyedError<StateError>(QStringLiteral("printerNonePaired"), {{QStringLiteral("printer"), configuredMac}});
    }
    throw KeyedError<StateError>(QStringLiteral("printerNotPaired"), {{QStringLiteral("printer"), configuredMac},
                                                                     {QStringLiteral("paired"), listed.join(QStringLiteral(", "))}});
}

QCoro::Task<void> ThermalPrinterService::bluetoothSequence(QByteArray bytes, PrinterConfig config)
{
    BluetoothPrinter &printer = plugin<BluetoothPrinter>();
    if (!co_await ensureBluetoothPermission()) {
        throw KeyedError<StateError>(bluetoothPermissionKey);
    }
    if (!co_await printer.isEnabled()) {
        throw KeyedError<StateError>(bluetoothOffKey);
    }
    // Ends any link left from before, so that the connection below starts fresh. An exception here
    // fails the print, unlike one from the final disconnect.
    co_await printer.disconnect();
    co_await thermalPrinterPause(std::chrono::milliseconds(500));
    const QString mac = co_await findPairedPrinterMac(config.bluetoothMac);
    if (!co_await printer.connectTo(mac)) {
        throw KeyedError<StateError>(noLinkKey, {{QStringLiteral("printer"), config.printerName},
                                                 {QStringLiteral("address"), mac}});
    }
    // A successful connectTo is not taken as enough: the link must also report itself active
    // before any bytes are sent.
    if (!co_await printer.isConnected()) {
        throw KeyedError<StateError>(notActiveKey);
    }
    if (!co_await printer.write(bytes)) {
        throw KeyedError<StateError>(notSentKey);
    }
    // The caller disconnects as soon as this returns, so the pause keeps the link open for 1.2 s
    // after the write was accepted.
    co_await thermalPrinterPause(std::chrono::milliseconds(1200));
}

QCoro::Task<void> ThermalPrinterService::writeOverBluetooth(QByteArray bytes, PrinterConfig config)
{
    // C++ forbids co_await inside a catch handler, so the failure is stored here and rethrown
    // after the disconnect has been awaited.
    std::exception_ptr failure;
    try {
        co_await bluetoothSequence(bytes, config);
    } catch (const PluginMissingError &) {
        failure = std::make_exception_ptr(KeyedError<StateError>(moduleMissingKey));
    } catch (...) {
        failure = std::current_exception();
    }
    // The final disconnect never changes the outcome: a ticket already printed stays
    // printed (a reprint would give the customer two), and an earlier failure is the one
    // worth telling.
    try {
        co_await plugin<BluetoothPrinter>().disconnect();
    } catch (...) {
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}
