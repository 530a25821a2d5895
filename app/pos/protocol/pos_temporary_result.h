#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"
#include "pos/models/linha_pos.h"

#include <QList>
#include <QString>

// The outcome of one waiter-entry request: the operation and the returned lines.
struct APP_EXPORT PosTemporaryResult
{
    QString operation; // "Read", "Insert" or "Commit"
    Rows records;      // one per returned line, element name to text, in reply order

    // The records as ticket lines; a missing element gives the field's default.
    QList<LinhaPos> lines() const;
};
