#pragma once

#include "platform/app_export.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>

// An ordered map of text to text: keeps insertion order, and a replaced key keeps its
// first position. Replies, request fields and fingerprints depend on that order.
class APP_EXPORT Row
{
public:
    using Entry = std::pair<QString, QString>;

    Row() = default;
    Row(std::initializer_list<Entry> entries);

    void insert(const QString &key, const QString &value);
    void insert(const QString &key, QString &&value);
    // Room for `count` fields, for a reader that knows about how many a record holds.
    void reserve(qsizetype count) { m_entries.reserve(count); }
    void remove(const QString &key);
    bool contains(const QString &key) const;
    // Value of `key`, or `fallback` when the key is absent.
    QString value(const QString &key, const QString &fallback = {}) const;
    // First value among `keys` that is not blank after trimming, else empty.
    QString firstNonBlank(const QStringList &keys) const;

    QStringList keys() const;
    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }

    QList<Entry>::const_iterator begin() const { return m_entries.cbegin(); }
    QList<Entry>::const_iterator end() const { return m_entries.cend(); }

    bool operator==(const Row &other) const { return m_entries == other.m_entries; }

    // Key comparisons made by all rows so far: lets a test bound the work of a read by the
    // size of its input instead of by a clock.
    static quint64 keyComparisons();

private:
    // A key of the index; its comparisons are counted.
    struct IndexKey
    {
        QString text;
        bool operator==(const IndexKey &other) const;
    };
    friend size_t qHash(const IndexKey &key, size_t seed) noexcept { return qHash(key.text, seed); }

    qsizetype indexOf(const QString &key) const;
    void rebuildIndex();

    QList<Entry> m_entries;
    // Position of each key once the row is too long for a scan (a reply may hold one element
    // with tens of thousands of fields); empty for short rows.
    QHash<IndexKey, qsizetype> m_index;
};

// Its two members move as bytes: a list of tens of thousands of rows grows in place instead of
// being moved row by row.
Q_DECLARE_TYPEINFO(Row, Q_RELOCATABLE_TYPE);

using Rows = QList<Row>;
