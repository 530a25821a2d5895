#pragma once

#include "platform/app_export.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <vector>

// Element names of one document, each kept once: a reply of thousands of records repeats
// a dozen names, and a text per element would cost an allocation each.
class APP_EXPORT XmlNameTable
{
public:
    // The id of `name`, added with `localName` when new (the local name is the caller's rule,
    // taken from the first occurrence).
    int intern(QStringView name, QStringView localName);
    const QString &name(int id) const { return m_names.at(id); }
    const QString &localName(int id) const { return m_localNames.at(id); }

private:
    void grow();

    QList<QString> m_names;
    QList<QString> m_localNames;
    QList<size_t> m_hashes;
    std::vector<int> m_slots; // open addressing, -1 for free; a power of two in size
};
