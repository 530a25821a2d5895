#pragma once

// The seeds every day of this folder runs: KIVO_DAY_SEED alone when set, else a fixed few.

#include <QList>
#include <QtGlobal>

inline QList<quint32> daySeeds()
{
    bool ok = false;
    const quint32 one = qEnvironmentVariable("KIVO_DAY_SEED").toUInt(&ok);
    if (ok) {
        return {one};
    }
    return {1, 2, 3};
}
