#include "platform/data/row.h"

Row::Row(std::initializer_list<Entry> entries)
{
    for (const auto &entry : entries) {
        insert(entry.first, entry.second);
    }
}

qsizetype Row::indexOf(const QString &key) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].first == key) {
            return i;
        }
    }
    return -1;
}

void Row::insert(const QString &key, const QString &value)
{
    const qsizetype i = indexOf(key);
    if (i >= 0) {
        m_entries[i].second = value;
    } else {
        m_entries.append({key, value});
    }
}

void Row::remove(const QString &key)
{
    const qsizetype i = indexOf(key);
    if (i >= 0) {
        m_entries.removeAt(i);
    }
}

bool Row::contains(const QString &key) const
{
    return indexOf(key) >= 0;
}

QString Row::value(const QString &key, const QString &fallback) const
{
    const qsizetype i = indexOf(key);
    return i >= 0 ? m_entries[i].second : fallback;
}

QString Row::firstNonBlank(const QStringList &keys) const
{
    for (const QString &key : keys) {
        const QString v = value(key);
        if (!v.trimmed().isEmpty()) {
            return v;
        }
    }
    return {};
}

QStringList Row::keys() const
{
    QStringList out;
    out.reserve(m_entries.size());
    for (const auto &entry : m_entries) {
        out.append(entry.first);
    }
    return out;
}
