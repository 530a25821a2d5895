#pragma once

// The document a repair is invoiced with: made from the repair's parts and services in an
// active series of the chosen type, issued at once, and remembered on the repair, which may
// then be handed over.

#include "handler_context.h"

#include <QJsonObject>

namespace KivoRepairDocument {

// The repair's stored record (its fields as the forms sent them); empty when there is none.
QJsonObject repairRecord(const HandlerContext &context, int repair);
// `record` without the fields the repair keeps in its own columns (customer, equipment, brand,
// model, serial, state, dates): a second copy would go stale at the first change of a column.
QJsonObject withoutColumnFields(QJsonObject record);

// "Document.Create" of a repair: the new document's id and visible number.
SoapReply create(HandlerContext &context, int repair);
// The visible number of the document issued for `repair`, empty when none was.
QString issuedFor(const HandlerContext &context, int repair);
// "Serie_Documento": the active series of the company, one row per series, the types it
// serves in its description and, comma-separated, in "Tipos_Documento".
QList<Fields> activeSeries(const HandlerContext &context);
// "Tipo_Documento": the company's types a repair may be issued as (those that settle), each
// with an active series.
QList<Fields> issuableTypes(const HandlerContext &context);

} // namespace KivoRepairDocument
