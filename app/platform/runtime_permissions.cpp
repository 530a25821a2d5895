/*
 * Answers Bluetooth permission questions from one process-wide override, falling back to granted.
 * setForTesting() writes the override and both queries read it afresh at each call.
 */
#include "platform/runtime_permissions.h"

namespace {

struct RuntimePermissionsOverride
{
    std::optional<RuntimePermissions::Status> scanStatus;
    std::optional<RuntimePermissions::BluetoothAnswer> request;
};

RuntimePermissionsOverride &runtimePermissionsOverride()
{
    static RuntimePermissionsOverride value;
    return value;
}

} // namespace

RuntimePermissions::Status RuntimePermissions::bluetoothScanStatus()
{
    return runtimePermissionsOverride().scanStatus.value_or(Status::granted);
}

QCoro::Task<RuntimePermissions::BluetoothAnswer> RuntimePermissions::requestBluetooth()
{
    const BluetoothAnswer answer = runtimePermissionsOverride().request.value_or(BluetoothAnswer{});
    co_return answer;
}

void RuntimePermissions::setForTesting(std::optional<Status> scanStatus, std::optional<BluetoothAnswer> request)
{
    // Both answers are replaced together: passing nullopt for one puts that one back to granted,
    // even if an earlier call had set it.
    runtimePermissionsOverride() = RuntimePermissionsOverride{scanStatus, request};
}
