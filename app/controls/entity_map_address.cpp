#include "controls/entity_map_address.h"

#include "deployment.h"

namespace {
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
    return buildEntityMapAddress({street, street2, locality, postal, municipality, state, country});
}

QUrl entityGoogleMapsUri(const QString &address)
{
    // The setting may be a bare host or an address; the page is always asked for over HTTPS.
    QString host = QString::fromUtf8(Deployment::mapHost).trimmed();
    if (!host.contains(QStringLiteral("://"))) {
        host.prepend(QStringLiteral("https://"));
    }
    const QUrl hostUrl(host);
    QByteArray encoded = "https://" + hostUrl.host(QUrl::FullyEncoded).toUtf8();
    if (hostUrl.port() != -1) {
        encoded += ':' + QByteArray::number(hostUrl.port());
    }
    encoded += "/maps?q=" + formEncodeMapQuery(address.trimmed()) + "&output=embed";
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}
