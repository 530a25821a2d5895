#include "platform/plugins/linux/unavailable_plugins.h"

namespace {
[[noreturn]] void unavailable(const char *what)
{
    throw PluginError(QStringLiteral("%1 is not available on this system").arg(QLatin1String(what)));
}
} // namespace

QCoro::Task<std::optional<QString>> UnavailableBarcodeScanner::scan(QWidget *)
{
    unavailable("camera scanner");
    co_return std::nullopt;
}

QCoro::Task<QList<BluetoothDevice>> UnavailableBluetoothPrinter::pairedDevices()
{
    unavailable("Bluetooth printing");
    co_return {};
}

QCoro::Task<void> UnavailableBluetoothPrinter::connectTo(QString)
{
    unavailable("Bluetooth printing");
    co_return;
}

QCoro::Task<void> UnavailableBluetoothPrinter::write(QByteArray)
{
    unavailable("Bluetooth printing");
    co_return;
}

QCoro::Task<void> UnavailableBluetoothPrinter::disconnect()
{
    co_return;
}

QCoro::Task<bool> UnavailablePrinting::printPdf(QByteArray, QString)
{
    unavailable("printing");
    co_return false;
}

QCoro::Task<bool> UnavailablePrinting::sharePdf(QByteArray, QString)
{
    unavailable("sharing");
    co_return false;
}
