/*
 * Turns short text lines into Row and Rows values, one row per line.
 */
#pragma once

// Rows written as "Key=value|Key=value" lines, so the tests' tables stay readable.

#include "platform/data/row.h"

#include <QString>
#include <QStringList>

inline Row keyValueRow(const QString &line)
{
    Row row;
    for (const QString &pair : line.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        // Only the first equals sign splits, so "a=b=c" is key a with value b=c.
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        row.insert(pair.left(eq), pair.mid(eq + 1));
    }
    return row;
}

inline Rows keyValueRows(const QStringList &lines)
{
    Rows rows;
    for (const QString &line : lines) {
        rows.append(keyValueRow(line));
    }
    return rows;
}
