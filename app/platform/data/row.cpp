/*
 * Keeps the entries in a list in insertion order and finds keys by scanning it while there are at
 * most 16, and through a hash from key to list position beyond that. Lookups and changes both go
 * through indexOf, which takes the hash whenever it is not empty. Every change of positions must
 * therefore reach the hash as well as the list.
 */
#include "platform/data/row.h"

#include <algorithm>
#include <atomic>

Row::Row(std::initializer_list<Entry> entries)
{
    // A key given twice ends with its later value in its first position.
    for (const auto &entry : entries) {
        insert(entry.first, entry.second);
    }
}

namespace {
// Longer rows are indexed; a scan of a few keys costs less than a hash.
constexpr qsizetype kRowScanLimit = 16;
std::atomic<quint64> rowKeyComparisons{0};

} // namespace

bool Row::IndexKey::operator==(const IndexKey &other) const
{
    rowKeyComparisons.fetch_add(1, std::memory_order_relaxed);
    return text == other.text;
}

quint64 Row::keyComparisons()
{
    return rowKeyComparisons.load(std::memory_order_relaxed);
}

qsizetype Row::indexOf(const QString &key) const
{
    if (!m_index.isEmpty()) {
        return m_index.value(IndexKey{key}, -1);
    }
    // Counted once per scan: a locked add per comparison sat in the hottest loop of reading.
    qsizetype i = 0;
    while (i < m_entries.size() && m_entries[i].first != key) {
        ++i;
    }
    // A hit at position 2 adds 3. A miss among 5 entries leaves i at 5, and the minimum keeps the
    // count at 5.
    rowKeyComparisons.fetch_add(quint64(std::min(i + 1, m_entries.size())), std::memory_order_relaxed);
    return i < m_entries.size() ? i : -1;
}

void Row::rebuildIndex()
{
    // Cleared before the length test, so a row that shrinks from 17 entries to 16 goes back to
    // scanning.
    m_index.clear();
    if (m_entries.size() <= kRowScanLimit) {
        return;
    }
    m_index.reserve(m_entries.size());
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        m_index.insert(IndexKey{m_entries[i].first}, i);
    }
}

void Row::insert(const QString &key, const QString &value)
{
    insert(key, QString(value));
}

void Row::insert(const QString &key, QString &&value)
{
    const qsizetype i = indexOf(key);
    if (i >= 0) {
        // No position changes here, so the index stays valid.
        m_entries[i].second = std::move(value);
        return;
    }
    m_entries.emplaceBack(key, std::move(value));
    // An index in use needs only the new last position; the 17th entry is the one that first
    // builds it.
    if (!m_index.isEmpty()) {
        m_index.insert(IndexKey{key}, m_entries.size() - 1);
    } else if (m_entries.size() > kRowScanLimit) {
        rebuildIndex();
    }
}

void Row::remove(const QString &key)
{
    const qsizetype i = indexOf(key);
    if (i >= 0) {
        m_entries.removeAt(i);
        rebuildIndex(); // later positions moved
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
        // An absent key reads as empty and is passed over; the value found is returned untrimmed.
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
