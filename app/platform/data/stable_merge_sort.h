#pragma once

#include <QList>

#include <algorithm>
#include <utility>

// A stable sort in n log n steps that stays well defined when `before` is not a strict weak
// order (std::stable_sort's behaviour is undefined then): equal or incomparable items keep
// their input order wherever the merge meets them.
template <typename T, typename Before>
QList<T> stableMergeSort(QList<T> items, Before before)
{
    const qsizetype n = items.size();
    QList<T> merged(n);
    for (qsizetype width = 1; width < n; width *= 2) {
        for (qsizetype low = 0; low < n; low += 2 * width) {
            const qsizetype middle = std::min(low + width, n);
            const qsizetype high = std::min(low + 2 * width, n);
            qsizetype left = low;
            qsizetype right = middle;
            qsizetype out = low;
            while (left < middle && right < high) {
                // The right item goes first only when it strictly comes before.
                if (before(items.at(right), items.at(left))) {
                    merged[out++] = std::move(items[right++]);
                } else {
                    merged[out++] = std::move(items[left++]);
                }
            }
            while (left < middle) {
                merged[out++] = std::move(items[left++]);
            }
            while (right < high) {
                merged[out++] = std::move(items[right++]);
            }
        }
        std::swap(items, merged);
    }
    return items;
}
