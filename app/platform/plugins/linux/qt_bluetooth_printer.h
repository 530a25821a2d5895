#pragma once

#include "platform/plugins/bluetooth_printer.h"

#include <QDBusObjectPath>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <memory>

class QBluetoothSocket;

// A thermal printer on the serial-port service of a Bluetooth device, through Qt Bluetooth.
// The adapter and the paired devices are read from BlueZ over the system D-Bus, asynchronously:
// Qt's local-device class asks BlueZ synchronously, which would freeze the till while the bus
// answers, and Qt 6.4 cannot list paired devices at all.
class APP_EXPORT QtBluetoothPrinter : public BluetoothPrinter
{
public:
    // BlueZ's object tree: object path -> interface name -> property -> value.
    using InterfaceProperties = QMap<QString, QVariantMap>;
    using ManagedObjects = QMap<QDBusObjectPath, InterfaceProperties>;

    QtBluetoothPrinter();
    ~QtBluetoothPrinter() override;

    QCoro::Task<bool> isPermissionGranted() override;
    QCoro::Task<bool> isEnabled() override;
    QCoro::Task<QList<BluetoothDevice>> pairedDevices() override;
    QCoro::Task<bool> connectTo(QString address) override;
    QCoro::Task<bool> isConnected() override;
    QCoro::Task<bool> write(QByteArray bytes) override;
    QCoro::Task<bool> disconnect() override;

    // The paired devices and whether any adapter is powered, as BlueZ's tree shows them.
    static QList<BluetoothDevice> pairedIn(const ManagedObjects &objects);
    static bool anyAdapterPowered(const ManagedObjects &objects);

    // Longest wait for the bus, the connection and the write, each.
    static std::chrono::milliseconds timeLimit();
    static void setTimeLimitForTesting(std::chrono::milliseconds limit);

private:
    static QCoro::Task<ManagedObjects> managedObjects();

    std::unique_ptr<QBluetoothSocket> m_socket;
};
