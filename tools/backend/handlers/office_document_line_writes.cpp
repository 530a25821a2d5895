/*
 * Adds, changes and deletes single lines of an office document. The three handlers share one path:
 * the document is resolved and admitted, the request's line is tied to it where one is named, the
 * new content is read, the rows are written, and the totals are worked out from what is then
 * stored. The refusals thrown here come before the first write, so a request refused by them
 * changes no row. The line count is not touched here, because triggers on the table keep it.
 */
#include "office_document_line_writes.h"

#include "office_document_saved_lines.h"

#include "handler_context.h"
#include "handler_registry.h"
#include "office_document_totals.h"

#include <QRegularExpression>

namespace OfficeDocumentLineWrites {

namespace {
using SavedLine = OfficeDocumentSavedLines::SavedLine;

// A positive whole number without a leading zero, or 0.
qint64 positiveNumber(const QString &text)
{
    // At most 18 digits are accepted, which fits in a qint64 (its largest value has 19), so
    // toLongLong cannot overflow. "42" gives 42, while "007", "-3", "1.0" and blank text give 0,
    // which the callers treat as a refusal.
    static const QRegularExpression whole(QStringLiteral("^[1-9][0-9]{0,17}$"));
    return whole.match(text.trimmed()).hasMatch() ? text.trimmed().toLongLong() : 0;
}

// The open document the request names (its Query, else "Documento"); refuses any other.
qint64 openDocument(const HandlerContext &context)
{
    // Query wins when both fields are sent; a Query of nothing but spaces counts as absent.
    const QString query = context.field(QStringLiteral("Query")).trimmed();
    const QString asked = query.isEmpty() ? context.field(QStringLiteral("Documento")).trimmed() : query;
    const qint64 number = positiveNumber(asked);
    // The company is part of the condition, so an id that belongs to another company gets the same
    // answer as one that does not exist.
    const QList<Fields> found = context.rows(
        QStringLiteral("SELECT closed, annulled FROM office_documents WHERE company = ? AND id = ?"), {context.company(), number});
    if (number <= 0 || found.isEmpty()) {
        // The message repeats the text as sent, since a malformed number has already become 0
        // here.
        throw HandlerError(QStringLiteral("Erro_Documento"), QStringLiteral("O documento %1 não existe.").arg(asked));
    }
    // The flags are read by their position in the SELECT above: closed first, then annulled.
    if (found[0][0].second == u"1" || found[0][1].second == u"1") {
        throw HandlerError(QStringLiteral("Erro_Documento_Fechado"),
                           QStringLiteral("O documento %1 está fechado ou anulado e já não pode ser alterado.")
                               .arg(OfficeDocumentTotals::visibleNumber(context, number)));
    }
    return number;
}

// The stored line the request names, which must be one of `document`'s.
qint64 namedLine(const HandlerContext &context, qint64 document)
{
    const QString asked = context.field(QStringLiteral("Numero_Linha_Documento")).trimmed();
    const qint64 id = positiveNumber(asked);
    // Line ids run across all documents, so the document has to be in the condition. Without it a
    // request naming an open document could change a line of a closed one.
    if (id <= 0 || !context.scalar(QStringLiteral("SELECT 1 FROM office_document_lines WHERE id = ? AND document = ?"),
                                   {id, document})
                        .isValid()) {
        throw HandlerError(QStringLiteral("Erro_Linha"),
                           QStringLiteral("A linha %1 não existe no documento %2.").arg(asked.isEmpty() ? QStringLiteral("?") : asked)
                               .arg(document));
    }
    return id;
}

// The line as sent; without a description the article's own, as the catalogue names it.
SavedLine sentLine(const HandlerContext &context)
{
    // Shared by create and update, so clearing the description in an update brings back the
    // article's own text.
    SavedLine line = OfficeDocumentSavedLines::readSingle(context);
    if (line.reference.isEmpty()) {
        throw HandlerError(QStringLiteral("Erro_Linha"), QStringLiteral("Indique o artigo da linha."));
    }
    if (line.description.isEmpty()) {
        line.description = context
                               .scalar(QStringLiteral("SELECT description FROM articles WHERE company = ? AND reference = ?"),
                                       {context.company(), line.reference})
                               .toString();
    }
    return line;
}

SoapReply lineCreate(HandlerContext &context)
{
    const qint64 document = openDocument(context);
    const SavedLine line = sentLine(context);
    const qint64 lineNo =
        context.scalar(QStringLiteral("SELECT COALESCE(MAX(line_no), 0) + 1 FROM office_document_lines WHERE document = ?"),
                       {document})
            .toLongLong();
    // The sixteen values follow the column list in order. The query object is kept because the
    // reply takes the new line's key from it.
    const QSqlQuery inserted = context.exec(
        QStringLiteral("INSERT INTO office_document_lines (document, line_no, line_type, reference, description, quantity, "
                       "unit, price, discount, vat_code, vat_rate, warehouse, lot, notes, base_cents, tax_cents) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {document, lineNo, line.type, line.reference, line.description, line.quantity, line.unit, line.price, line.discount,
         line.vatCode, line.rate, line.warehouse, line.lot, line.notes, line.baseCents, line.taxCents});
    // Runs after the write because the totals are summed from the stored lines.
    OfficeDocumentSavedLines::refreshTotals(context, document);
    return SoapReply::jqRows({{{QStringLiteral("Erro"), QStringLiteral("0")},
                               {QStringLiteral("Documento"), QString::number(document)},
                               {QStringLiteral("Numero_Linha_Documento"), inserted.lastInsertId().toString()},
                               {QStringLiteral("Linha"), QString::number(lineNo)}}});
}

// The whole line is sent each time, so a value left out is an emptied one. The lot is never
// sent by a change and stays.
SoapReply lineUpdate(HandlerContext &context)
{
    const qint64 document = openDocument(context);
    // Needs the document already admitted, as the line is checked against it.
    const qint64 id = namedLine(context, document);
    const SavedLine line = sentLine(context);
    // The id alone is enough in the condition, since namedLine has tied it to the document.
    // Position and key stay as they were.
    context.exec(QStringLiteral("UPDATE office_document_lines SET line_type = ?, reference = ?, description = ?, "
                                "quantity = ?, unit = ?, price = ?, discount = ?, vat_code = ?, vat_rate = ?, "
                                "warehouse = ?, notes = ?, base_cents = ?, tax_cents = ? WHERE id = ?"),
                 {line.type, line.reference, line.description, line.quantity, line.unit, line.price, line.discount,
                  line.vatCode, line.rate, line.warehouse, line.notes, line.baseCents, line.taxCents, id});
    OfficeDocumentSavedLines::refreshTotals(context, document);
    return SoapReply::jqRows({{{QStringLiteral("Erro"), QStringLiteral("0")},
                               {QStringLiteral("Documento"), QString::number(document)},
                               {QStringLiteral("Numero_Linha_Documento"), QString::number(id)}}});
}

// The lines after the deleted one move up, so the numbers stay 1, 2, 3...
SoapReply lineDelete(HandlerContext &context)
{
    const qint64 document = openDocument(context);
    const qint64 id = namedLine(context, document);
    // Read before the delete, as the number goes with the row and the renumbering below needs it.
    const qint64 lineNo =
        context.scalar(QStringLiteral("SELECT line_no FROM office_document_lines WHERE id = ?"), {id}).toLongLong();
    context.exec(QStringLiteral("DELETE FROM office_document_lines WHERE id = ?"), {id});
    // Two steps, so no two lines ever share a number on the way.
    context.exec(QStringLiteral("UPDATE office_document_lines SET line_no = line_no + 1000000 WHERE document = ? AND line_no > ?"),
                 {document, lineNo});
    context.exec(QStringLiteral("UPDATE office_document_lines SET line_no = line_no - 1000001 WHERE document = ? "
                                "AND line_no > 1000000"),
                 {document});
    OfficeDocumentSavedLines::refreshTotals(context, document);
    return SoapReply::jqRows({{{QStringLiteral("Erro"), QStringLiteral("0")},
                               {QStringLiteral("Documento"), QString::number(document)},
                               {QStringLiteral("Eliminado"), QStringLiteral("1")}}});
}
} // namespace

// The handlers are private to this file, so a new operation can be reached once it is added here.
void registerHandlers(HandlerRegistry &registry)
{
    using Kind = HandlerRegistry::Kind;
    const QString jq = QStringLiteral("JQ");
    registry.add(jq, QStringLiteral("Document.Line.Create"), {}, Kind::Write, lineCreate);
    registry.add(jq, QStringLiteral("Document.Line.Update"), {}, Kind::Write, lineUpdate);
    registry.add(jq, QStringLiteral("Document.Line.Delete"), {}, Kind::Write, lineDelete);
}

} // namespace OfficeDocumentLineWrites
