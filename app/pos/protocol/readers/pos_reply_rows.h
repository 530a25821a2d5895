#pragma once

#include "platform/data/row.h"

#include <utility>
#include <vector>

// The rows of one document of a point-of-sale reply, put after those read so far. A reader
// takes a record's row in document order as soon as the record starts, and leaves empty the
// rows of elements that turned out to be no record; the payloads nested in the document are
// kept aside, each with the place its rows go to (`Nested::before`, a place in `rows`).
namespace PosReplyRows {

template <typename Nested, typename ReadNested>
void append(Rows &out, Rows &&rows, std::vector<Nested> &nested, ReadNested readNested)
{
    if (nested.empty()) {
        // The common case: the list is handed over as it is, without its empty rows.
        rows.removeIf([](const Row &row) { return row.isEmpty(); });
        if (out.isEmpty()) {
            out = std::move(rows);
        } else {
            out.append(std::move(rows));
        }
        return;
    }
    if (out.isEmpty()) {
        // Only for the first level: a reserve per nested level would copy the list each time.
        out.reserve(rows.size());
    }
    auto next = nested.begin();
    for (qsizetype i = 0; i <= rows.size(); ++i) {
        for (; next != nested.end() && next->before == i; ++next) {
            readNested(*next);
        }
        if (i < rows.size() && !rows[i].isEmpty()) {
            out.append(std::move(rows[i]));
        }
    }
}

} // namespace PosReplyRows
