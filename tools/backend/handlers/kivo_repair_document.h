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

// The repair's change stamp. Every write of the repair's own fields (its form, a move, a
// handover, the order sheet, which also writes brand, model and notes) gives it a new one, so
// a change sent with the stamp it was read with is refused once another has been made since.
QString stampOf(const QJsonObject &record);
// `record` with a new stamp: the request's id when it has one.
QJsonObject stamped(const HandlerContext &context, QJsonObject record);
// Refuses the request, in `why`'s words, when it carries a stamp that is no longer `record`'s.
void requireStamp(const HandlerContext &context, const QJsonObject &record, const QString &why);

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
