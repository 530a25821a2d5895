#pragma once

#include "platform/app_export.h"

#include <QCoroTask>

#include <optional>

// The system's run-time permissions. Linux grants Bluetooth to every program; tests
// answer as they need.
class APP_EXPORT RuntimePermissions
{
public:
    enum class Status
    {
        granted,
        denied,
    };
    struct BluetoothAnswer
    {
        Status connect = Status::granted;
        Status scan = Status::granted;
    };

    static Status bluetoothScanStatus();
    // Asks for the Bluetooth connection and scanning permissions together.
    static QCoro::Task<BluetoothAnswer> requestBluetooth();

    // Replaces both answers; nothing restores the system's.
    static void setForTesting(std::optional<Status> scanStatus, std::optional<BluetoothAnswer> request);
};
