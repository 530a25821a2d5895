/*
 * Builds the XML bodies of the back end's replies from the inside out: fields become elements,
 * elements become records, and records go into a result wrapper that soap() puts in an envelope
 * with an HTTP status. Field values are escaped on the way in, but element names are inserted as
 * given, so they must be valid XML names.
 */
#include "soap_reply.h"

QByteArray SoapReply::escape(const QString &text)
{
    QString out = text;
    // The ampersand has to go first; a later pass would turn the &lt; just written into &amp;lt;.
    out.replace(QLatin1Char('&'), QStringLiteral("&amp;"))
        .replace(QLatin1Char('<'), QStringLiteral("&lt;"))
        .replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return out.toUtf8();
}

QByteArray SoapReply::element(const QString &name, const QString &value)
{
    const QByteArray tag = name.toUtf8();
    return '<' + tag + '>' + escape(value) + "</" + tag + '>';
}

QByteArray SoapReply::record(const Fields &fields, const QString &rowName)
{
    const QByteArray tag = rowName.toUtf8();
    QByteArray out = '<' + tag + '>';
    for (const auto &[name, value] : fields) {
        out += element(name, value);
    }
    return out + "</" + tag + '>';
}

QByteArray SoapReply::envelope(const QByteArray &bodyContent)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           "<soap:Body>"
        + bodyContent + "</soap:Body></soap:Envelope>";
}

SoapReply SoapReply::soap(const QByteArray &bodyContent, int status)
{
    // Only the status and body are set; the content type, delays and flags keep the defaults of
    // the struct.
    return SoapReply{status, envelope(bodyContent)};
}

SoapReply SoapReply::fault(const QString &faultString, int status)
{
    return soap("<soap:Fault><faultcode>soap:Server</faultcode><faultstring>" + escape(faultString)
                    + "</faultstring></soap:Fault>",
                status);
}

SoapReply SoapReply::jqRows(const QList<Fields> &rows, const QString &rowName)
{
    return jqResultSets({{rowName, rows}});
}

SoapReply SoapReply::jqResultSets(const QList<std::pair<QString, QList<Fields>>> &sets)
{
    QByteArray content;
    // Rows of all sets follow one another with only the element name to tell them apart, so an
    // empty set leaves no trace in the reply.
    for (const auto &[name, rows] : sets) {
        for (const Fields &row : rows) {
            content += record(row, name);
        }
    }
    return soap("<JQResponse><JQResult>" + content + "</JQResult></JQResponse>");
}

SoapReply SoapReply::accessSessions(const QList<Fields> &sessions)
{
    QByteArray content;
    for (const Fields &row : sessions) {
        content += record(row, QStringLiteral("Session"));
    }
    return soap("<AccessResponse><AccessResult>" + content + "</AccessResult></AccessResponse>");
}

SoapReply SoapReply::mob(const QByteArray &content)
{
    return soap("<MobResponse><MobResult>" + content + "</MobResult></MobResponse>");
}

SoapReply SoapReply::mobEscaped(const QByteArray &content)
{
    // Escaping turns the markup into plain text, so MobResult has no child elements and a client
    // must parse its string a second time.
    return soap("<MobResponse><MobResult>" + escape(QString::fromUtf8(content)) + "</MobResult></MobResponse>");
}
