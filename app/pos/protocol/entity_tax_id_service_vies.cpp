/*
 * Asks VIES about one tax number over SOAP and turns the reply into an EntityTaxIdResult. The
 * request coroutine posts the envelope from requestBody, waits within the timeout, decodes the
 * bytes as UTF-8 and hands the text to viesReadFields. The echoed country code and number must
 * match the question before the valid flag is looked at. Transport errors, malformed XML, SOAP
 * faults and mismatches end as unavailable, so notRegistered comes only from an explicit negative
 * answer.
 */
#include "pos/protocol/entity_tax_id_service.h"

#include "platform/async/deadline.h"
#include "platform/async/trust_ready.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QXmlStreamReader>

namespace {

const QString kViesXsiNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

EntityTaxIdResult viesUnavailable()
{
    return EntityTaxIdResult{EntityTaxIdStatus::unavailable, {}, {}};
}

// A field's text; placeholders made only of dashes and dots count as nothing.
QString viesFieldText(QXmlStreamReader &xml)
{
    // Both exits leave the reader on the element's end tag, which the readNextStartElement loop in
    // viesReadFields needs to find the next sibling.
    const QStringView nil = xml.attributes().value(kViesXsiNamespace, QStringLiteral("nil"));
    if (nil == u"true" || nil == u"1") {
        xml.skipCurrentElement();
        return {};
    }
    const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
    // "---" becomes an empty string while "A-1" is kept whole; empty text also counts as a
    // placeholder, because all_of is true for an empty range.
    const bool placeholder = std::all_of(text.cbegin(), text.cend(),
                                         [](QChar c) { return c == u'-' || c == u'.' || c.isSpace(); });
    return placeholder ? QString() : text;
}

// Reads a checkVat reply; nullopt when it is not a usable answer.
std::optional<QHash<QString, QString>> viesReadFields(const QString &text)
{
    const QString soap = QString::fromLatin1(EntityTaxIdService::envelopeNamespace);
    const QString types = QString::fromLatin1(EntityTaxIdService::typesNamespace);
    QXmlStreamReader xml(text);
    if (!xml.readNextStartElement() || xml.namespaceUri() != soap || xml.name() != u"Envelope") {
        return std::nullopt;
    }
    bool sawBody = false;
    bool fault = false;
    std::optional<QHash<QString, QString>> fields;
    while (xml.readNextStartElement()) {
        // Only the first Body is read. Skipping the other children, such as a Header, keeps the
        // loop at the Envelope's own level.
        if (sawBody || xml.namespaceUri() != soap || xml.name() != u"Body") {
            xml.skipCurrentElement();
            continue;
        }
        sawBody = true;
        while (xml.readNextStartElement()) {
            if (xml.namespaceUri() == soap && xml.name() == u"Fault") {
                fault = true;
                xml.skipCurrentElement();
            } else if (!fields && xml.namespaceUri() == types && xml.name() == u"checkVatResponse") {
                QHash<QString, QString> read;
                while (xml.readNextStartElement()) {
                    // The first occurrence of a field wins; repeats and elements of other
                    // namespaces are ignored.
                    if (xml.namespaceUri() != types || read.contains(xml.name().toString())) {
                        xml.skipCurrentElement();
                        continue;
                    }
                    // Copied before viesFieldText moves the reader on, since name() describes the
                    // current token only.
                    const QString name = xml.name().toString();
                    read.insert(name, viesFieldText(xml));
                }
                fields = read;
            } else {
                xml.skipCurrentElement();
            }
        }
    }
    // The rest of the document must be well formed too.
    while (!xml.atEnd()) {
        xml.readNext();
    }
    // A parse error ends the loops above just as an end tag does, so a truncated reply is caught
    // only here, even if its fields were already read.
    if (xml.hasError() || !sawBody || fault) {
        return std::nullopt;
    }
    return fields;
}

QByteArray viesXmlText(const QString &text)
{
    // Escapes markup characters so that the value stays text inside its element.
    return text.toHtmlEscaped().toUtf8();
}

} // namespace

QByteArray EntityTaxIdService::requestBody(const QString &countryCode, const QString &number)
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap:Envelope xmlns:soap=\"")
        + envelopeNamespace + "\"><soap:Body><checkVat xmlns=\"" + typesNamespace + "\"><countryCode>"
        + viesXmlText(countryCode) + "</countryCode><vatNumber>" + viesXmlText(number)
        + "</vatNumber></checkVat></soap:Body></soap:Envelope>";
}

QCoro::Task<EntityTaxIdResult> EntityTaxIdService::request(QUrl endpoint, std::chrono::milliseconds timeout,
                                                           QString countryCode, QString number)
{
    co_await TrustReady::ready();
    try {
        QNetworkRequest request(endpoint);
        request.setRawHeader("Content-Type", "text/xml; charset=utf-8");
        request.setRawHeader("Accept", "text/xml");
        request.setRawHeader("SOAPAction", "\"\"");
        request.setRawHeader("Connection", "close");
        // Keeps the exchange on HTTP/1.1, where the Connection header set above has a meaning.
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        // A client of its own for this one request. Both go later: a deadline resumes this task
        // inside the reply's own finished signal, where deleting the client (and so the reply,
        // its child) would crash.
        std::unique_ptr<QNetworkAccessManager, QScopedPointerDeleteLater> network(new QNetworkAccessManager);
        std::unique_ptr<QNetworkReply, QScopedPointerDeleteLater> reply(
            network->post(request, requestBody(countryCode, number)));
        co_await Async::finishWithin(reply.get(), timeout);
        // Without an HTTP response the status attribute is invalid and converts to 0, so that case
        // fails here too.
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200
            || reply->error() != QNetworkReply::NoError) {
            co_return viesUnavailable();
        }
        const QByteArray bytes = reply->readAll();
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder(bytes);
        // The decoder replaces malformed bytes instead of stopping, so a damaged name or address
        // would pass unnoticed without this check.
        if (decoder.hasError()) {
            co_return viesUnavailable();
        }
        const std::optional<QHash<QString, QString>> fields = viesReadFields(text);
        // An answer about another number must not be taken for this one. The comparison is exact,
        // so countryCode and number have to arrive in the form the service echoes, for example
        // "EL" and not "GR" for Greece.
        if (!fields || fields->value(QStringLiteral("countryCode")) != countryCode
            || fields->value(QStringLiteral("vatNumber")) != number) {
            co_return viesUnavailable();
        }
        const QString valid = fields->value(QStringLiteral("valid"));
        // An XML Schema boolean may be written as a word or as a digit.
        if (valid == u"true" || valid == u"1") {
            co_return EntityTaxIdResult{EntityTaxIdStatus::checked, fields->value(QStringLiteral("name")),
                                        fields->value(QStringLiteral("address"))};
        }
        if (valid == u"false" || valid == u"0") {
            co_return EntityTaxIdResult{EntityTaxIdStatus::notRegistered, {}, {}};
        }
        // A missing or unknown flag is no answer, which must not be reported as notRegistered.
        co_return viesUnavailable();
    } catch (...) {
        co_return viesUnavailable();
    }
}
