/*
 * Provides two loopback listeners for printer tests: one that collects what it is sent, and one
 * that never accepts or reads. FakeTcpPrinter gathers each connection's bytes and records them as
 * one ticket when the sender disconnects. StalledTcpListener works on raw sockets, to control the
 * receive buffer and the connection queue.
 */
#include "fake_tcp_printer.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

FakeTcpPrinter::FakeTcpPrinter()
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied each time.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            ++connections;
            // Both handlers share this buffer, which keeps simultaneous connections from mixing
            // their bytes.
            auto received = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::readyRead, this, [socket, received] { *received += socket->readAll(); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket, received] {
                *received += socket->readAll();
                tickets.append(*received);
                // Deleted later because the socket is still emitting the signal being handled.
                socket->deleteLater();
                Q_EMIT ticketReceived();
            });
        }
    });
    // Port 0 lets the system choose a free port, which address() then reports.
    if (!m_server.listen(QHostAddress::LocalHost, 0)) {
        qFatal("fake printer cannot listen");
    }
}

QString FakeTcpPrinter::address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

StalledTcpListener::StalledTcpListener(bool fullBacklog)
{
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // A small receive buffer fills after little unread data, so a sender stalls sooner.
    const int small = 4096;
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // getsockname comes last, as the port is known only once bind has chosen it.
    if (::bind(m_fd, reinterpret_cast<sockaddr *>(&address), length) != 0
        || ::listen(m_fd, fullBacklog ? 0 : 8) != 0
        || ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        qFatal("stalled listener cannot listen");
    }
    m_port = ntohs(address.sin_port);
    if (fullBacklog) {
        // One completed connection fills a queue of length 0: later connection requests
        // are dropped and never answered.
        const int filler = ::socket(AF_INET, SOCK_STREAM, 0);
        if (::connect(filler, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            qFatal("stalled listener cannot be filled");
        }
        // Kept open until destruction, so the queue stays full.
        m_fillers.append(filler);
    }
}

StalledTcpListener::~StalledTcpListener()
{
    for (const int filler : m_fillers) {
        ::close(filler);
    }
    ::close(m_fd);
}
