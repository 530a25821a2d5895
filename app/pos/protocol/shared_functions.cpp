#include "pos/protocol/shared_functions.h"

#include "platform/data/one_shot_body.h"

#include "core/client/pos_session_navigation.h"
#include "core/settings/config_service.h"
#include "platform/async/deadline.h"
#include "platform/async/trust_ready.h"
#include "pos/protocol/pos_error.h"
#include "pos/protocol/pos_session_expired_exception.h"

#include <QRegularExpression>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QIODevice>
#include <QNetworkRequest>
#include <QStringDecoder>

#include <memory>

// Named (not anonymous) because the transport's coroutine frame holds them.
namespace SharedFunctionsDetail {
struct Reply
{
    int status = 0;
    QString text;
};

} // namespace SharedFunctionsDetail

namespace {
using SharedFunctionsReply = SharedFunctionsDetail::Reply;
std::chrono::milliseconds sharedFunctionsTimeout = std::chrono::seconds(25);
// Whether the latest exchange found no server at all (refused, unresolved, TLS, time-out).
bool sharedFunctionsUnreachable = false;

// The charset parameter of a Content-Type header, or empty.
QByteArray sharedFunctionsCharset(const QByteArray &contentType)
{
    const QList<QByteArray> parts = contentType.split(';');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray part = parts.at(i).trimmed();
        const qsizetype equals = part.indexOf('=');
        if (equals > 0 && part.left(equals).trimmed().toLower() == "charset") {
            QByteArray value = part.mid(equals + 1).trimmed();
            if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) {
                value = value.mid(1, value.size() - 2);
            }
            return value.trimmed();
        }
    }
    return {};
}

// The body as text in the reply's charset (ISO-8859-1 when none is named or it is unknown);
// nothing when the bytes are not valid in that charset.
std::optional<QString> sharedFunctionsDecode(const QByteArray &body, const QByteArray &contentType)
{
    const QByteArray charset = sharedFunctionsCharset(contentType);
    QStringDecoder decoder;
    if (!charset.isEmpty()) {
        decoder = QStringDecoder(charset.constData());
    }
    if (!decoder.isValid()) {
        decoder = QStringDecoder(QStringConverter::Latin1);
    }
    const QString text = decoder.decode(body);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}


// One exchange on a client of its own; nothing on any transport failure.
QCoro::Task<std::optional<SharedFunctionsReply>> sharedFunctionsExchange(QUrl endpoint, QByteArray soapAction,
                                                                         QByteArray body,
                                                                         std::chrono::milliseconds timeout)
{
    co_await TrustReady::ready();
    // Declared first so it goes last: the reply must not outlive its client. Both go later: a
    // deadline resumes this task inside the reply's own finished signal, where deleting the
    // client (and so the reply, its child) would crash.
    std::unique_ptr<QNetworkAccessManager, QScopedPointerDeleteLater> client(new QNetworkAccessManager);
    QNetworkRequest request(endpoint);
    request.setRawHeader("SOAPAction", soapAction);
    request.setRawHeader("Content-Type", "text/xml; charset=utf-8");
    request.setRawHeader("Connection", "close");
    // One request per connection over HTTP/1.1; a redirect is an answer, not followed.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Posted once only: never silently repeated after a dropped connection.
    std::unique_ptr<QNetworkReply, QScopedPointerDeleteLater> reply(OneShotBody::post(*client, request, std::move(body)));
    try {
        co_await Async::finishWithin(reply.get(), timeout);
    } catch (const Async::DeadlineExceeded &) {
        sharedFunctionsUnreachable = true;
        co_return std::nullopt;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    // Network, proxy and protocol failures carry no usable answer; HTTP error statuses do.
    const bool transportFailed =
        error != QNetworkReply::NoError && (error < 200 || (error >= 300 && error < 400));
    sharedFunctionsUnreachable = !status.isValid() && error != QNetworkReply::NoError && error < 200;
    if (!status.isValid() || transportFailed) {
        co_return std::nullopt;
    }
    const std::optional<QString> text = sharedFunctionsDecode(reply->readAll(), reply->rawHeader("Content-Type"));
    if (!text) {
        co_return std::nullopt;
    }
    co_return SharedFunctionsReply{status.toInt(), *text};
}
} // namespace

