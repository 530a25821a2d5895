// Escaping for envelopes and the rows of a reply: pure text work, kept apart from the
// fault and error rules so that it builds on its own (the fuzz targets link only this).
#include "services/quenzor_service.h"

QString QuenzorService::xmlText(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    out.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    out.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    out.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    out.replace(QLatin1Char('\''), QStringLiteral("&apos;"));
    return out;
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
