#pragma once

#include "platform/plugins/plugin.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>

struct BluetoothDevice
{
    QString name;
    QString address; // MAC address
};

// A thermal printer reached over Bluetooth (serial port profile). An error of the platform
// inside an operation answers no, or an empty list; only a missing implementation throws
// (PluginMissingError).
class APP_EXPORT BluetoothPrinter : public Plugin
{
public:
    QString pluginName() const override { return QStringLiteral("bluetooth_printer"); }
    virtual QCoro::Task<bool> isPermissionGranted() = 0;
    virtual QCoro::Task<bool> isEnabled() = 0;
    virtual QCoro::Task<QList<BluetoothDevice>> pairedDevices() = 0;
    virtual QCoro::Task<bool> connectTo(QString address) = 0;
    virtual QCoro::Task<bool> isConnected() = 0;
    virtual QCoro::Task<bool> write(QByteArray bytes) = 0;
    virtual QCoro::Task<bool> disconnect() = 0;
};
