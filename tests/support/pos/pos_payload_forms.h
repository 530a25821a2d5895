#pragma once

// The forms in which the back end hands a point-of-sale payload back inside a SOAP reply:
// as elements, escaped once or twice in the result leaf, or escaped and cut over "XML_"
// leaves. Header-only: the fuzz targets and the benchmarks build replies with it too.
#include <QString>

namespace PosPayloadForms {

enum class Form { Plain, EscapedOnce, EscapedTwice, SplitParts };
inline constexpr int formCount = 4;

inline QString escaped(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&amp;"))
        .replace(QLatin1Char('<'), QStringLiteral("&lt;"))
        .replace(QLatin1Char('>'), QStringLiteral("&gt;"));
}

// The back end's database writes long XML in pieces of this many characters.
inline constexpr qsizetype backendPartSize = 2033;

// Cuts `payload` into escaped "XML_..." leaves of `partSize` characters, never inside a
// surrogate pair.
inline QString splitParts(const QString &payload, qsizetype partSize)
{
    const QString name = QStringLiteral("XML_F52E2B61-18A1-11d1-B105-00805F49916B");
    QString out;
    out.reserve(payload.size() + payload.size() / 4 + 64);
    qsizetype begin = 0;
    do {
        qsizetype end = qMin(begin + qMax<qsizetype>(partSize, 1), payload.size());
        if (end < payload.size() && payload.at(end).isLowSurrogate()) {
            ++end;
        }
        out += QLatin1Char('<') + name + QLatin1Char('>') + escaped(payload.mid(begin, end - begin))
               + QStringLiteral("</") + name + QLatin1Char('>');
        begin = end;
    } while (begin < payload.size());
    return out;
}

inline QString inResult(const QString &content)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                          "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                          "<soap:Body><ReadResponse xmlns=\"http://tempuri.org/\"><ReadResult>")
           + content + QStringLiteral("</ReadResult></ReadResponse></soap:Body></soap:Envelope>");
}

inline QString reply(Form form, const QString &payload, qsizetype partSize = backendPartSize)
{
    switch (form) {
    case Form::Plain:
        return inResult(payload);
    case Form::EscapedOnce:
        return inResult(escaped(payload));
    case Form::EscapedTwice:
        return inResult(escaped(escaped(payload)));
    case Form::SplitParts:
        return inResult(splitParts(payload, partSize));
    }
    return payload;
}

} // namespace PosPayloadForms