bool SharedFunctions::serverUnreachable()
{
    return sharedFunctionsUnreachable;
}

std::chrono::milliseconds SharedFunctions::defaultTimeout()
{
    return sharedFunctionsTimeout;
}

void SharedFunctions::setDefaultTimeoutForTesting(std::chrono::milliseconds timeout)
{
    sharedFunctionsTimeout = timeout;
}

std::optional<QUrl> SharedFunctions::normalizeApiUri(const QString &text)
{
    QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) {
        return std::nullopt;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https") {
        return std::nullopt;
    }
    url.setScheme(QStringLiteral("https"));
    QString path = url.path(QUrl::FullyEncoded).trimmed();
    if (path.toLower().endsWith(QStringLiteral("/service.asmx"))) {
        return url;
    }
    if (path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    url.setPath(path + QStringLiteral("/service.asmx"), QUrl::TolerantMode);
    return url;
}

QCoro::Task<std::optional<QUrl>> SharedFunctions::configuredApiUri()
{
    const std::optional<AppConfig> settings = co_await ConfigService::load();
    if (!settings) {
        co_return std::nullopt;
    }
    const QString apiUrl = settings->apiUrl().trimmed();
    if (apiUrl.isEmpty()) {
        co_return std::nullopt;
    }
    co_return normalizeApiUri(apiUrl);
}

QString SharedFunctions::compactXml(const QString &xml)
{
    // One pass, and no copy when there is nothing to drop: every envelope goes through here.
    const QString trimmed = xml.trimmed();
    const QChar *text = trimmed.constData();
    const qsizetype size = trimmed.size();
    QString out;
    qsizetype copied = 0;
    for (qsizetype i = 0; i < size; ++i) {
        if (text[i] != u'>') {
            continue;
        }
        qsizetype next = i + 1;
        while (next < size && text[next].isSpace()) {
            ++next;
        }
        if (next > i + 1 && next < size && text[next] == u'<') {
            if (out.isNull()) {
                out.reserve(size);
            }
            out.append(text + copied, i + 1 - copied);
            copied = next;
        }
        i = next - 1;
    }
    if (copied == 0) {
        return trimmed;
    }
    out.append(text + copied, size - copied);
    return out;
}

QCoro::Task<std::optional<QString>> SharedFunctions::soapPost(QString soapAction, QString xml, std::optional<QUrl> uri,
                                                              std::optional<std::chrono::milliseconds> timeout)
{
    std::optional<QUrl> endpoint;
    if (uri) {
        // Fully encoded: a decoded "%20" would no longer read as an address.
        endpoint = normalizeApiUri(uri->toString(QUrl::FullyEncoded));
    } else {
        try {
            const std::optional<QUrl> configured = co_await configuredApiUri();
            if (configured) {
                endpoint = normalizeApiUri(configured->toString(QUrl::FullyEncoded));
            }
        } catch (...) {
            // Unreadable settings: no endpoint, like no settings at all.
        }
    }
    if (!endpoint) {
        co_return std::nullopt;
    }

    std::optional<SharedFunctionsReply> reply;
    try {
        reply = co_await sharedFunctionsExchange(*endpoint, soapAction.toUtf8(), compactXml(xml).toUtf8(),
                                                 timeout.value_or(sharedFunctionsTimeout));
    } catch (...) {
        co_return std::nullopt;
    }
    if (!reply) {
        co_return std::nullopt;
    }

    if (PosError::responseHasExpiredSession(reply->text)) {
        bool handedOver = true;
        try {
            co_await PosSessionNavigation::warnAndReturnToLogin();
        } catch (...) {
            handedOver = false;
        }
        if (!handedOver) {
            // The session has ended all the same; the caller must stop.
            qWarning("Point-of-sale session ended; the hand-over to the sign-in failed");
        }
        throw PosSessionExpiredException();
    }
    // A gateway's 502/504 page says nothing of whether the service applied the request.
    if (reply->status != 200 && !isSoapEnvelope(reply->text)) {
        co_return std::nullopt;
    }
    co_return reply->text;
}

bool SharedFunctions::isSoapEnvelope(const QString &text)
{
    static const QRegularExpression envelope(QStringLiteral("<([A-Za-z_][\\w.-]*:)?Envelope[\\s>]"));
    return envelope.match(text).hasMatch();
}
