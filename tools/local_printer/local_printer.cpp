/*
 * Accepts local connections, gathers the bytes of each in a hash keyed by socket, and saves them
 * as a numbered ticket when the sender disconnects. The hash entry marks a connection as still
 * wanted: without one, finish() writes nothing. Tickets are numbered as they finish, not as they
 * connect.
 */
#include "local_printer.h"

#include "esc_pos_transcript.h"

#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

// A ticket is a few kilobytes; a sender that goes on past this is not a printer client.
constexpr qsizetype localPrinterMaxTicket = 16 * 1024 * 1024;

// A short write counts as failure too.
bool localPrinterWrite(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

LocalPrinter::LocalPrinter(QDir output, QObject *parent) : QObject(parent), m_output(std::move(output))
{
    connect(&m_server, &QTcpServer::newConnection, this, &LocalPrinter::accept);
}

// Returns false if the folder cannot be made or the port is taken.
bool LocalPrinter::listen(quint16 port)
{
    if (!m_output.mkpath(QStringLiteral("."))) {
        return false;
    }
    // Numbers go on after the tickets of earlier runs, which stay as they were.
    static const QRegularExpression ticketName(QStringLiteral("^ticket-([0-9]{1,9})\\.(bin|txt)$"));
    for (const QString &name : m_output.entryList(QDir::Files)) {
        const QRegularExpressionMatch match = ticketName.match(name);
        if (match.hasMatch()) {
            // With ticket-7.bin and ticket-12.txt present the next ticket is 13. The pattern's
            // nine digits always fit an int.
            m_tickets = std::max(m_tickets, match.captured(1).toInt());
        }
    }
    return m_server.listen(QHostAddress::LocalHost, port);
}

void LocalPrinter::accept()
{
    // One signal may stand for several waiting connections, so all are taken.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        m_received.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            QByteArray &bytes = m_received[socket];
            bytes += socket->readAll();
            if (bytes.size() > localPrinterMaxTicket) {
                std::fprintf(stderr, "ticket over %lld bytes: connection dropped\n", static_cast<long long>(localPrinterMaxTicket));
                // Removed before abort(), which can emit disconnected and run finish() at once;
                // the bytes reference is invalid from here on.
                m_received.remove(socket);
                socket->abort();
                socket->deleteLater();
            }
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { finish(socket); });
    }
}

void LocalPrinter::finish(QTcpSocket *socket)
{
    // Deferred because this runs inside the socket's own signal.
    socket->deleteLater();
    if (!m_received.contains(socket)) {
        return;
    }
    // Adds what arrived but was not yet read.
    QByteArray bytes = m_received.take(socket) + socket->readAll();
    if (bytes.isEmpty()) {
        return; // a connection test, not a ticket
    }
    const int number = ++m_tickets;
    const QString base = m_output.filePath(QStringLiteral("ticket-%1").arg(number));
    const QString text = EscPosTranscript::decode(bytes).join(QLatin1Char('\n')) + QLatin1Char('\n');
    // The transcript is written only if the raw bytes were saved.
    const bool saved = localPrinterWrite(base + QStringLiteral(".bin"), bytes)
                       && localPrinterWrite(base + QStringLiteral(".txt"), text.toUtf8());
    QTextStream out(stdout);
    out << "ticket " << number << ": " << bytes.size() << " bytes -> " << base << ".txt"
        << (saved ? "" : " (not saved)") << Qt::endl;
}
