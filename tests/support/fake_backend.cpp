/*
 * Runs an HTTPS server on the loopback address that answers from handlers a test has registered. A
 * connection is encrypted, its bytes are gathered until one request is whole, and the request is
 * logged and announced before a handler is chosen by path or by SOAP operation and action. The
 * reply is sent, delayed, dropped or held back until releaseHeld, and a sent reply closes the
 * connection. Everything runs on events of the owning thread, so a test must keep the event loop
 * turning.
 */
#include "fake_backend.h"

#include <QFile>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>
#include <QXmlStreamReader>

namespace {
QByteArray readResource(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // qFatal ends the program, so callers need not handle missing certificate data.
        qFatal("test certificate missing: %s", qPrintable(path));
    }
    return file.readAll();
}

QByteArray reasonFor(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Gives the first element inside Body, without its namespace prefix, so "soap:Body" matches as
// well. A body that is not XML stops the reader with an error and gives an empty name.
QString soapOperation(const QByteArray &body)
{
    QXmlStreamReader xml(body);
    bool inBody = false;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        if (inBody) {
            return xml.name().toString();
        }
        if (xml.name() == u"Body") {
            inBody = true;
        }
    }
    return {};
}

QString soapAction(const QByteArray &body)
{
    // The Action may travel as an element or escaped inside another element's text.
    static const QRegularExpression plain(QStringLiteral("<Action>([^<]*)</Action>"));
    static const QRegularExpression escaped(QStringLiteral("&lt;Action&gt;(.*?)&lt;/Action&gt;"));
    const QString text = QString::fromUtf8(body);
    // The plain form is preferred; the escaped one is tried only if it is absent. With neither,
    // the action is empty and handlerFor can still match on the operation alone.
    QRegularExpressionMatch m = plain.match(text);
    if (m.hasMatch()) {
        return m.captured(1).trimmed();
    }
    m = escaped.match(text);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}
} // namespace

QByteArray FakeBackend::Request::header(const QByteArray &name) const
{
    for (const auto &h : headers) {
        // Header names ignore case in HTTP. If a name is repeated, the first value is returned.
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            return h.second;
        }
    }
    return {};
}

FakeBackend::FakeBackend(QObject *parent, quint16 port)
    : QTcpServer(parent)
    , m_certificate(readResource(QStringLiteral(":/test-certs/server.pem")), QSsl::Pem)
    , m_key(readResource(QStringLiteral(":/test-certs/server.key")), QSsl::Rsa, QSsl::Pem)
    , m_fallback([](const Request &) { return Reply{404, "not found", "text/plain"}; })
{
    // Port 0 makes the system choose a free port, which url then reads back, so several servers
    // can run side by side.
    if (!listen(QHostAddress::LocalHost, port)) {
        qFatal("fake back end could not listen: %s", qPrintable(errorString()));
    }
}

FakeBackend::~FakeBackend() = default;

QUrl FakeBackend::url(const QString &path) const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(port()).arg(path));
}

void FakeBackend::on(const QString &operation, const QString &action, Handler handler)
{
    // Registering the same pair again replaces its handler. An empty action gives the key
    // "operation|", which handlerFor uses for actions without a handler of their own.
    m_soapHandlers.insert(operation + QLatin1Char('|') + action, std::move(handler));
}

void FakeBackend::onPath(const QString &path, Handler handler)
{
    m_pathHandlers.insert(path, std::move(handler));
}

void FakeBackend::setFallback(Handler handler)
{
    m_fallback = std::move(handler);
}

QList<FakeBackend::Request> FakeBackend::requestsFor(const QString &action) const
{
    QList<Request> out;
    for (const Request &r : m_requests) {
        if (r.action == action) {
            out.append(r);
        }
    }
    return out;
}

int FakeBackend::heldCount() const
{
    int n = 0;
    for (const auto &s : m_held) {
        // Entries whose socket has gone are not counted, so a client that gave up is no longer
        // held.
        n += s ? 1 : 0;
    }
    return n;
}

void FakeBackend::releaseHeld(const Reply &reply)
{
    // The list is emptied before anything is sent, so a request held in the meantime lands in the
    // new list and waits for the next release.
    const auto held = std::exchange(m_held, {});
    for (const auto &socket : held) {
        if (socket) {
            send(socket, reply);
        }
    }
}

void FakeBackend::trustTestCertificateAuthority()
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.addCaCertificates(QSslCertificate::fromData(readResource(QStringLiteral(":/test-certs/ca.pem")), QSsl::Pem));
    // This changes the default for the whole process and reaches only connections configured
    // afterwards.
    QSslConfiguration::setDefaultConfiguration(config);
}

void FakeBackend::useUntrustedCertificate()
{
    // Takes effect from the next connection, since the pair is handed to a socket when it is
    // accepted.
    m_certificate = QSslCertificate(readResource(QStringLiteral(":/test-certs/untrusted_server.pem")), QSsl::Pem);
    m_key = QSslKey(readResource(QStringLiteral(":/test-certs/untrusted_server.key")), QSsl::Rsa, QSsl::Pem);
}

void FakeBackend::incomingConnection(qintptr descriptor)
{
    auto *socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        socket->deleteLater();
        return;
    }
    socket->setLocalCertificate(m_certificate);
    socket->setPrivateKey(m_key);
    // The server asks the client for no certificate; the client still checks the server's.
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    connect(socket, &QSslSocket::readyRead, this, [this, socket] { readFrom(socket); });
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    // The address is used only as a key here. Without the removal, a later socket at the same
    // address would start with the old one's bytes.
    connect(socket, &QObject::destroyed, this, [this, socket] { m_buffers.remove(socket); });
    // Started last, once the certificate, the key and the signal handlers are in place.
    socket->startServerEncryption();
}

