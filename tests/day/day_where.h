#pragma once

// The sentence every failure of a day carries: the seed, the step, and the day up to it.

#include <QString>
#include <QStringList>

inline QString dayWhere(quint32 seed, const QStringList &schedule, int step, const QString &what)
{
    return QStringLiteral("seed %1, step %2: %3\nschedule up to the fault:\n  %4")
        .arg(seed)
        .arg(step + 1)
        .arg(what, schedule.mid(0, step + 1).join(QStringLiteral("\n  ")));
}
