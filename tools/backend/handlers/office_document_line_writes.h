#pragma once

// One line of an open office document written on its own: "Document.Line.Create" (answers
// the new line's "Numero_Linha_Documento"), "Document.Line.Update" and "Document.Line.Delete".
// Each sums the document's totals again from its stored lines, in whole cents.

class HandlerRegistry;

namespace OfficeDocumentLineWrites {

void registerHandlers(HandlerRegistry &registry);

} // namespace OfficeDocumentLineWrites