void FakeBackend::readFrom(QSslSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    // A request may arrive in several pieces. Both early returns below leave the buffer as it is,
    // and the next piece is added to it.
    buffer += socket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        return;
    }
    Request request;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
    // value() gives an empty text for a missing part, so a broken start line does not read past
    // the list.
    request.method = start.value(0);
    request.path = start.value(1);
    qsizetype length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) {
            continue;
        }
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append({name, value});
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            length = value.toLongLong();
        }
    }
    // The 4 is the blank line's "\r\n\r\n": with headers ending at 100 and a length of 50, 154
    // bytes are needed. Without a Content-Length the body counts as empty.
    if (buffer.size() < headerEnd + 4 + length) {
        return;
    }
    request.body = buffer.mid(headerEnd + 4, length);
    // Bytes after the body are dropped too, which fits one request per connection.
    buffer.clear();
    request.operation = soapOperation(request.body);
    request.action = soapAction(request.body);
    // Logged before the signal and the handler, so both already find this request in the log.
    m_requests.append(request);
    Q_EMIT requestReceived();
    answer(socket, request);
}

FakeBackend::Handler FakeBackend::handlerFor(const Request &request) const
{
    // The query is cut off, so "/a?b=1" finds the handler for "/a". A path match wins over SOAP;
    // then the exact action, the operation alone and the fallback are tried in turn.
    const QString path = QString::fromUtf8(request.path).section(QLatin1Char('?'), 0, 0);
    if (auto it = m_pathHandlers.constFind(path); it != m_pathHandlers.cend()) {
        return it.value();
    }
    if (auto it = m_soapHandlers.constFind(request.operation + QLatin1Char('|') + request.action);
        it != m_soapHandlers.cend()) {
        return it.value();
    }
    if (auto it = m_soapHandlers.constFind(request.operation + QLatin1Char('|')); it != m_soapHandlers.cend()) {
        return it.value();
    }
    return m_fallback;
}

void FakeBackend::answer(QSslSocket *socket, const Request &request)
{
    const Reply reply = handlerFor(request)(request);
    // hold comes first: a held reply's drop and delay are not looked at, and releaseHeld supplies
    // what is sent in the end.
    if (reply.hold) {
        m_held.append(socket);
        return;
    }
    // The client may hang up during the delay or inside the handler, so the socket is checked
    // again at delivery.
    QPointer<QSslSocket> guard(socket);
    auto deliver = [guard, reply] {
        if (!guard) {
            return;
        }
        if (reply.drop) {
            // Ends the connection with no bytes of a reply, as a lost answer looks to the client.
            // A delay applies to this as well.
            guard->abort();
            return;
        }
        send(guard, reply);
    };
    if (reply.delayMs > 0) {
        QTimer::singleShot(reply.delayMs, socket, deliver);
    } else {
        deliver();
    }
}

void FakeBackend::send(QSslSocket *socket, const Reply &reply)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonFor(reply.status) + "\r\n";
    if (!reply.contentType.isEmpty()) {
        head += "Content-Type: " + reply.contentType + "\r\n";
    }
    head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
    socket->write(head + reply.body);
    socket->flush();
    // Closes only after the pending bytes are written, unlike abort, so the client gets the full
    // reply.
    socket->disconnectFromHost();
}

QByteArray FakeBackend::escape(const QString &text)
{
    QString out = text;
    // The ampersand goes first. Done later, it would change the entities just written: "<" would
    // end as "&amp;lt;".
    out.replace(QLatin1Char('&'), QStringLiteral("&amp;"))
        .replace(QLatin1Char('<'), QStringLiteral("&lt;"))
        .replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return out.toUtf8();
}

QByteArray FakeBackend::envelope(const QByteArray &bodyContent)
{
    // The content goes in unescaped, so callers escape the text they put in it, as fault and rows
    // do.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           "<soap:Body>"
           + bodyContent + "</soap:Body></soap:Envelope>";
}

FakeBackend::Reply FakeBackend::soap(const QByteArray &bodyContent, int status)
{
    return Reply{status, envelope(bodyContent)};
}

FakeBackend::Reply FakeBackend::fault(const QString &faultString, int status)
{
    return soap("<soap:Fault><faultcode>soap:Server</faultcode><faultstring>" + escape(faultString)
                    + "</faultstring></soap:Fault>",
                status);
}

// Values are escaped but row and field names are not, so these must be valid element names. A row
// "R" with field "id" of 5 becomes <R><id>5</id></R>; no rows give an empty JQResult.
FakeBackend::Reply FakeBackend::rows(const QList<QList<std::pair<QString, QString>>> &rows, const QString &rowName)
{
    QByteArray content = "<JQResponse><JQResult>";
    const QByteArray name = rowName.toUtf8();
    for (const auto &row : rows) {
        content += '<' + name + '>';
        for (const auto &field : row) {
            const QByteArray key = field.first.toUtf8();
            content += '<' + key + '>' + escape(field.second) + "</" + key + '>';
        }
        content += "</" + name + '>';
    }
    content += "</JQResult></JQResponse>";
    return soap(content);
}
