/*
 * Stands in for Bluetooth printing, PDF printing and sharing by failing every operation with an
 * exception. Bluetooth calls raise PluginMissingError and the other two a plain PluginError, so a
 * handler for the missing kind alone does not catch the latter.
 */
#include "platform/plugins/linux/unavailable_plugins.h"

namespace {
[[noreturn]] void unavailable(const char *what)
{
    throw PluginError(QStringLiteral("%1 is not available on this system").arg(QLatin1String(what)));
}
} // namespace

namespace {
[[noreturn]] void unavailableBluetooth()
{
    throw PluginMissingError(QStringLiteral("Bluetooth printing is not available on this system"));
}
} // namespace

QCoro::Task<bool> UnavailableBluetoothPrinter::isPermissionGranted()
{
    unavailableBluetooth();
    // Never reached, yet needed: co_return makes this function a coroutine, so the exception is
    // kept in the task and surfaces when it is awaited, not at the call. The same holds for the
    // operations below.
    co_return false;
}

QCoro::Task<bool> UnavailableBluetoothPrinter::isEnabled()
{
    unavailableBluetooth();
    co_return false;
}

QCoro::Task<QList<BluetoothDevice>> UnavailableBluetoothPrinter::pairedDevices()
{
    unavailableBluetooth();
    co_return {};
}

QCoro::Task<bool> UnavailableBluetoothPrinter::connectTo(QString)
{
    unavailableBluetooth();
    co_return false;
}

QCoro::Task<bool> UnavailableBluetoothPrinter::isConnected()
{
    unavailableBluetooth();
    co_return false;
}

QCoro::Task<bool> UnavailableBluetoothPrinter::write(QByteArray)
{
    unavailableBluetooth();
    co_return false;
}

QCoro::Task<bool> UnavailableBluetoothPrinter::disconnect()
{
    unavailableBluetooth();
    co_return false;
}

QCoro::Task<bool> UnavailablePrinting::printPdf(QByteArray, QString)
{
    // The word opens the message: "printing is not available on this system".
    unavailable("printing");
    co_return false;
}

QCoro::Task<std::optional<PdfShareOutcome>> UnavailablePrinting::sharePdf(QByteArray, QString, QString)
{
    unavailable("sharing");
    co_return std::nullopt;
}
