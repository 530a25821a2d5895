#pragma once

// Customer and supplier rows as the stored records give them, for the areas that list them.

#include "soap_reply.h"

#include <QList>
#include <QString>

class HandlerContext;

namespace EntityRows {

// The signed-in company's stored entities whose code, name or tax id holds `query` (all for a
// blank query or "%"), in code order: the list fields and, where the record has one, its
// e-mail under the name the record used.
QList<Fields> search(const HandlerContext &context, const QString &query);
// The stored entity `code` with every field of its record; empty when there is none.
Fields detail(const HandlerContext &context, const QString &code);

} // namespace EntityRows
