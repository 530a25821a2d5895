#pragma once

// The unanswered writes one test leaves in the outbox file never reach the next.
#include "core/client/write_outbox.h"

#include <QFile>
#include <QString>

inline void clearOutboxForTest()
{
    WriteOutbox::closeForTesting();
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        QFile::remove(WriteOutbox::filePath() + suffix);
    }
}
