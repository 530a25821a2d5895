// The document editor's commands on an open office document. Each answers the document it
// changed or made under "Documento".
#include "office_document_saved_lines.h"
#include "office_document_section_writes.h"

#include "handler_context.h"
#include "handler_registry.h"
#include "pos_common.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>

namespace OfficeDocumentCommands {

// Decodes as UTF-8, so that the accented Portuguese messages come out right.
QString commandText(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

HandlerError commandError(const QString &text)
{
    return HandlerError(commandText("Erro_Documento"), text);
}

// Without `extraName` the row holds the document's id alone.
SoapReply commandReply(qint64 document, const char *extraName = nullptr, const QString &extra = {})
{
    Fields row{{commandText("Documento"), QString::number(document)}};
    if (extraName) {
        row.append({commandText(extraName), extra});
    }
    return SoapReply::jqRows({row});
}

// Local time to the second, as written to changed_at.
QString commandStamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Appends the lines of `from` after those of `to`, numbered on.
int appendLines(const HandlerContext &context, qint64 from, qint64 to)
{
    const qint64 last
        = context.scalar(commandText("SELECT COALESCE(MAX(line_no), 0) FROM office_document_lines WHERE document = ?"), {to})
              .toLongLong();
    const int count
        = context.scalar(commandText("SELECT COUNT(*) FROM office_document_lines WHERE document = ?"), {from}).toInt();
    context.exec(commandText("INSERT INTO office_document_lines (document, line_no, line_type, reference, description, "
                             "quantity, unit, price, discount, vat_code, vat_rate, warehouse, lot, notes, base_cents, "
                             "tax_cents) SELECT ?, ? + line_no, line_type, reference, description, quantity, unit, price, "
                             "discount, vat_code, vat_rate, warehouse, lot, notes, base_cents, tax_cents "
                             "FROM office_document_lines WHERE document = ? ORDER BY line_no"),
                 {to, last, from});
    // Has to follow the insert, so that the new lines are there when the totals are refreshed.
    OfficeDocumentSavedLines::refreshTotals(context, to);
    return count;
}

// The lines of the document named by type, series and visible number are added to this one.
SoapReply lineCopy(HandlerContext &context)
{
    const qint64 document = OfficeDocumentSectionWrites::openDocument(context);
    // The type is matched in capitals, while the series and the number are compared as typed, less
    // outer spaces.
    const QString type = context.field(QStringLiteral("ComandoTipoDocumentoCopiar")).trimmed().toUpper();
    const QString series = context.field(QStringLiteral("ComandoSerieCopiar")).trimmed();
    const QString number = context.field(QStringLiteral("ComandoNumeroCopiar")).trimmed();
    if (type.isEmpty() || number.isEmpty()) {
        throw commandError(commandText("Indique o tipo e o número do documento de origem."));
    }
    // A blank series matches every series, and the lowest id is taken when several documents fit.
    // Drafts made by copyDocument carry number 0, so they can't be named as a source. The number
    // is compared as text: "007" does not find document 7.
    const QVariant source = context.scalar(
        commandText("SELECT id FROM office_documents WHERE company = ? AND side = 'C' AND document_type = ? "
                    "AND (? = '' OR series = ?) AND number > 0 AND CAST(number AS TEXT) = ? ORDER BY id LIMIT 1"),
        {context.company(), type, series, series, number});
    if (!source.isValid()) {
        throw commandError(commandText("O documento de origem %1 %2/%3 não existe.").arg(type, series, number));
    }
    // Copying a document onto itself would double its lines.
    if (source.toLongLong() == document) {
        throw commandError(commandText("O documento de origem é o próprio documento."));
    }
    const int copied = appendLines(context, source.toLongLong(), document);
    return commandReply(document, "Linhas_Copiadas", QString::number(copied));
}

// A final discount: the percentage, or else the value as a percentage of the lines before it.
SoapReply discountSave(HandlerContext &context)
{
    const qint64 document = OfficeDocumentSectionWrites::openDocument(context);
    QString percent = context.field(QStringLiteral("ComandoDesconto")).trimmed();
    const QString valueText = context.field(QStringLiteral("ComandoValorDesconto")).trimmed();
    // A typed percentage wins over a value; the value is converted when it stands alone.
    if (percent.isEmpty() && !valueText.isEmpty()) {
        const std::optional<qint64> value = PosCommon::cents(valueText);
        // The lines at no discount: their base is what the value is a share of.
        OfficeDocumentSavedLines::applyDiscount(context, document, QStringLiteral("0"));
        const qint64 gross =
            context.scalar(commandText("SELECT COALESCE(SUM(base_cents), 0) FROM office_document_lines WHERE document = ?"),
                           {document})
                .toLongLong();
        // The gross must be above zero because the division below uses it, and a value no larger
        // than the gross keeps the percentage at 100 or less.
        if (!value || *value < 0 || gross <= 0 || *value > gross) {
            throw commandError(commandText("O valor do desconto não é válido: %1. %2")
                                   .arg(valueText, value ? QStringLiteral("Vai de 0 ao total das linhas.")
                                                         : PosCommon::centsProblem(valueText)));
        }
        // Four decimals of a percentage, half up.
        const qint64 tenThousandths = (*value * 1000000 * 2 + gross) / (gross * 2);
        // Whole percents and four padded decimals are joined as text, with no floating point. A
        // value of 1000 cents on 3000 gives 333333, so "33.3333"; 50500 gives "5.0500", where an
        // unpadded remainder would read "5.500".
        percent = QStringLiteral("%1.%2").arg(tenThousandths / 10000).arg(tenThousandths % 10000, 4, 10, QLatin1Char('0'));
    }
    // Reached with an empty percentage when the value was blank too, as the branch above either
    // sets one or throws.
    if (percent.isEmpty()) {
        throw commandError(commandText("Indique a percentagem ou o valor do desconto."));
    }
    // In the value case this replaces the zero discount set above to measure the gross.
    OfficeDocumentSavedLines::applyDiscount(context, document, percent);
    return commandReply(document, "Desconto", percent);
}

// Empties the document but keeps its header; the totals are refreshed after the deletion so that
// they no longer count the removed lines.
SoapReply linesDelete(HandlerContext &context)
{
    const qint64 document = OfficeDocumentSectionWrites::openDocument(context);
    context.exec(commandText("DELETE FROM office_document_lines WHERE document = ?"), {document});
    OfficeDocumentSavedLines::refreshTotals(context, document);
    return commandReply(document);
}

// The code and name travel together because a document stores both, and changing one alone would
// leave them disagreeing.
struct CommandEntity
{
    QString code;
    QString name;
};

// Reads the entity a move or copy goes to, within the company in context. A blank field is an
// invalid request, while an unknown code is a document error; code '0' is refused as if it did not
// exist.
CommandEntity destination(const HandlerContext &context)
{
    const QString code = context.field(QStringLiteral("ComandoEntidadeDestino")).trimmed();
    if (code.isEmpty()) {
        throw HandlerError(commandText("INVALID_REQUEST"), commandText("Selecione a entidade de destino."));
    }
    const QList<Fields> found = context.rows(
        commandText("SELECT code, name FROM entities WHERE company = ? AND code = ? AND code <> '0'"), {context.company(), code});
    if (found.isEmpty()) {
        throw commandError(commandText("A entidade de destino %1 não existe.").arg(code));
    }
    return {found[0][0].second, found[0][1].second};
}

// Changes the owner in the header; the lines and amounts are not touched here.
SoapReply documentMove(HandlerContext &context)
{
    const qint64 document = OfficeDocumentSectionWrites::openDocument(context);
    const CommandEntity entity = destination(context);
    // The old customer's address code means nothing for the new one: its first address.
    context.exec(commandText("UPDATE office_documents SET entity = ?, entity_name = ?, address_code = '1', changed_at = ? "
                             "WHERE id = ?"),
                 {entity.code, entity.name, commandStamp(), document});
    return commandReply(document, "Entidade", entity.code);
}

// A new open document of `entity` with the header and lines of `source`, dated today; like any
// draft it takes its number in its series when it is closed.
qint64 copyDocument(const HandlerContext &context, qint64 source, const CommandEntity &entity)
{
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // The values follow the order of the question marks: number 0, the entity's code and name, its
    // code again for the CASE, the two dates, the stamp and the source id. The address code is
    // kept when the entity stays the same, else it becomes '1'. Amounts, flags and the line count
    // start at zero, so nothing closed, annulled or settled carries over.
    const QSqlQuery inserted = context.exec(
        commandText("INSERT INTO office_documents (company, side, document_type, description, series, number, entity, "
                    "entity_name, address_code, currency, issued_on, due_on, tax_cents, total_cents, debit_cents, "
                    "credit_cents, debt_cents, closed, annulled, reason, internal, system, settled, line_count, "
                    "changed_at, record) SELECT company, side, document_type, description, series, ?, ?, ?, "
                    "CASE WHEN entity = ? THEN address_code ELSE '1' END, currency, ?, ?, 0, 0, 0, 0, 0, 0, 0, '', "
                    "internal, 0, 0, 0, ?, record FROM office_documents WHERE id = ?"),
        {0, entity.code, entity.name, entity.code, today, today, commandStamp(), source});
    // Read before appendLines, whose own insert would move SQLite's last row id on to a line.
    const qint64 copy = inserted.lastInsertId().toLongLong();
    appendLines(context, source, copy);
    // The total is still 0 when the header is inserted, so the debt can be set from it only after
    // appendLines has refreshed the totals.
    context.exec(commandText("UPDATE office_documents SET debt_cents = total_cents WHERE id = ?"), {copy});
    return copy;
}

// The destination is resolved before copyDocument starts, so a bad entity code throws with no copy
// inserted. The reply names the new document, not the source.
SoapReply documentCopy(HandlerContext &context)
{
    const qint64 document = OfficeDocumentSectionWrites::openDocument(context);
    return commandReply(copyDocument(context, document, destination(context)));
}

// Same as a copy, but for the entity already on the document, so copyDocument keeps its address
// code. The name is taken from the document itself, not looked up again in entities.
SoapReply documentDuplicate(HandlerContext &context)
{
    const qint64 document = OfficeDocumentSectionWrites::openDocument(context);
    const QList<Fields> owner
        = context.rows(commandText("SELECT entity, entity_name FROM office_documents WHERE id = ?"), {document});
    return commandReply(copyDocument(context, document, {owner[0][0].second, owner[0][1].second}));
}

// All six commands change stored documents, so each is registered as a write.
void registerHandlers(HandlerRegistry &registry)
{
    using Kind = HandlerRegistry::Kind;
    const QString jq = QStringLiteral("JQ");
    registry.add(jq, QStringLiteral("Document.Line.Copy"), {}, Kind::Write, lineCopy);
    registry.add(jq, QStringLiteral("Document.Discount.Save"), {}, Kind::Write, discountSave);
    registry.add(jq, QStringLiteral("Document.Lines.Delete"), {}, Kind::Write, linesDelete);
    registry.add(jq, QStringLiteral("Document.Move"), {}, Kind::Write, documentMove);
    registry.add(jq, QStringLiteral("Document.Copy"), {}, Kind::Write, documentCopy);
    registry.add(jq, QStringLiteral("Document.Duplicate"), {}, Kind::Write, documentDuplicate);
}

} // namespace OfficeDocumentCommands
