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

// A thermal printer reached over Bluetooth (serial port profile).
class APP_EXPORT BluetoothPrinter : public Plugin
{
public:
    QString pluginName() const override { return QStringLiteral("bluetooth_printer"); }
    virtual QCoro::Task<QList<BluetoothDevice>> pairedDevices() = 0;
    virtual QCoro::Task<void> connectTo(QString address) = 0;
    virtual QCoro::Task<void> write(QByteArray bytes) = 0;
    virtual QCoro::Task<void> disconnect() = 0;
    virtual bool isConnected() const = 0;
};
