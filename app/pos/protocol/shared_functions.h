#pragma once

#include "platform/app_export.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

// The point-of-sale transport: posts finished SOAP envelopes and returns the reply text.
// Holds no state; every call resolves its endpoint anew and uses a client of its own.
class APP_EXPORT SharedFunctions
{
public:
    // The reply text, or nothing when no usable reply came (no endpoint, time-out, connection
    // failure, undecodable body, or a non-200 status without the service's SOAP envelope: a
    // proxy's error page is no answer). A reply that names
    // an ended session hands the operator back to the sign-in and throws
    // PosSessionExpiredException, the only failure that reaches the caller.
    // `uri` absent: the endpoint of the stored device settings. `timeout` absent: the
    // transport's default, a deadline on the whole exchange.
    static QCoro::Task<std::optional<QString>> soapPost(QString soapAction, QString xml,
                                                        std::optional<QUrl> uri = std::nullopt,
                                                        std::optional<std::chrono::milliseconds> timeout = std::nullopt);

    // Whether `text` is a SOAP envelope, as every answer of the service is.
    static bool isSoapEnvelope(const QString &text);
    // An https endpoint whose path ends in "/service.asmx", or nothing when the text cannot be one.
    static std::optional<QUrl> normalizeApiUri(const QString &text);
    // The endpoint of the stored device settings (read on every call), or nothing.
    static QCoro::Task<std::optional<QUrl>> configuredApiUri();
    // The text to post: trimmed, without whitespace between one element's ">" and the next "<".
    static QString compactXml(const QString &xml);

    // True when the latest exchange reached no server (connection refused, unknown host, TLS
    // failure, time-out); false once any server answered. Tells a cashier why no reply came.
    static bool serverUnreachable();

    // 25 s; tests shorten it.
    static std::chrono::milliseconds defaultTimeout();
    static void setDefaultTimeoutForTesting(std::chrono::milliseconds timeout);
};
