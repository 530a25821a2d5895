/*
 * Sends a finished ticket to a printer over TCP and returns only when the bytes have left, been
 * acknowledged where the system can tell, and the connection is closed. write parses the address
 * first, then connects, flushes, waits for the acknowledgement and disconnects. Waits are awaited,
 * so the event loop keeps running, and are bounded by a time limit shared by the whole process.
 * Failures to connect or deliver surface as keyed StateErrors, a bad address as a FormatError.
 */
#include "pos/documents/printing/pos_network_printer.h"

#include "core/errors/keyed_error.h"
#include "platform/async/delay.h"
#include "platform/errors/format_error.h"
#include "platform/errors/state_error.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QUrl>

#include <QCoroAbstractSocket>
#include <QCoroSignal>

#include <exception>
#include <memory>

#include <sys/ioctl.h>
#if __has_include(<linux/sockios.h>)
#include <linux/sockios.h>
#endif

namespace {

std::chrono::milliseconds &networkPrinterLimit()
{
    static std::chrono::milliseconds limit{8000};
    return limit;
}

QString networkPrinterWhere(const PosNetworkPrinter::Endpoint &endpoint)
{
    // An IPv6 host gets brackets, so its own colons are not mistaken for the one before the port.
    return endpoint.host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]:%2").arg(endpoint.host).arg(endpoint.port)
                                                    : QStringLiteral("%1:%2").arg(endpoint.host).arg(endpoint.port);
}

// Bytes handed to the system but not yet acknowledged by the printer; 0 where the system
// cannot tell.
int unacknowledgedBytes(const QTcpSocket &socket)
{
#ifdef SIOCOUTQ
    int queued = 0;
    if (::ioctl(int(socket.socketDescriptor()), SIOCOUTQ, &queued) == 0) {
        return queued;
    }
#else
    Q_UNUSED(socket);
#endif
    return 0;
}

} // namespace

std::chrono::milliseconds PosNetworkPrinter::timeLimit()
{
    return networkPrinterLimit();
}

void PosNetworkPrinter::setTimeLimitForTesting(std::chrono::milliseconds limit)
{
    // Zero or less restores the default of 8 seconds.
    networkPrinterLimit() = limit.count() > 0 ? limit : std::chrono::milliseconds{8000};
}

PosNetworkPrinter::Endpoint PosNetworkPrinter::parseAddress(const QString &address)
{
    // The scheme is added only so that QUrl splits host and port. Whatever goes beyond those two
    // is refused, even a trailing slash, which counts as a path.
    const QUrl url(QStringLiteral("tcp://") + address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || !url.path().isEmpty()
        || url.hasQuery() || url.hasFragment()) {
        throw KeyedError<FormatError>(invalidAddressKey);
    }
    // QUrl gives -1 when no port is named, which selects defaultPort; an explicit 0 is an error.
    const int port = url.port();
    if (port == 0 || port > 65535) {
        throw KeyedError<FormatError>(invalidAddressKey);
    }
    return Endpoint{url.host(), port < 0 ? defaultPort : static_cast<quint16>(port)};
}

// Both parameters are taken by value because the coroutine still needs them after its first wait,
// when the caller's own may be gone.
QCoro::Task<void> PosNetworkPrinter::write(QString address, QByteArray bytes)
{
    const Endpoint endpoint = parseAddress(address);
    // Read once, so a change of the limit does not reach a write already under way.
    const std::chrono::milliseconds limit = timeLimit();
    const auto socket = std::make_unique<QTcpSocket>();
    const QString where = networkPrinterWhere(endpoint);
    const QString seconds = QString::number(limit.count() / 1000.0);

    // Awaited on the state itself: a refused connection ends at once, not at the limit.
    socket->connectToHost(endpoint.host, endpoint.port);
    QElapsedTimer connecting;
    connecting.start();
    while (socket->state() != QAbstractSocket::ConnectedState) {
        // The limit covers the whole connection, not each change of state: with 8 seconds, a host
        // lookup of 3 leaves 5 for connecting.
        const auto left = limit - std::chrono::milliseconds(connecting.elapsed());
        if (socket->state() == QAbstractSocket::UnconnectedState) {
            socket->abort();
            // The socket's own words are a programmer's: the cashier reads what to check.
            throw KeyedError<StateError>(QStringLiteral("printerNoConnection"), {{QStringLiteral("printer"), where}});
        }
        // The wait gives an empty result when the time runs out; otherwise the loop looks at the
        // new state.
        if (left.count() <= 0 || !co_await qCoro(socket.get(), &QAbstractSocket::stateChanged, left)) {
            socket->abort();
            throw KeyedError<StateError>(QStringLiteral("printerNoAnswer"),
                                         {{QStringLiteral("printer"), where}, {QStringLiteral("seconds"), seconds}});
        }
    }

    const auto notTaken = [&where, seconds] {
        return KeyedError<StateError>(QStringLiteral("printerNotTaken"),
                                      {{QStringLiteral("printer"), where}, {QStringLiteral("seconds"), seconds}});
    };
    std::exception_ptr failure;
    try {
        socket->write(bytes);
        QElapsedTimer flushing;
        // One clock serves both waits below: if flushing takes 6 of 8 seconds, 2 remain for the
        // acknowledgement.
        flushing.start();
        while (socket->bytesToWrite() > 0) {
            const auto left = limit - std::chrono::milliseconds(flushing.elapsed());
            if (left.count() <= 0
                || !(co_await qCoro(socket.get()).waitForBytesWritten(left)).has_value()) {
                throw notTaken();
            }
        }
        // Written is not taken: a printer that stops reading, or leaves the network, leaves
        // the ticket in our own send queue, and closing would still look like success.
        while (unacknowledgedBytes(*socket) > 0) {
            if (std::chrono::milliseconds(flushing.elapsed()) >= limit) {
                throw notTaken();
            }
            // Qt has no signal for acknowledged bytes, so the queue is polled, with the event loop
            // free in between.
            co_await Async::delay(std::chrono::milliseconds(10));
        }
        socket->disconnectFromHost();
        // The socket may already be unconnected here, with nothing to wait for. Otherwise closing
        // gets a fresh limit, so a write can last about three limits in all, 24 seconds by
        // default.
        if (socket->state() != QAbstractSocket::UnconnectedState
            && !co_await qCoro(socket.get()).waitForDisconnected(limit)) {
            throw KeyedError<StateError>(QStringLiteral("printerNotClosed"),
                                         {{QStringLiteral("printer"), where}, {QStringLiteral("seconds"), seconds}});
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Released both ways at once, whatever happened above; the failure comes after.
    socket->abort();
    if (failure) {
        std::rethrow_exception(failure);
    }
}
