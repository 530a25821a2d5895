#pragma once

#include "platform/app_export.h"

#include <QHash>
#include <QString>

// What a printer model understands: the numbers it gives its code tables. Profiles are
// data files among the assets.
class APP_EXPORT EscPosProfile
{
public:
    // Throws StateError when the profile is missing or unreadable: printing must not guess.
    static EscPosProfile load(const QString &name);

    QString name() const { return m_name; }
    // The number ESC t sends for a code table; throws StateError for one the profile lacks.
    int codePage(const QString &table) const;

private:
    QString m_name;
    QHash<QString, int> m_codePages;
};
