/*
 * Serves one request per TLS connection on the loopback address and writes back what the handler
 * returns. A connection gets an entry in m_buffers when it is accepted, and readFrom() feeds that
 * entry until the request is whole or refused. Having an entry means "still sending": the read
 * deadline cuts just those connections, so the entry has to go before an answer is prepared.
 * answer() then holds, delays, drops, chunks or sends the reply. Sockets are children of the
 * listener and delete themselves once disconnected.
 */
#include "https_listener.h"

#include "http_request_framing.h"

#include <QSslSocket>
#include <QTimer>

#include <utility>

namespace {
QByteArray reasonFor(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 408: return "Request Timeout";
    case 413: return "Payload Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}
} // namespace

// Listening starts here, so requests are answered 404 until setHandler() puts another handler in
// place.
HttpsListener::HttpsListener(QSslCertificate certificate, QSslKey key, quint16 port, QObject *parent)
    : QTcpServer(parent)
    , m_certificate(std::move(certificate))
    , m_key(std::move(key))
    , m_handler([](const SoapRequest &) { return SoapReply{404, "not found", "text/plain"}; })
{
    listen(QHostAddress::LocalHost, port);
}

HttpsListener::~HttpsListener() = default;

void HttpsListener::setIdentity(QSslCertificate certificate, QSslKey key)
{
    m_certificate = std::move(certificate);
    m_key = std::move(key);
}

QUrl HttpsListener::url(const QString &path) const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(port()).arg(path));
}

// A held client that has left stays in the list as a null pointer, so the list's size would count
// too many.
int HttpsListener::heldCount() const
{
    int n = 0;
    for (const auto &s : m_held) {
        n += s ? 1 : 0;
    }
    return n;
}

void HttpsListener::releaseHeld(const SoapReply &reply)
{
    // The list is emptied before anything is sent, so a connection held meanwhile lands in the new
    // list. Only the reply's status, type and body are used here; its delay, drop and chunks are
    // not looked at.
    const auto held = std::exchange(m_held, {});
    for (const auto &socket : held) {
        if (socket) {
            send(socket, reply);
        }
    }
}

void HttpsListener::incomingConnection(qintptr descriptor)
{
    auto *socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        socket->deleteLater();
        return;
    }
    // With a limit of 64, the 65th to 128th open connections get a 503 and the next one is cut
    // here, before it is counted in m_open.
    if (m_open >= 2 * m_maximumConnections) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    const bool overLimit = m_open >= m_maximumConnections;
    ++m_open;
    socket->setLocalCertificate(m_certificate);
    socket->setPrivateKey(m_key);
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    // The count falls when the socket object is destroyed, slightly after the disconnect, and
    // pairs with the increment above.
    connect(socket, &QObject::destroyed, this, [this, socket] {
        m_buffers.remove(socket);
        --m_open;
    });
    // Connections over the limit get an entry too, so the deadline also ends a handshake that
    // stalls.
    m_buffers.insert(socket, HttpRequestFraming(m_maximumRequestBytes));
    // A connection that has not sent its whole request by then is cut, whatever it still sends.
    QTimer::singleShot(m_readDeadline, socket, [this, socket] {
        if (m_buffers.contains(socket)) {
            m_buffers.remove(socket);
            socket->abort();
        }
    });
    // The 503 can be written only once the handshake is done, hence the wait for encrypted.
    if (overLimit) {
        connect(socket, &QSslSocket::encrypted, this,
                [this, socket] { refuse(socket, 503, "too many connections, try again"); });
    } else {
        connect(socket, &QSslSocket::readyRead, this, [this, socket] { readFrom(socket); });
    }
    socket->startServerEncryption();
}

void HttpsListener::refuse(QSslSocket *socket, int status, const QByteArray &text)
{
    m_buffers.remove(socket);
    send(socket, SoapReply{status, text, "text/plain"});
}

