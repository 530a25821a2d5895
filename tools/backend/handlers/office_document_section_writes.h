#pragma once

// What the document editor records on an office document besides its header and lines: its
// instalments ("Document.Duplicate.Create", 0 removes them), its attachments and its seals,
// each listed back by its own read; and the editor's commands on the whole document (copy
// lines from another document, a final discount, delete the lines, move it to another
// customer, copy it to one, duplicate it). A closed or annulled document refuses them.

#include "soap_reply.h"

#include <QSqlDatabase>
#include <QStringList>

class HandlerContext;
class HandlerRegistry;

namespace OfficeDocumentSectionWrites {

QStringList schema();
// Ana Martins's open invoice gets two instalments, one attachment and one seal in every company.
void seed(QSqlDatabase &db);

// The document the request names (its Query, else "Documento") of the signed-in company.
qint64 storedDocument(const HandlerContext &context);
// The same, refused when it is closed or annulled.
qint64 openDocument(const HandlerContext &context);

void registerHandlers(HandlerRegistry &registry);

} // namespace OfficeDocumentSectionWrites

namespace OfficeDocumentCommands {

void registerHandlers(HandlerRegistry &registry);

} // namespace OfficeDocumentCommands
