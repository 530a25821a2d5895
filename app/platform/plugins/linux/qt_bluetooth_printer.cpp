// Built into its plug-in module only (see platform/plugins/modules).
#ifdef KIVO_PLUGIN_MODULE

#include "platform/plugins/linux/qt_bluetooth_printer.h"

#include <QBluetoothAddress>
#include <QBluetoothSocket>
#include <QBluetoothUuid>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingReply>
#include <QElapsedTimer>

#include <QCoroDBusPendingCall>
#include <QCoroIODevice>
#include <QCoroSignal>

namespace {

const QString bluezService = QStringLiteral("org.bluez");
const QString deviceInterface = QStringLiteral("org.bluez.Device1");
const QString adapterInterface = QStringLiteral("org.bluez.Adapter1");

// Returns a reference to the single limit of the process, which lets setTimeLimitForTesting change
// it for each later wait.
std::chrono::milliseconds &bluetoothLimit()
{
    static std::chrono::milliseconds limit{8000};
    return limit;
}

// Goes negative once the time is up: 8300 ms elapsed of 8000 gives -300. Callers therefore test
// for zero or less before they wait.
std::chrono::milliseconds leftOf(const QElapsedTimer &timer)
{
    return bluetoothLimit() - std::chrono::milliseconds(timer.elapsed());
}

} // namespace

// QtDBus can unpack BlueZ's nested reply into these map types only once they are registered, so
// this has to happen before managedObjects runs.
QtBluetoothPrinter::QtBluetoothPrinter()
{
    qDBusRegisterMetaType<QVariantMap>();
    qDBusRegisterMetaType<InterfaceProperties>();
    qDBusRegisterMetaType<ManagedObjects>();
}

// Defined here because the header only forward-declares QBluetoothSocket, and destroying the
// unique_ptr needs the complete type.
QtBluetoothPrinter::~QtBluetoothPrinter() = default;

std::chrono::milliseconds QtBluetoothPrinter::timeLimit()
{
    return bluetoothLimit();
}

void QtBluetoothPrinter::setTimeLimitForTesting(std::chrono::milliseconds limit)
{
    // Zero or a negative value restores the default of 8 seconds.
    bluetoothLimit() = limit.count() > 0 ? limit : std::chrono::milliseconds{8000};
}

// A desktop grants Bluetooth to every program; there is nothing to ask.
QCoro::Task<bool> QtBluetoothPrinter::isPermissionGranted()
{
    co_return true;
}

// Awaits the reply instead of blocking on it. Since a failure looks the same as an empty tree,
// isEnabled then answers false and pairedDevices an empty list, without an exception.
QCoro::Task<QtBluetoothPrinter::ManagedObjects> QtBluetoothPrinter::managedObjects()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        co_return ManagedObjects{};
    }
    const QDBusMessage call = QDBusMessage::createMethodCall(bluezService, QStringLiteral("/"),
                                                             QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                                                             QStringLiteral("GetManagedObjects"));
    QDBusPendingCall pending = bus.asyncCall(call, int(bluetoothLimit().count()));
    co_await pending;
    const QDBusPendingReply<ManagedObjects> reply(pending);
    // No BlueZ, no adapter or a refusal all read as an empty tree.
    co_return reply.isError() ? ManagedObjects{} : reply.value();
}

QList<BluetoothDevice> QtBluetoothPrinter::pairedIn(const ManagedObjects &objects)
{
    QList<BluetoothDevice> devices;
    for (const InterfaceProperties &interfaces : objects) {
        const auto device = interfaces.constFind(deviceInterface);
        // The tree also holds adapters and other objects, which lack the device interface and are
        // skipped. A missing property reads as an invalid QVariant, hence as false, so a device
        // without Paired is left out too.
        if (device == interfaces.constEnd() || !device->value(QStringLiteral("Paired")).toBool()) {
            continue;
        }
        const QString address = device->value(QStringLiteral("Address")).toString();
        if (address.isEmpty()) {
            continue;
        }
        QString name = device->value(QStringLiteral("Name")).toString();
        if (name.isEmpty()) {
            name = device->value(QStringLiteral("Alias")).toString();
        }
        // The label falls back from Name to Alias to the address, so an entry always has something
        // to show.
        devices.append(BluetoothDevice{name.isEmpty() ? address : name, address});
    }
    return devices;
}

