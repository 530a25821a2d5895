#pragma once

#include "platform/app_export.h"

#include <QString>
#include <QStringView>

#include <array>

// Short texts that come back record after record (a table, a tax rate, a document type) are
// handed out as one shared string instead of a new one each time: a reply of tens of
// thousands of records then allocates, and later frees, a fraction of the strings.
class APP_EXPORT XmlTextShare
{
public:
    // A string equal to `text`; the same string as an earlier call's with that text when it is
    // still held.
    QString share(QStringView text);
    // The same for a text already in a string: that string itself when it is not shared.
    QString share(const QString &text);

private:
    QString *slotFor(QStringView text);

    static constexpr qsizetype longestShared = 16;
    std::array<QString, 256> m_held;
};