void HttpsListener::readFrom(QSslSocket *socket)
{
    const auto found = m_buffers.find(socket);
    if (found == m_buffers.end()) {
        socket->readAll(); // answered or being answered: one request per connection
        return;
    }
    HttpRequestFraming &framing = *found;
    switch (framing.add(socket->read(framing.room()))) {
    case HttpRequestFraming::State::Waiting:
        return;
    case HttpRequestFraming::State::Refused: {
        const QByteArray text = framing.refusalText(); // refuse() drops the framing
        refuse(socket, framing.refusalStatus(), text);
        return;
    }
    case HttpRequestFraming::State::Whole:
        break;
    }
    // Copied because request() refers into the entry removed next. With the entry gone, the
    // deadline no longer cuts the connection, however long the reply is held or delayed.
    const SoapRequest request = framing.request();
    m_buffers.remove(socket);
    Q_EMIT received(request);
    answer(socket, request);
}

void HttpsListener::answer(QSslSocket *socket, const SoapRequest &request)
{
    const SoapReply reply = m_handler(request);
    // Hold is looked at first, so a held reply's delay, drop and chunks have no effect.
    if (reply.hold) {
        m_held.append(socket);
        return;
    }
    QPointer<QSslSocket> guard(socket);
    auto deliver = [guard, reply] {
        if (!guard) {
            return;
        }
        if (reply.drop) {
            guard->abort();
            return;
        }
        if (!reply.chunks.isEmpty() || reply.silenceAfterChunks) {
            sendChunked(guard, reply);
        } else {
            send(guard, reply);
        }
    };
    // With the socket as context, the timer is cancelled if the client leaves before the reply is
    // due.
    if (reply.delayMs > 0) {
        QTimer::singleShot(reply.delayMs, socket, deliver);
    } else {
        deliver();
    }
}

void HttpsListener::send(QSslSocket *socket, const SoapReply &reply)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonFor(reply.status) + "\r\n";
    if (!reply.contentType.isEmpty()) {
        head += "Content-Type: " + reply.contentType + "\r\n";
    }
    head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
    socket->write(head + reply.body);
    socket->flush();
    // Qt closes the connection only after the bytes already written have gone out.
    socket->disconnectFromHost();
}

void HttpsListener::sendChunked(QSslSocket *socket, const SoapReply &reply)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonFor(reply.status) + "\r\n";
    if (!reply.contentType.isEmpty()) {
        head += "Content-Type: " + reply.contentType + "\r\n";
    }
    head += "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    // The body goes out as the first chunk, its size in hexadecimal: 26 bytes are announced as
    // "1a".
    if (!reply.body.isEmpty()) {
        head += QByteArray::number(reply.body.size(), 16) + "\r\n" + reply.body + "\r\n";
    }
    socket->write(head);
    socket->flush();
    sendChunk(QPointer<QSslSocket>(socket), reply, 0);
}

void HttpsListener::sendChunk(const QPointer<QSslSocket> &socket, const SoapReply &reply, qsizetype index)
{
    // Chunks due now are written in a loop; the first one with a delay waits for its timer.
    for (; socket && index < reply.chunks.size(); ++index) {
        const SoapReply::Chunk &chunk = reply.chunks.at(index);
        if (chunk.delayMs > 0) {
            // The timer comes back to the same index, so the copy clears that chunk's delay;
            // otherwise it would wait again without end. With delays 0, 200, 0 the first chunk
            // goes now and the other two together 200 ms later.
            const SoapReply rest = [&] {
                SoapReply copy = reply;
                copy.chunks[index].delayMs = 0;
                return copy;
            }();
            QTimer::singleShot(chunk.delayMs, socket.data(), [socket, rest, index] { sendChunk(socket, rest, index); });
            return;
        }
        // An empty chunk would read as the end of the body.
        if (!chunk.bytes.isEmpty()) {
            socket->write(QByteArray::number(chunk.bytes.size(), 16) + "\r\n" + chunk.bytes + "\r\n");
            socket->flush();
        }
    }
    // A silent reply gets neither the end mark nor a close, so its connection stays open and
    // counted.
    if (socket && !reply.silenceAfterChunks) {
        socket->write("0\r\n\r\n");
        socket->flush();
        socket->disconnectFromHost();
    }
}

void HttpsListener::closeConnections()
{
    // Cleared first, so a later releaseHeld() does not write to sockets that were cut.
    m_held.clear();
    for (QSslSocket *socket : findChildren<QSslSocket *>(Qt::FindDirectChildrenOnly)) {
        socket->abort();
    }
}
