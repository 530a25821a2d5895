/*
 * Forwards each printer operation to the implementation in a plug-in module, fetched anew from
 * m_module at each call. The two operations that make sense without a connection, isConnected()
 * and disconnect(), look at isLoaded() first and answer by themselves. The others go straight to
 * the module, so a missing plug-in surfaces as an exception to whoever awaits the task.
 */
#include "platform/plugins/lazy_bluetooth_printer.h"

LazyBluetoothPrinter::LazyBluetoothPrinter()
    : m_module(QStringLiteral("kivo_bluetooth_printer"), QByteArrayLiteral("kivoCreateBluetoothPrinter"),
               QStringLiteral("Bluetooth printing is not available on this system"))
{
}

QCoro::Task<bool> LazyBluetoothPrinter::isPermissionGranted()
{
    co_return co_await m_module.get<BluetoothPrinter>().isPermissionGranted();
}

QCoro::Task<bool> LazyBluetoothPrinter::isEnabled()
{
    co_return co_await m_module.get<BluetoothPrinter>().isEnabled();
}

QCoro::Task<QList<BluetoothDevice>> LazyBluetoothPrinter::pairedDevices()
{
    co_return co_await m_module.get<BluetoothPrinter>().pairedDevices();
}

QCoro::Task<bool> LazyBluetoothPrinter::connectTo(QString address)
{
    // The address is taken by value, so it lives in the coroutine's own frame and can be moved on.
    co_return co_await m_module.get<BluetoothPrinter>().connectTo(std::move(address));
}

QCoro::Task<bool> LazyBluetoothPrinter::isConnected()
{
    // Nothing is connected before the module is loaded.
    if (!m_module.isLoaded()) {
        co_return false;
    }
    co_return co_await m_module.get<BluetoothPrinter>().isConnected();
}

QCoro::Task<bool> LazyBluetoothPrinter::write(QByteArray bytes)
{
    co_return co_await m_module.get<BluetoothPrinter>().write(std::move(bytes));
}

QCoro::Task<bool> LazyBluetoothPrinter::disconnect()
{
    // With no module there is no link to close, so this counts as success and does not load the
    // plug-in just to disconnect.
    if (!m_module.isLoaded()) {
        co_return true;
    }
    co_return co_await m_module.get<BluetoothPrinter>().disconnect();
}
