#pragma once

#include "platform/app_export.h"
#include "pos/models/pos_entity_search_result.h"

#include <QString>

#include <optional>

// Reads the customer out of the back end's entity replies for the sale workspace. Never
// fails: a reply that is not XML, or holds no fitting row, gives nothing.
class APP_EXPORT ClassicEntityReply
{
public:
    // The first search row whose tax id, normalised for `country`, is `normalizedVat` and
    // whose name is not blank.
    static std::optional<PosEntitySearchResult> findByVat(const QString &reply, const QString &country,
                                                          const QString &normalizedVat);
    // The first non-blank e-mail of the first record row that has one.
    static std::optional<QString> recordEmail(const QString &reply);
};
