/*
 * Answers attribute questions from one of two sources: a stream reader, whose attribute list is
 * fetched on the first question and kept, or an array of views that the caller owns. Text is
 * copied into a QString only for what is returned.
 */
#include "platform/data/xml_attributes.h"

#include <QXmlStreamReader>

const QXmlStreamAttributes &XmlAttributes::fromReader() const
{
    // The first question must come while the reader still stands on the start element; later ones
    // are answered from this copy.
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

void XmlAttributes::values(const QLatin1StringView *names, std::optional<QString> *out, qsizetype count) const
{
    // Clearing old contents lets an empty slot mean "not found yet" below and "absent" at the end.
    for (qsizetype k = 0; k < count; ++k) {
        out[k].reset();
    }
    // Gives an attribute to the first empty slot with its name, so a later attribute of the same
    // name does not replace the value. A name listed twice in `names` does not get the value
    // twice: one attribute fills one slot.
    const auto take = [names, out, count](QStringView name, QStringView value) {
        for (qsizetype k = 0; k < count; ++k) {
            // The length first: most names differ in it, and it is compared inline.
            if (!out[k] && name.size() == names[k].size() && name == names[k]) {
                out[k] = value.toString();
                return;
            }
        }
    };
    if (m_reader) {
        for (const QXmlStreamAttribute &attribute : fromReader()) {
            take(attribute.qualifiedName(), attribute.value());
        }
        return;
    }
    for (qsizetype i = 0; i < m_count; ++i) {
        take(m_attributes[i].qualifiedName, m_attributes[i].value);
    }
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
