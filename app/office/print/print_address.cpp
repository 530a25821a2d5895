/*
 * Checks and assembles the parts of a print address. checkedServer gives the base, requireFields
 * stops on a blank descriptor field, and compose joins authority, path and encoded values into one
 * URL. compose checks neither server nor fields itself, so callers run the other two first.
 */
#include "office/print/print_address.h"

#include "core/errors/keyed_error.h"
#include "platform/errors/format_error.h"

#include <QDebug>
#include <QRegularExpression>

namespace PrintAddress {

QUrl checkedServer(const Row &descriptor)
{
    QString text = descriptor.value(QStringLiteral("Servidor")).trimmed();
    if (!text.contains(QStringLiteral("://"))) {
        text.prepend(QStringLiteral("https://"));
    }
    const QUrl server(text, QUrl::StrictMode);
    // An "@" before the path marks user information, even an empty one.
    const QString authority = text.section(QStringLiteral("://"), 1).section(QRegularExpression(QStringLiteral("[/?#]")), 0, 0);
    if (!server.isValid() || server.scheme() != u"https" || server.host().isEmpty() || !server.userInfo().isEmpty()
        || authority.contains(QLatin1Char('@')) || server.hasQuery() || server.hasFragment()) {
        throw KeyedError<FormatError>(QStringLiteral("printServerInvalid"));
    }
    return server;
}

IncompleteReplyError::IncompleteReplyError(const QString &field)
    : KeyedError<FormatError>(QStringLiteral("printReplyIncomplete"))
    , m_field(field)
{
}

IncompleteReplyError::~IncompleteReplyError() = default;

void requireFields(const Row &descriptor, const QStringList &fields)
{
    for (const QString &field : fields) {
        if (descriptor.value(field).trimmed().isEmpty()) {
            // Logs the field's name and no value, since the row also holds the session id.
            qWarning() << "print descriptor without" << field;
            throw IncompleteReplyError(field);
        }
    }
}

QByteArray formEncode(const QString &value)
{
    QByteArray encoded = QUrl::toPercentEncoding(value);
    // A "%20" can only stand for a space here, because a "%" in the value is already "%25": "a
    // b+c" becomes "a+b%2Bc".
    encoded.replace("%20", "+");
    return encoded;
}

QUrl compose(const QUrl &server, const QByteArray &encodedPath, const Row &parameters)
{
    QByteArray text = "https://" + server.authority(QUrl::FullyEncoded).toUtf8() + encodedPath;
    char separator = '?';
    for (const auto &[name, value] : parameters) {
        // Names are joined without encoding, so they must be plain URL-safe text.
        text += separator + name.toUtf8() + '=' + formEncode(value);
        separator = '&';
    }
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}

} // namespace PrintAddress
