/*
 * Reduces document ids to digits without leading zeros and chooses between two candidates. It
 * works on the text and never converts to an integer, so long ids cannot overflow: "0042" gives
 * "42", while "000" and "-5" give nothing.
 */
#include "pos/protocol/pos_document_reference.h"

std::optional<QString> PosDocumentReference::normalizeInternalId(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    for (const QChar c : trimmed) {
        // Compared with ASCII digits, since QChar::isDigit would also accept those of other
        // scripts.
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
    }
    qsizetype first = 0;
    while (first < trimmed.size() && trimmed.at(first) == u'0') {
        ++first;
    }
    if (first == trimmed.size()) {
        return std::nullopt; // zero
    }
    return trimmed.mid(first);
}

std::optional<QString> PosDocumentReference::resolveInternalId(const std::optional<QString> &fiscalId,
                                                               const QString &explicitId)
{
    // An explicit id of "0" or "A1" counts as absent and falls through to the other one.
    if (const auto own = normalizeInternalId(explicitId)) {
        return own;
    }
    return fiscalId ? normalizeInternalId(*fiscalId) : std::nullopt;
}
