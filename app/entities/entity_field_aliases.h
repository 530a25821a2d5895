#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QString>

// A customer's or supplier's field under its own name, else under the older names replies
// still use ("Nome" from "Descricao", else "Name"): one table for the office's record and the
// point of sale's.
namespace EntityFieldAliases {
// `field`'s own value when it has one; else the first older name `row` holds (even empty);
// else nothing.
APP_EXPORT QString value(const Row &row, const QString &field);
} // namespace EntityFieldAliases
