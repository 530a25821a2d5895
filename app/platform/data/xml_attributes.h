#pragma once

#include "platform/app_export.h"

#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringView>
#include <QXmlStreamAttributes>

#include <optional>
#include <utility>

class QXmlStreamReader;

// The attributes of the element a reader has just started, as QXmlStreamReader::attributes()
// gives them: qualified names as written, values with their entities resolved. Either read
// from a QXmlStreamReader when asked, or views into the scanned text.
class APP_EXPORT XmlAttributes
{
public:
    struct Attribute
    {
        QStringView qualifiedName;
        QStringView value;
    };

    explicit XmlAttributes(const QXmlStreamReader &reader)
        : m_reader(&reader)
    {
    }
    XmlAttributes(const Attribute *attributes, qsizetype count)
        : m_attributes(attributes)
        , m_count(count)
    {
    }

    // The value of the first attribute named `qualifiedName`; nothing when there is none.
    std::optional<QString> value(QLatin1StringView qualifiedName) const;
    // The same for several names in one pass over the attributes: `out[i]` for `names[i]`.
    void values(const QLatin1StringView *names, std::optional<QString> *out, qsizetype count) const;
    QList<std::pair<QString, QString>> all() const;

private:
    const QXmlStreamAttributes &fromReader() const;

    const QXmlStreamReader *m_reader = nullptr;
    mutable std::optional<QXmlStreamAttributes> m_read;
    const Attribute *m_attributes = nullptr;
    qsizetype m_count = 0;
};
