#pragma once

// The lines of the office documents: one table (`office_document_lines`, each line's
// positive `Numero_Linha_Documento` its key), the rows "Document.Line.Query" answers, and
// the sample lines: those the sample documents claim, and for each company an open invoice
// of Ana Martins with three lines of point-of-sale articles at 23 %, 13 % and 6 %.

#include "soap_reply.h"

#include <QDate>
#include <QSqlDatabase>
#include <QStringList>

class HandlerContext;

namespace OfficeDocumentLines {

// The table, and the triggers that keep each document's line count equal to its lines.
QStringList schema();

// Lines for every stored document that claims some and has none yet, splitting its stored
// amounts exactly; then the open three-line invoice of each company, issued on `createdOn`.
void seed(QSqlDatabase &db, const QDate &createdOn);

// Every stored document's totals are what its lines give: an open draft that claims no line
// totals nothing, and an opening balance or a purchase without lines gets those its amounts
// claim. For the areas that seed documents after the lines were first seeded.
void seedEveryTotal(QSqlDatabase &db);

// The lines of document `number` of the signed-in company, in line order.
QList<Fields> lines(const HandlerContext &context, qint64 number);

} // namespace OfficeDocumentLines
