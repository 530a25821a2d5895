/*
 * Decides access from two texts, consulting the flag only when the level does not settle it.
 */
#include "pos/host/pos_access_policy.h"

#include <QStringList>

bool PosAccessPolicy::allows(const QString &level, const QString &flag)
{
    bool ok = false;
    const int value = level.trimmed().toInt(&ok, 10);
    // toInt gives 0 on failure, so without ok a blank level would count as level 0.
    if (ok && (value == 0 || value == 1)) {
        return true;
    }
    return enabled(flag);
}

bool PosAccessPolicy::enabled(const QString &flag)
{
    static const QStringList yes = {QStringLiteral("1"), QStringLiteral("true"), QStringLiteral("sim"),
                                    QStringLiteral("yes"), QStringLiteral("s")};
    return yes.contains(flag.trimmed().toLower());
}
