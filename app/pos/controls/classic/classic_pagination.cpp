/*
 * Maps the slots of a fixed button grid to item indexes, page by page. Nothing is cached: every
 * answer is worked out from the three public fields. The capacity gives the page count, the page
 * count wraps the page index, and these together feed the slot lookup.
 */
#include "pos/controls/classic/classic_pagination.h"

#include "core/texts/pos_text.h"

namespace {
int wrap(int index, int count)
{
    // The remainder takes the sign of the index, so -1 with 3 pages gives -1 and is lifted to 2.
    // The count must not be zero, which pages() ensures by returning at least 1.
    const int rest = index % count;
    return rest < 0 ? rest + count : rest;
}
} // namespace

bool ClassicPagination::paging() const
{
    return totalItems > slotCount;
}

int ClassicPagination::capacity() const
{
    return paging() ? slotCount - 2 : slotCount;
}

int ClassicPagination::pages() const
{
    const int perPage = capacity();
    if (totalItems <= 0 || perPage <= 0) {
        return 1;
    }
    return (totalItems + perPage - 1) / perPage;
}

int ClassicPagination::page() const
{
    return wrap(pageIndex, pages());
}

int ClassicPagination::next() const
{
    return wrap(page() + 1, pages());
}

int ClassicPagination::previous() const
{
    return wrap(page() - 1, pages());
}

std::optional<int> ClassicPagination::item(int slot) const
{
    if (paging() && (slot == 0 || slot == 1)) {
        return std::nullopt;
    }
    // With 20 items in 12 slots a page holds 10, so on page 1 slot 2 shows item 2 + 10 - 2 = 10.
    const int index = slot + page() * capacity() - (paging() ? 2 : 0);
    if (index < 0 || index >= totalItems) {
        return std::nullopt;
    }
    return index;
}

QString ClassicPagination::label(int slot, const PosText &texts) const
{
    if (slot == 0) {
        return texts.ui(QStringLiteral("pagePrevious"), {{QStringLiteral("page"), previous() + 1}});
    }
    return texts.ui(QStringLiteral("pageNext"), {{QStringLiteral("page"), next() + 1}});
}

QString ClassicPagination::positionLabel(int slot, const PosText &texts) const
{
    const QString where =
        texts.ui(QStringLiteral("pageOfPages"), {{QStringLiteral("page"), page() + 1}, {QStringLiteral("pages"), pages()}});
    return slot == 0 ? QStringLiteral("< ") + where : where + QStringLiteral(" >");
}
