/*
 * Declares a printer that owns its plug-in module and sends the operations of the BluetoothPrinter
 * interface through it, so callers need not know whether it is loaded.
 */
#pragma once

#include "platform/plugins/bluetooth_printer.h"
#include "platform/plugins/plugin_module.h"

// The Bluetooth printer from the Bluetooth module, loaded on the first operation.
class APP_EXPORT LazyBluetoothPrinter : public BluetoothPrinter
{
public:
    LazyBluetoothPrinter();
    QCoro::Task<bool> isPermissionGranted() override;
    QCoro::Task<bool> isEnabled() override;
    QCoro::Task<QList<BluetoothDevice>> pairedDevices() override;
    QCoro::Task<bool> connectTo(QString address) override;
    QCoro::Task<bool> isConnected() override;
    QCoro::Task<bool> write(QByteArray bytes) override;
    QCoro::Task<bool> disconnect() override;
    PluginModule &module() { return m_module; }

private:
    // Lives as long as this object, and so does the reference module() hands out.
    PluginModule m_module;
};
