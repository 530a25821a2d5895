#pragma once

#include "platform/app_export.h"

#include <QString>

#include <optional>

class PosText;

// Paging of a fixed button grid. When the items do not fit, slots 0 and 1 become the
// previous/next page buttons. The page index may be any number; it wraps around.
struct APP_EXPORT ClassicPagination
{
    int totalItems = 0;
    int slotCount = 0;
    int pageIndex = 0;

    bool paging() const;
    int capacity() const;
    int pages() const;
    int page() const;
    int next() const;
    int previous() const;
    // The item shown in a slot, or none (page buttons, slots past the end).
    std::optional<int> item(int slot) const;
    // Caption of a page button: slot 0 is the previous page, any other slot the next one.
    QString label(int slot, const PosText &texts) const;
    // The page in view among all, with the way the button turns: "< Pág. 1/2", "Pág. 1/2 >".
    QString positionLabel(int slot, const PosText &texts) const;
};
