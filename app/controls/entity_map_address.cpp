/*
 * Builds address lines and the map URLs and page made from them. Postal fields are first joined in
 * pairs, then into one line without repeats. For the embedded page the address is encoded for the
 * URL, and the finished URL is then escaped for the HTML attribute; the two steps cannot be
 * swapped. Both kinds of URL take just the host and port from the deployment setting.
 */
#include "controls/entity_map_address.h"

#include "deployment.h"

#include <QUrlQuery>

namespace {
// Blank parts leave no stray space: "Rua A" and " 12 " give "Rua A 12", an empty street and "12"
// give "12".
QString entityMapJoinNonEmpty(const QStringList &parts)
{
    QStringList kept;
    for (const QString &part : parts) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty()) {
            kept.append(trimmed);
        }
    }
    return kept.join(QLatin1Char(' '));
}

// application/x-www-form-urlencoded: UTF-8, unreserved characters kept, blanks as "+".
QByteArray formEncodeMapQuery(const QString &text)
{
    // Blanks are exempted from percent-encoding so that they can become "+" afterwards. A real "+"
    // is "%2B" by then, so the two stay apart: "C+D 1" gives "C%2BD+1".
    return QUrl::toPercentEncoding(text, QByteArray(" ")).replace(' ', '+');
}
} // namespace

QString buildEntityMapAddress(const QStringList &parts)
{
    QStringList kept;
    for (const QString &part : parts) {
        const QString trimmed = part.trimmed();
        if (trimmed.isEmpty()) {
            continue;
        }
        // Whole parts are compared and the first spelling stays: "Lisboa", "1000 Lisboa", "LISBOA"
        // give "Lisboa, 1000 Lisboa".
        if (kept.contains(trimmed, Qt::CaseInsensitive)) {
            continue;
        }
        kept.append(trimmed);
    }
    return kept.join(QStringLiteral(", "));
}

QString buildEntityPostalMapAddress(const QString &street1, const QString &doorNumber, const QString &street2,
                                    const QString &locality, const QString &postalCode,
                                    const QString &postalDescription, const QString &municipality,
                                    const QString &state, const QString &country)
{
    const QString street = entityMapJoinNonEmpty({street1, doorNumber});
    const QString postal = entityMapJoinNonEmpty({postalCode, postalDescription});
    // Repeats are looked for after pairing, so a municipality equal to the locality is dropped,
    // while a postal code with that same name behind it stays.
    return buildEntityMapAddress({street, street2, locality, postal, municipality, state, country});
}

// The setting may be a bare host or an address; the pages are always asked for over HTTPS.
QUrl mapHostUrl()
{
    QString host = QString::fromUtf8(Deployment::mapHost).trimmed();
    // Without a scheme QUrl would read a bare host as a path, and host() would be empty.
    if (!host.contains(QStringLiteral("://"))) {
        host.prepend(QStringLiteral("https://"));
    }
    return QUrl(host);
}

QUrl entityGoogleMapsUri(const QString &address)
{
    const QUrl hostUrl = mapHostUrl();
    // The scheme is written anew, so a setting with another one still gives HTTPS; a path in the
    // setting is not used. The encoded form turns an international host name into ASCII.
    QByteArray encoded = "https://" + hostUrl.host(QUrl::FullyEncoded).toUtf8();
    if (hostUrl.port() != -1) {
        encoded += ':' + QByteArray::number(hostUrl.port());
    }
    encoded += "/maps?q=" + formEncodeMapQuery(address.trimmed()) + "&output=embed";
    // Parsed as text that is already encoded, which keeps "+" and "%2B" as they were written
    // above.
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

QUrl entityGoogleMapsSearchUri(const QString &address)
{
    const QUrl hostUrl = mapHostUrl();
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(hostUrl.host());
    // Port −1, QUrl's value for none, leaves the port out here as well.
    url.setPort(hostUrl.port());
    url.setPath(QStringLiteral("/maps/search/"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("api"), QStringLiteral("1"));
    // QUrlQuery leaves "+" as it is, which the map service would read as a blank.
    query.addQueryItem(QStringLiteral("query"), QString(address).replace(u'+', QStringLiteral("%2B")));
    url.setQuery(query);
    return url;
}

QString escapeMapAttribute(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // One pass over the input, so the "&" of an entity just written is not escaped again: "a&b"
    // gives "a&amp;b".
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QStringLiteral("&amp;");
            break;
        case '<':
            out += QStringLiteral("&lt;");
            break;
        case '>':
            out += QStringLiteral("&gt;");
            break;
        case '"':
            out += QStringLiteral("&quot;");
            break;
        case '\'':
            out += QStringLiteral("&#39;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString mapEmbedPageHtml(const QString &frameTitle, const QString &address)
{
    // The "&" before "output" becomes "&amp;" in the attribute, and the browser turns it back when
    // it reads the page.
    const QString source = escapeMapAttribute(entityGoogleMapsUri(address).toString(QUrl::FullyEncoded));
    // Both texts go into a single arg() call. With two chained calls, a "%2" in the title or an
    // escape such as "%2B" in the URL could be taken for a placeholder.
    return QStringLiteral("<!DOCTYPE html><html><head>"
                          "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
                          "</head><body style=\"margin:0\">"
                          "<iframe title=\"%1\" src=\"%2\" style=\"border:0;width:100%;height:100vh\">"
                          "</iframe></body></html>")
        .arg(escapeMapAttribute(frameTitle), source);
}
