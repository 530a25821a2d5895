#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// The first value among `keys` that is not empty after trimming, trimmed; else empty.
APP_EXPORT QString firstText(const Row &row, const QStringList &keys);

// A display column of a result table or a pick list: a label and the row keys it shows, in
// order of preference. Office tables add a width (none: flex × 180 px) and a numeric kind.
struct APP_EXPORT TableColumn
{
    TableColumn() = default;
    TableColumn(QString label, QStringList keys, std::optional<int> width = std::nullopt, int flex = 1,
                bool numeric = false)
        : label(std::move(label))
        , keys(std::move(keys))
        , width(width)
        , flex(flex)
        , numeric(numeric)
    {
    }

    QString label;
    QStringList keys;
    std::optional<int> width; // px; none: flex × 180 px
    int flex = 1;
    bool numeric = false;

    int pixelWidth() const { return width ? *width : flex * 180; }
    // The first of `keys` whose value is not blank, trimmed.
    QString value(const Row &row) const { return firstText(row, keys); }
};

// The name the pick dialogs' callers know it by.
using JqColumn = TableColumn;
