/*
 * Turns a repair's parts and services into a closed office document and ties the two together
 * through the repair's JSON record. The issuing path checks type, series, earlier document and
 * lines, inserts the document row, stores its lines, has it numbered, works out what is owed and
 * then writes the document's id and visible number into the record. The same record carries the
 * change stamp, which a caller compares before its write and renews with it. Two list queries
 * offer the series and types to choose from when a document is issued.
 */
#include "kivo_repair_document.h"

#include "kivo_input_rules.h"
#include "kivo_repair_lines.h"
#include "office_document_saved_lines.h"
#include "office_document_totals.h"

#include <QDate>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QUuid>

namespace KivoRepairDocument {
namespace {
// Key of the repair's JSON record that holds the issued document's id, as text.
const QString documentKey = QStringLiteral("Documento");
// A non-empty value under this key is what marks the repair as having its document: both the
// refusal of a second one and the handover check look at it.
const QString documentNumberKey = QStringLiteral("Documento_Numero");
// One name serves twice: as the record's key and as the request field that sends the stamp back.
const QString stampKey = QStringLiteral("Alterado");

// The repair's parts and services as document lines; a price left out is the list price.
QList<OfficeDocumentSavedLines::SavedLine> repairLines(const HandlerContext &context, int repair)
{
    using namespace KivoRepairLines;
    QList<OfficeDocumentSavedLines::SavedLine> lines;
    // Parts come before services, and the document's lines keep that order.
    for (const QString &section : {product, service}) {
        for (const Fields &row : read(context.database(), context.company(), repair, section)) {
            const QString reference = value(row, QStringLiteral("Artigo"));
            const QString discount = value(row, QStringLiteral("Desconto"));
            // Work under warranty is not charged.
            const bool covered = value(row, QStringLiteral("Garantia")) == u"true";
            // A covered line needs the explicit "0", because an empty price would mean the list
            // price. A part priced 25 with Garantia "true" therefore goes in at 0, while one with
            // a blank price is passed on blank.
            lines.append(OfficeDocumentSavedLines::make(
                reference, value(row, QStringLiteral("Descricao_Linha")), value(row, QStringLiteral("Quantidade")),
                covered ? QStringLiteral("0") : value(row, QStringLiteral("Preco")),
                discount.isEmpty() ? QStringLiteral("0") : discount, QStringLiteral("NOR")));
        }
    }
    return lines;
}
} // namespace

// The inner query sorts the types before they are joined. A series A that serves FR and FT comes
// out once, as "A (FR, FT)" with Tipos_Documento "FR,FT".
QList<Fields> activeSeries(const HandlerContext &context)
{
    // The types also in a column of their own: the form offers a series only for a type it serves.
    return context.rows(QStringLiteral("SELECT series AS Codigo, series || ' (' || GROUP_CONCAT(document_type, ', ') || ')' "
                                       "AS Descricao, GROUP_CONCAT(document_type, ',') AS Tipos_Documento FROM "
                                       "(SELECT series, document_type FROM series WHERE company = ? "
                                       "AND active = 1 ORDER BY document_type) GROUP BY series ORDER BY series"),
                        {context.company()});
}

QList<Fields> issuableTypes(const HandlerContext &context)
{
    using OfficeDocumentTotals::Settlement;
    // The three lists are joined with commas because they land inside one IN (...) clause; they
    // are SQL text, so they go in through arg while the company stays a bound value.
    const QString settled = OfficeDocumentTotals::typesSql(Settlement::Owed) + QStringLiteral(", ")
        + OfficeDocumentTotals::typesSql(Settlement::PaidAtIssue) + QStringLiteral(", ")
        + OfficeDocumentTotals::typesSql(Settlement::Credit);
    // EXISTS keeps one row per type however many active series serve it, where a join would repeat
    // the type for each series.
    return context.rows(QStringLiteral("SELECT t.code AS Codigo, t.description AS Descricao FROM document_types t "
                                       "WHERE t.company = ? AND t.code IN (%1) AND EXISTS (SELECT 1 FROM series s "
                                       "WHERE s.company = t.company AND s.document_type = t.code AND s.active = 1) "
                                       "ORDER BY t.code")
                            .arg(settled),
                        {context.company()});
}

QJsonObject repairRecord(const HandlerContext &context, int repair)
{
    // No such repair, an empty record and text that is not a JSON object all end as an empty
    // object, since neither fromJson nor object() throws. Callers that must tell a missing repair
    // apart have to check for it first.
    return QJsonDocument::fromJson(context
                                       .scalar(QStringLiteral("SELECT record FROM kivo_repairs WHERE company = ? "
                                                              "AND number = ?"),
                                               {context.company(), repair})
                                       .toString()
                                       .toUtf8())
        .object();
}

QJsonObject withoutColumnFields(QJsonObject record)
{
    static const QStringList columns{QStringLiteral("Entidade"), QStringLiteral("Descricao"),
                                     QStringLiteral("Marca"),    QStringLiteral("Modelo"),
                                     QStringLiteral("Serie"),    QStringLiteral("Estado"),
                                     QStringLiteral("Data_Inicio"), QStringLiteral("Data_Fim")};
    // The record came in by value, so the caller's copy keeps its fields; a name that is not there
    // is skipped.
    for (const QString &name : columns) {
        record.remove(name);
    }
    return record;
}

QString stampOf(const QJsonObject &record)
{
    const QString own = record.value(stampKey).toString();
    // A sheet saved before the repair had a stamp of its own keeps the sheet's; a repair never
    // changed since it was stored has the first stamp.
    const QString sheet = record.value(QStringLiteral("Ordem")).toObject().value(stampKey).toString();
    // The result is never empty, so there is always something to compare with. A record with no
    // stamp of its own and "abc" on its sheet gives "abc"; once the repair gets its own stamp, the
    // sheet's no longer counts.
    return !own.isEmpty() ? own : !sheet.isEmpty() ? sheet : QStringLiteral("0");
}

QJsonObject stamped(const HandlerContext &context, QJsonObject record)
{
    // Two writes under the same request id leave the same stamp; without an id each call makes a
    // fresh one. Nothing is stored here: the caller must write the returned record.
    const QString id = context.request().comId;
    record.insert(stampKey, id.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : id);
    return record;
}

void requireStamp(const HandlerContext &context, const QJsonObject &record, const QString &why)
{
    // The stamp is optional: a request without the field goes through. One that sends the field
    // blank is refused, because a repair's stamp is never empty.
    if (context.request().job.has(stampKey) && context.field(stampKey).trimmed() != stampOf(record)) {
        throw HandlerError(QStringLiteral("Erro_Alterado"), why);
    }
}

QString issuedFor(const HandlerContext &context, int repair)
{
    return repairRecord(context, repair).value(documentNumberKey).toString();
}

// The checks written out here all come before the INSERT, so a request they refuse has stored
// nothing. After it the order is fixed: lines need the document's id, and the total needs the
// lines.
SoapReply create(HandlerContext &context, int repair)
{
    // Upper-casing lets "ft" find the type FT; the series is looked up as typed, apart from outer
    // spaces.
    const QString type = context.field(QStringLiteral("Tipo_Documento")).trimmed().toUpper();
    const QString series = context.field(QStringLiteral("Serie_Documento")).trimmed();
    if (type.isEmpty() || series.isEmpty()) {
        throw HandlerError(QStringLiteral("Erro_Documento"), QStringLiteral("Indique o tipo de documento e a série."));
    }
    // The type says what the customer owes: only a type that settles (an invoice, a sale paid at
    // issue, a credit note) is issued from a repair.
    if (!context.scalar(QStringLiteral("SELECT 1 FROM document_types WHERE company = ? AND code = ?"),
                        {context.company(), type})
             .isValid()) {
        throw HandlerError(QStringLiteral("Erro_Tipo_Documento"),
                           QStringLiteral("O tipo de documento %1 não existe.").arg(type));
    }
    // Asked only once the type is known to exist, so an unknown code gets its own message instead
    // of this one.
    if (OfficeDocumentTotals::settlementOf(type) == OfficeDocumentTotals::Settlement::None) {
        throw HandlerError(QStringLiteral("Erro_Tipo_Documento"),
                           QStringLiteral("Um documento do tipo %1 não pode ser emitido a partir de uma reparação.")
                               .arg(type));
    }
    const QList<Fields> found = context.rows(QStringLiteral("SELECT active FROM series WHERE company = ? "
                                                            "AND document_type = ? AND series = ?"),
                                             {context.company(), type, series});
    if (found.isEmpty()) {
        throw HandlerError(QStringLiteral("Erro_Serie"),
                           QStringLiteral("A série %1 não existe para o tipo de documento %2.").arg(series, type));
    }
    // A series that exists but is closed is refused apart from one that does not exist, so the
    // message can tell the user to choose another.
    if (found.first().at(0).second != u"1") {
        throw HandlerError(QStringLiteral("Erro_Serie"),
                           QStringLiteral("A série %1 de %2 não está ativa: escolha uma série ativa.").arg(series, type));
    }
    const QString already = issuedFor(context, repair);
    if (!already.isEmpty()) {
        throw HandlerError(QStringLiteral("Erro_Documento"),
                           QStringLiteral("Esta reparação já tem o documento %1.").arg(already));
    }
    const std::optional<QDate> day =
        KivoInputRules::day(context, QStringLiteral("Data_Documento"), QStringLiteral("Data do documento"));
    const QList<OfficeDocumentSavedLines::SavedLine> lines = repairLines(context, repair);
    if (lines.isEmpty()) {
        throw HandlerError(QStringLiteral("Erro_Documento"),
                           QStringLiteral("A reparação não tem peças nem serviços para faturar."));
    }
    const QList<Fields> customer = context.rows(
        QStringLiteral("SELECT r.entity, COALESCE(e.name, '') FROM kivo_repairs r LEFT JOIN entities e "
                       "ON e.company = r.company AND e.code = r.entity WHERE r.company = ? AND r.number = ?"),
        {context.company(), repair});
    // The LEFT JOIN keeps a repair whose customer is not among the entities and gives it an empty
    // name; value() gives empty fields instead of failing if there is no row at all.
    const QString entity = customer.value(0).value(0).second;
    // Without a given day the document is issued today. The same text is used below for the due
    // date.
    const QString issued = (day ? *day : QDate::currentDate()).toString(Qt::ISODate);
    const QString description = context
                                    .scalar(QStringLiteral("SELECT description FROM document_types WHERE company = ? "
                                                           "AND code = ?"),
                                            {context.company(), type})
                                    .toString();
    // The document's own record points back to the repair, while the repair's record points to the
    // document.
    const QJsonObject record{{QStringLiteral("Reparacao"), QString::number(repair)}};
    // The row goes in already closed, but with number 0 and amounts of 0, because numbering and
    // totals need its id and its stored lines first.
    const QSqlQuery inserted = context.exec(
        QStringLiteral("INSERT INTO office_documents (company, side, document_type, description, series, number, entity, "
                       "entity_name, address_code, currency, issued_on, due_on, total_cents, tax_cents, debit_cents, "
                       "credit_cents, line_count, debt_cents, closed, annulled, reason, internal, system, settled, "
                       "changed_at, record) VALUES (?, 'C', ?, ?, ?, 0, ?, ?, '', 'EUR', ?, ?, 0, 0, 0, 0, ?, 0, 1, 0, "
                       "'', 0, 0, 0, ?, ?)"),
        {context.company(), type, description.isEmpty() ? type : description, series, entity,
         customer.value(0).value(1).second, issued, issued, int(lines.size()),
         QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
         QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact))});
    const qint64 id = inserted.lastInsertId().toLongLong();
    OfficeDocumentSavedLines::replace(context, id, lines);
    // Numbered as every closed document is, and owing what its type owes.
    OfficeDocumentTotals::numberOnClose(context, id);
    const qint64 total = OfficeDocumentTotals::ofDocument(context, id).totalCents;
    const qint64 debt = OfficeDocumentTotals::owedOn(type, total, 0);
    // A document counts as settled only when it has an amount and none of it is owed: total 5000
    // with debt 0 gives 1, total 5000 with debt 5000 gives 0. A total of 0, as when all the work
    // is under warranty, also gives 0.
    context.exec(QStringLiteral("UPDATE office_documents SET debt_cents = ?, settled = ? WHERE id = ?"),
                 {debt, debt == 0 && total != 0 ? 1 : 0, id});
    const QString visible = OfficeDocumentTotals::visibleNumber(context, id);
    QJsonObject repairData = repairRecord(context, repair);
    // Both keys are added to the record as stored, so the forms' other fields survive the write.
    // The change stamp stays as it was; the caller renews it when the document also hands the
    // repair over.
    repairData.insert(documentKey, QString::number(id));
    repairData.insert(documentNumberKey, visible);
    context.exec(QStringLiteral("UPDATE kivo_repairs SET record = ? WHERE company = ? AND number = ?"),
                 {QString::fromUtf8(QJsonDocument(repairData).toJson(QJsonDocument::Compact)), context.company(), repair});
    return SoapReply::jqRows({{{QStringLiteral("Erro"), QStringLiteral("0")},
                               {QStringLiteral("Reparacao"), QString::number(repair)},
                               {QStringLiteral("Documento"), QString::number(id)},
                               {QStringLiteral("Numero_Visivel"), visible}}});
}

} // namespace KivoRepairDocument
