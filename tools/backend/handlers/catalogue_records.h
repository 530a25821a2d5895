#pragma once

// The catalogue item records the item editor saves: every field it sent, kept in order beside
// the article columns that the point of sale and the document lines read.

#include "soap_reply.h"

class HandlerContext;

namespace CatalogueRecords {

// Completes `row`, the article `reference` as Catalog.Query lists it, with its stored record,
// or, for an article never saved by the editor, with the flags and codes its columns hold.
void completeArticle(const HandlerContext &context, const QString &reference, Fields &row);

} // namespace CatalogueRecords
