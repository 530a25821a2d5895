#pragma once

#include "platform/data/row.h"

// One row of a report: the reply's field names and texts, in reply order.
struct PosReportRow
{
    Row fields;

    bool operator==(const PosReportRow &other) const = default;
};
