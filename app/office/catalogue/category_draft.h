#pragma once

#include "controls/lookup_value.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QList>
#include <QString>

// What the category editor edits: code, description, parent, order and the two flags.
struct APP_EXPORT CategoryDraft
{
    QString code;
    QString description;
    QString parent; // empty: no parent
    int order = 0;  // 0 to 99 as chosen; a stored order above 99 is kept
    bool active = true;
    bool pos = false;

    // The draft an editor opens with on `row`, each value from its key or the older one.
    static CategoryDraft fromRow(const Row &row);
    // The parents a category may have, from the reply rows: those with a code other than
    // `ownCode` and no activity or an active one, ordered by label in code units.
    static QList<LookupValue> parentsFrom(const Rows &rows, const QString &ownCode);

    // What a save sends, in the order the back end reads it.
    Row values() const;

    bool operator==(const CategoryDraft &other) const = default;
};
