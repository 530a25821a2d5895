#include "platform/data/xml_attributes.h"

#include <QXmlStreamReader>

const QXmlStreamAttributes &XmlAttributes::fromReader() const
{
    if (!m_read) {
        m_read = m_reader->attributes();
    }
    return *m_read;
}

std::optional<QString> XmlAttributes::value(QLatin1StringView qualifiedName) const
{
    if (m_reader) {
        for (const QXmlStreamAttribute &attribute : fromReader()) {
            if (attribute.qualifiedName() == qualifiedName) {
                return attribute.value().toString();
            }
        }
        return std::nullopt;
    }
    for (qsizetype i = 0; i < m_count; ++i) {
        if (m_attributes[i].qualifiedName == qualifiedName) {
            return m_attributes[i].value.toString();
        }
    }
    return std::nullopt;
}

QList<std::pair<QString, QString>> XmlAttributes::all() const
{
    QList<std::pair<QString, QString>> out;
    if (m_reader) {
        for (const QXmlStreamAttribute &attribute : fromReader()) {
            out.append({attribute.qualifiedName().toString(), attribute.value().toString()});
        }
        return out;
    }
    for (qsizetype i = 0; i < m_count; ++i) {
        out.append({m_attributes[i].qualifiedName.toString(), m_attributes[i].value.toString()});
    }
    return out;
}
