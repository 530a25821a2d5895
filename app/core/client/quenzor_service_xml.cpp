// Escaping for envelopes and the rows of a reply: pure text work, kept apart from the
// fault and error rules so that it builds on its own (the fuzz targets link only this).
#include "core/client/quenzor_service.h"

QString QuenzorService::xmlText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += QStringLiteral("&amp;");
            break;
        case u'<':
            out += QStringLiteral("&lt;");
            break;
        case u'>':
            out += QStringLiteral("&gt;");
            break;
        case u'"':
            out += QStringLiteral("&quot;");
            break;
        case u'\'':
            out += QStringLiteral("&apos;");
            break;
        case u'\t':
        case u'\n':
        case u'\r':
            out += c;
            break;
        default:
            // A scanned GS1 code carries U+001D: dropped, or the envelope would not be XML.
            if (c.unicode() >= 0x20) {
                out += c;
            }
        }
    }
    return out;
}

bool QuenzorService::isElementName(const QString &name)
{
    const auto isStart = [](char32_t c) {
        return (c >= U'A' && c <= U'Z') || c == U'_' || (c >= U'a' && c <= U'z') || (c >= 0xC0 && c <= 0xD6)
            || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D)
            || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F)
            || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF)
            || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
    };
    const auto isFollowing = [&isStart](char32_t c) {
        return isStart(c) || c == U'-' || c == U'.' || (c >= U'0' && c <= U'9') || c == 0xB7
            || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
    };
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name.at(i).isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            ++i;
        } else if (name.at(i).isSurrogate()) {
            return false;
        }
    }
    // No ":": a prefix would need a namespace the request does not declare.
    const QList<uint> points = name.toUcs4();
    if (points.isEmpty() || !isStart(points.first())) {
        return false;
    }
    for (const uint c : points) {
        if (!isFollowing(c)) {
            return false;
        }
    }
    return true;
}

Rows QuenzorService::rows(const XmlDocument &document, const QString &name)
{
    Rows out;
    const auto &elements = document.elements();
    for (const auto &element : elements) {
        if (element.localName != name || element.children.isEmpty()) {
            continue;
        }
        Row row;
        for (int child : element.children) {
            QString key = elements.at(child).name;
            const qsizetype colon = key.indexOf(QLatin1Char(':'));
            if (colon > 0) {
                key = key.mid(colon + 1);
            }
            row.insert(key, document.innerText(child));
        }
        out.append(row);
    }
    return out;
}