// One powered adapter is enough, even when others are switched off.
bool QtBluetoothPrinter::anyAdapterPowered(const ManagedObjects &objects)
{
    for (const InterfaceProperties &interfaces : objects) {
        const auto adapter = interfaces.constFind(adapterInterface);
        if (adapter != interfaces.constEnd() && adapter->value(QStringLiteral("Powered")).toBool()) {
            return true;
        }
    }
    return false;
}

QCoro::Task<bool> QtBluetoothPrinter::isEnabled()
{
    co_return anyAdapterPowered(co_await managedObjects());
}

QCoro::Task<QList<BluetoothDevice>> QtBluetoothPrinter::pairedDevices()
{
    co_return pairedIn(co_await managedObjects());
}

QCoro::Task<bool> QtBluetoothPrinter::connectTo(QString address)
{
    const QBluetoothAddress target(address);
    // An address that does not parse is turned down before the present socket is touched, so an
    // existing connection survives.
    if (target.isNull()) {
        co_return false;
    }
    // Replaces, and so destroys, the socket of an earlier connection. The raw pointer taken next
    // serves to recognise this attempt after each wait.
    m_socket = std::make_unique<QBluetoothSocket>(QBluetoothServiceInfo::RfcommProtocol);
    QBluetoothSocket *socket = m_socket.get();
    socket->connectToService(target, QBluetoothUuid(QBluetoothUuid::ServiceClassUuid::SerialPort));
    // One timer covers the whole attempt, however many state changes it goes through: if the
    // service lookup took 3000 ms of 8000, connecting has 5000 left.
    QElapsedTimer connecting;
    connecting.start();
    while (socket->state() != QBluetoothSocket::SocketState::ConnectedState) {
        const auto left = leftOf(connecting);
        // The order matters. The wait comes after the checks that could make it pointless and
        // yields an empty optional on timeout. The comparison with m_socket follows it, because
        // another call may have replaced or destroyed the socket meanwhile, and the loop condition
        // would then use a dangling pointer.
        if (socket->error() != QBluetoothSocket::SocketError::NoSocketError
            || socket->state() == QBluetoothSocket::SocketState::UnconnectedState || left.count() <= 0
            || !co_await qCoro(socket, &QBluetoothSocket::stateChanged, left) || m_socket.get() != socket) {
            // Only this attempt's own socket is dropped; one put in place by a later connectTo
            // stays.
            if (m_socket.get() == socket) {
                m_socket.reset();
            }
            co_return false;
        }
    }
    co_return true;
}

QCoro::Task<bool> QtBluetoothPrinter::isConnected()
{
    co_return m_socket && m_socket->state() == QBluetoothSocket::SocketState::ConnectedState;
}

QCoro::Task<bool> QtBluetoothPrinter::write(QByteArray bytes)
{
    QBluetoothSocket *socket = m_socket.get();
    // A successful write only queues the bytes in the socket, so the loop below waits for them to
    // leave it.
    if (!socket || socket->state() != QBluetoothSocket::SocketState::ConnectedState || socket->write(bytes) < 0) {
        co_return false;
    }
    QElapsedTimer writing;
    writing.start();
    // The identity check stands first so that a socket destroyed during the wait is not
    // dereferenced. The time limit applies to the whole write, not to each chunk.
    while (m_socket.get() == socket && socket->bytesToWrite() > 0) {
        const auto left = leftOf(writing);
        if (left.count() <= 0 || !(co_await qCoro(socket).waitForBytesWritten(left)).has_value()) {
            co_return false;
        }
    }
    // True means the queue drained on the same socket, not that the printer has finished printing.
    co_return m_socket.get() == socket;
}

// Drops the connection at once, along with bytes still queued, so await write first if they
// matter. Without a connection it still answers true.
QCoro::Task<bool> QtBluetoothPrinter::disconnect()
{
    if (m_socket) {
        m_socket->abort();
        m_socket.reset();
    }
    co_return true;
}

// The module's entry point, found by PluginModule when the plug-in is first used.
extern "C" Q_DECL_EXPORT Plugin *kivoCreateBluetoothPrinter()
{
    return new QtBluetoothPrinter();
}

#endif // KIVO_PLUGIN_MODULE
