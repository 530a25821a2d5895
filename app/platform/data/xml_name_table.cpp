/*
 * Gives each distinct qualified name an id, counted from 0 in order of arrival, through a hash
 * table with linear probing. Slots hold an id or -1, and the names, local names and hashes are
 * parallel lists indexed by that id.
 */
#include "platform/data/xml_name_table.h"

namespace {

// Names are short and come once per element: a multiplicative hash over their characters,
// inline, costs a fraction of a general one.
size_t xmlNameHash(QStringView name)
{
    size_t hash = 14695981039346656037ULL;
    for (const QChar c : name) {
        hash = (hash ^ c.unicode()) * 1099511628211ULL;
    }
    // The slot comes from the low bits, so the high ones are folded into them.
    return hash ^ (hash >> 29);
}

} // namespace

int XmlNameTable::intern(QStringView name, QStringView localName)
{
    // Keeps at least half the slots empty, so the probe below always ends. With 64 slots, the call
    // that finds 32 names stored doubles them.
    if (m_slots.size() < 2 * (size_t(m_names.size()) + 1)) {
        grow();
    }
    const size_t hash = xmlNameHash(name);
    // The slot count is 64 doubled some number of times, so the mask acts as a remainder.
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const int id = m_slots[slot];
        if (id < 0) {
            m_slots[slot] = int(m_names.size());
            m_names.append(name.toString());
            m_localNames.append(localName.toString());
            m_hashes.append(hash);
            return m_slots[slot];
        }
        if (m_hashes.at(id) == hash && m_names.at(id) == name) {
            return id;
        }
    }
}

void XmlNameTable::grow()
{
    m_slots.assign(qMax<size_t>(64, m_slots.size() * 2), -1);
    const size_t mask = m_slots.size() - 1;
    // Ids stay as they are; only their slots are worked out again, from the stored hashes.
    for (int id = 0; id < m_names.size(); ++id) {
        size_t slot = m_hashes.at(id) & mask;
        while (m_slots[slot] >= 0) {
            slot = (slot + 1) & mask;
        }
        m_slots[slot] = id;
    }
}
