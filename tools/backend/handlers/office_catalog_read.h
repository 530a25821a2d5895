#pragma once

// The office's reading of one article ("Catalog.Read") and what the articles keep for it:
// whether an article is a service, whether it keeps stock and how much is in stock.

#include "soap_reply.h"

#include <QString>

class HandlerContext;
class HandlerRegistry;

namespace OfficeCatalogRead {

// The company's VAT code of a rate in percent, as "Lookup.Vat" names it ("NOR" for 23).
QString vatCodeSql(const QString &rateColumn);
// The stock shown for an article: its quantity when it keeps stock, else empty.
QString stockSql(const QString &alias);

// The migration adding the flags and the stock, and "Catalog.Read".
void registerHandlers(HandlerRegistry &registry);

} // namespace OfficeCatalogRead
