// Office documents: the lists of customer and supplier documents, the header read, the
// lines and the lists that hang off a document, the editor's create and update, and the
// delete of an open document (a draft) with what hangs off it.
#include "office_document_line_writes.h"
#include "office_document_lines.h"
#include "office_document_rows.h"
#include "office_document_saved_lines.h"
#include "office_document_section_writes.h"
#include "office_document_totals.h"
#include "office_document_sections.h"

#include "handler_areas.h"
#include "handler_registry.h"
#include "pos_common.h"
#include "value_checks.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

// File-local, named so that a unity build can join this file with the other areas.
namespace OfficeDocumentActions {
constexpr int kPageSize = 50;
constexpr int kMaxLimit = 100;

// Request elements that are the job's envelope, not the document's values.
bool isEnvelopeField(const QString &name)
{
    return name == u"Action" || name == u"Version" || name == u"Query" || name == u"Page";
}

// The first of `names` the request carries (even empty), or nothing.
std::optional<QString> sent(const HandlerContext &context, const QStringList &names)
{
    std::optional<QString> found;
    for (const QString &name : names) {
        if (context.request().job.has(name)) {
            const QString value = context.field(name).trimmed();
            if (!value.isEmpty()) {
                return value;
            }
            found = found.value_or(QString());
        }
    }
    return found;
}

// A positive whole number without leading zero, or 0.
qint64 documentNumber(const QString &text)
{
    static const QRegularExpression whole(QStringLiteral("^[1-9][0-9]{0,17}$"));
    return whole.match(text.trimmed()).hasMatch() ? text.trimmed().toLongLong() : 0;
}

qint64 requestedNumber(const HandlerContext &context)
{
    const QString query = context.field(QStringLiteral("Query")).trimmed();
    return documentNumber(query.isEmpty() ? context.field(QStringLiteral("Documento")) : query);
}

QString today()
{
    return QDate::currentDate().toString(Qt::ISODate);
}

// A date field as yyyy-MM-dd (a time after it is dropped); empty stays empty.
QString dateValue(const QString &field, const QString &text)
{
    if (text.isEmpty()) {
        return {};
    }
    const std::optional<QDate> date = ValueChecks::strictDate(text);
    if (!date) {
        throw HandlerError(QStringLiteral("Erro_Documento"), QStringLiteral("A data em %1 não é válida: %2.").arg(field, text));
    }
    return date->toString(Qt::ISODate);
}

// A document falls due on its date or later.
void checkDueDate(const QString &issued, const QString &due)
{
    if (!issued.isEmpty() && !due.isEmpty() && due < issued) {
        throw HandlerError(QStringLiteral("Erro_Documento"),
                           QStringLiteral("A data de vencimento (%1) não pode ser anterior à data do documento (%2).")
                               .arg(due, issued));
    }
}

qint64 centsValue(const QString &field, const QString &text)
{
    if (text.isEmpty()) {
        return 0;
    }
    const std::optional<qint64> cents = PosCommon::cents(text);
    if (!cents) {
        throw HandlerError(QStringLiteral("Erro_Documento"), QStringLiteral("O valor em %1 não é válido: %2. %3")
                                                                 .arg(field, text, PosCommon::centsProblem(text)));
    }
    return *cents;
}

// The totals a client sends with a document: this back end works them out from the lines,
// so they are neither stored nor answered back beside its own.
bool isTotalField(const QString &name)
{
    static const QStringList totals{QStringLiteral("Total"),          QStringLiteral("Sub_Total"),
                                    QStringLiteral("IVA_Total"),      QStringLiteral("Credito_Total"),
                                    QStringLiteral("Valor_Total"),    QStringLiteral("Valor_Debito"),
                                    QStringLiteral("Valor_Credito"),  QStringLiteral("Valor_Impostos"),
                                    QStringLiteral("Imposto"),        QStringLiteral("Debito"),
                                    QStringLiteral("Credito"),        QStringLiteral("Duplicata_Valor")};
    return totals.contains(name);
}

// Every value the request carries, kept whole so nothing the editor sent is lost; a text
// longer than its field holds is refused.
QJsonObject sentValues(const HandlerContext &context)
{
    QList<std::pair<QString, QString>> texts;
    for (const SoapNode &field : context.request().job.children) {
        if (!isEnvelopeField(field.name)) {
            texts.append({field.name, field.text});
        }
    }
    ValueChecks::textLengths(texts);
    QJsonObject out;
    for (const SoapNode &field : context.request().job.children) {
        if (!isEnvelopeField(field.name) && !isTotalField(field.name)) {
            out.insert(field.name, field.text.trimmed());
        }
    }
    return out;
}

// The stored name of `entity` in the signed-in company; refuses an unknown one.
QString entityName(const HandlerContext &context, const QString &entity)
{
    const QVariant name = context.scalar(QStringLiteral("SELECT name FROM entities WHERE company = ? AND code = ?"),
                                         {context.company(), entity});
    if (!name.isValid()) {
        throw HandlerError(QStringLiteral("Erro_Documento"), QStringLiteral("A entidade %1 não existe.").arg(entity));
    }
    return name.toString();
}

// A column the editor's values set, under the names the editor may send it.
struct ValueColumn
{
    const char *column;
    QStringList names;
    enum Kind { Text, Date, Money } kind;
};

const QList<ValueColumn> &valueColumns()
{
    static const QList<ValueColumn> columns{
        {"address_code", {QStringLiteral("Codigo_Morada"), QStringLiteral("Morada")}, ValueColumn::Text},
        {"currency", {QStringLiteral("Moeda")}, ValueColumn::Text},
        {"issued_on", {QStringLiteral("Data"), QStringLiteral("Data_Documento")}, ValueColumn::Date},
        {"due_on", {QStringLiteral("Data_Vencimento"), QStringLiteral("Vencimento")}, ValueColumn::Date},
    };
    return columns;
}

QVariant columnValue(const ValueColumn &column, const QString &text)
{
    const QString field = column.names.constFirst();
    switch (column.kind) {
    case ValueColumn::Date:
        return dateValue(field, text);
    case ValueColumn::Money:
        return centsValue(field, text);
    case ValueColumn::Text:
        break;
    }
    return text;
}

// A change stamp later than `previous`, so a stale stamp never matches again.
QString nextStamp(const QString &previous)
{
    QDateTime now = QDateTime::currentDateTime();
    const QDateTime before = QDateTime::fromString(previous, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (before.isValid() && now <= before) {
        now = before.addSecs(1);
    }
    return now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

SoapReply documentQuery(HandlerContext &context, const QString &side)
{
    OfficeDocumentRows::Filter filter;
    filter.side = side;
    filter.entity = context.field(QStringLiteral("Entidade"));
    filter.text = context.field(QStringLiteral("Query"));
    filter.type = context.field(QStringLiteral("Tipo_Documento"));
    const int limit = context.field(QStringLiteral("Limite")).toInt();
    return SoapReply::jqRows(OfficeDocumentRows::page(context, filter, context.field(QStringLiteral("Page")).toInt(),
                                                      limit > 0 ? qMin(limit, kMaxLimit) : kPageSize));
}

SoapReply documentRead(HandlerContext &context)
{
    const Fields header = OfficeDocumentRows::header(context, requestedNumber(context));
    return SoapReply::jqRows(header.isEmpty() ? QList<Fields>{} : QList<Fields>{header});
}

// A new open document: the next internal number. A sale or a purchase takes its number in its
// series when it is closed, so a draft of either is named alike ("FT A (rascunho 57)").
SoapReply documentCreate(HandlerContext &context)
{
    const QString type = sent(context, {QStringLiteral("Tipo_Documento"), QStringLiteral("Tipo")}).value_or(QString()).toUpper();
    if (type.isEmpty()) {
        throw HandlerError(QStringLiteral("Erro_Documento"), QStringLiteral("Indique o tipo de documento."));
    }
    // A supplier's document is a purchase: stored in the series the editor offered for its type
    // (or the purchases' own series of a type only suppliers issue) and, once closed, numbered
    // among the purchases, so a sales series never gets a gap from it.
    const bool purchase = context.request().action.startsWith(QLatin1String("Supplier."));
    const QString chosenSeries = sent(context, {QStringLiteral("Serie")}).value_or(QString());
    const QString series = !chosenSeries.isEmpty() ? chosenSeries
        : purchase ? OfficeDocumentRows::purchaseSeries(context, type)
                   : QStringLiteral("A");
    const bool offered = context
                             .scalar(QStringLiteral("SELECT 1 FROM series WHERE company = ? AND document_type = ? AND series = ?"),
                                     {context.company(), type, series})
                             .isValid()
        || (purchase && series == OfficeDocumentRows::purchaseSeries(context, type));
    if (!offered) {
        throw HandlerError(QStringLiteral("Erro_Serie"),
                           QStringLiteral("A série %1 não existe para o tipo de documento %2.").arg(series, type));
    }
    const std::optional<QList<OfficeDocumentSavedLines::SavedLine>> lines = OfficeDocumentSavedLines::read(context);
    OfficeDocumentTotals::checkRequestDiscounts(context);
    QString entity = sent(context, {QStringLiteral("Entidade")}).value_or(QString());
    entity = entity.isEmpty() ? QStringLiteral("0") : entity;
    const QString description = context
                                    .scalar(QStringLiteral("SELECT description FROM document_types WHERE company = ? AND code = ?"),
                                            {context.company(), type})
                                    .toString();
    QVariantList values{context.company(), purchase ? QStringLiteral("F") : QStringLiteral("C"), type,
                        description.isEmpty() ? type : description, series, qint64(0),
                        entity, entityName(context, entity)};
    for (const ValueColumn &column : valueColumns()) {
        values.append(columnValue(column, sent(context, column.names).value_or(QString())));
    }
    // Defaults of a document made without them: euros, issued today, due the same day.
    if (values[9].toString().isEmpty()) {
        values[9] = QStringLiteral("EUR");
    }
    if (values[10].toString().isEmpty()) {
        values[10] = today();
    }
    if (values[11].toString().isEmpty()) {
        values[11] = values[10];
    }
    checkDueDate(values[10].toString(), values[11].toString());
    values << nextStamp({})
           << QString::fromUtf8(QJsonDocument(OfficeDocumentSavedLines::withoutLineFields(sentValues(context)))
                                    .toJson(QJsonDocument::Compact));
    const QSqlQuery inserted = context.exec(
        QStringLiteral("INSERT INTO office_documents (company, side, document_type, description, series, number, entity, "
                       "entity_name, address_code, currency, issued_on, due_on, total_cents, tax_cents, debit_cents, "
                       "credit_cents, line_count, debt_cents, closed, annulled, reason, internal, system, settled, "
                       "changed_at, record) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0, 0, 0, 0, 0, '', "
                       "0, 0, 0, ?, ?)"),
        values);
    const qint64 id = inserted.lastInsertId().toLongLong();
    if (lines) {
        OfficeDocumentSavedLines::replace(context, id, *lines);
    }
    OfficeDocumentTotals::store(context, id);
    return SoapReply::jqRows({{{QStringLiteral("Erro"), QStringLiteral("0")},
                               {QStringLiteral("Documento"), QString::number(id)},
                               {QStringLiteral("Numero_Visivel"), OfficeDocumentTotals::visibleNumber(context, id)}}});
}

// The stored document `number` of the signed-in company: closed, annulled, lines, stamp.
struct StoredState
{
    bool closed = false;
    bool annulled = false;
    int lines = 0;
    QString stamp;
};

std::optional<StoredState> storedState(const HandlerContext &context, qint64 number)
{
    const QList<Fields> found = context.rows(
        QStringLiteral("SELECT closed, annulled, line_count, changed_at FROM office_documents WHERE company = ? AND id = ?"),
        {context.company(), number});
    if (number <= 0 || found.isEmpty()) {
        return std::nullopt;
    }
    const Fields &row = found.constFirst();
    return StoredState{row[0].second == u"1", row[1].second == u"1", row[2].second.toInt(), row[3].second};
}

// Changes an open document: fields sent empty empty the stored ones, fields left out stay.
SoapReply documentUpdate(HandlerContext &context)
{
    const qint64 number = requestedNumber(context);
    const std::optional<StoredState> state = storedState(context, number);
    if (!state) {
        throw HandlerError(QStringLiteral("Erro_Documento"),
                           QStringLiteral("O documento %1 não existe.").arg(context.field(QStringLiteral("Query")).trimmed()));
    }
    if (state->closed || state->annulled) {
        throw HandlerError(QStringLiteral("Erro_Documento_Fechado"),
                           QStringLiteral("O documento %1 está fechado ou anulado e já não pode ser alterado.")
                               .arg(OfficeDocumentTotals::visibleNumber(context, number)));
    }
    // Read before anything is written, so a line that does not read changes nothing.
    const std::optional<QList<OfficeDocumentSavedLines::SavedLine>> lines = OfficeDocumentSavedLines::read(context);
    OfficeDocumentTotals::checkRequestDiscounts(context);
    QStringList assignments;
    QVariantList values;
    if (const std::optional<QString> entity = sent(context, {QStringLiteral("Entidade")})) {
        const QString code = entity->isEmpty() ? QStringLiteral("0") : *entity;
        assignments << QStringLiteral("entity = ?") << QStringLiteral("entity_name = ?");
        values << code << entityName(context, code);
    }
    const QList<Fields> storedDates = context.rows(
        QStringLiteral("SELECT issued_on, due_on FROM office_documents WHERE id = ?"), {number});
    QString issued = storedDates.isEmpty() ? QString() : storedDates.first().at(0).second;
    QString due = storedDates.isEmpty() ? QString() : storedDates.first().at(1).second;
    bool datesSent = false;
    for (const ValueColumn &column : valueColumns()) {
        if (const std::optional<QString> text = sent(context, column.names)) {
            const QVariant value = columnValue(column, *text);
            assignments << QString::fromLatin1(column.column) + QStringLiteral(" = ?");
            values << value;
            if (column.kind == ValueColumn::Date && !value.toString().isEmpty()) {
                (QLatin1String(column.column) == QLatin1String("issued_on") ? issued : due) = value.toString();
                datesSent = true;
            }
        }
    }
    if (datesSent) {
        checkDueDate(issued, due);
    }
    QJsonObject record = QJsonDocument::fromJson(
                             context.scalar(QStringLiteral("SELECT record FROM office_documents WHERE id = ?"), {number})
                                 .toString()
                                 .toUtf8())
                             .object();
    const QJsonObject update = OfficeDocumentSavedLines::withoutLineFields(sentValues(context));
    for (auto it = update.begin(); it != update.end(); ++it) {
        record.insert(it.key(), it.value());
    }
    assignments << QStringLiteral("record = ?") << QStringLiteral("changed_at = ?");
    values << QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)) << nextStamp(state->stamp) << number;
    context.exec(QStringLiteral("UPDATE office_documents SET ") + assignments.join(QStringLiteral(", "))
                     + QStringLiteral(" WHERE id = ?"),
                 values);
    if (lines) {
        OfficeDocumentSavedLines::replace(context, number, *lines);
    }
    OfficeDocumentTotals::store(context, number);
    return SoapReply::jqRows(
        {{{QStringLiteral("Erro"), QStringLiteral("0")}, {QStringLiteral("Documento"), QString::number(number)}}});
}

// Deletes an open document, with its lines, that nobody changed since the client read it.
SoapReply documentDelete(HandlerContext &context)
{
    const QString asked = context.field(QStringLiteral("Query")).trimmed().isEmpty()
        ? context.field(QStringLiteral("Documento")).trimmed()
        : context.field(QStringLiteral("Query")).trimmed();
    const qint64 number = requestedNumber(context);
    const std::optional<StoredState> state = storedState(context, number);
    if (!state) {
        throw HandlerError(QStringLiteral("DOCUMENT_DELETE_NOT_FOUND"),
                           QStringLiteral("O documento %1 não existe.").arg(asked));
    }
    if (state->closed || state->annulled) {
        throw HandlerError(QStringLiteral("DOCUMENT_DELETE_CLOSED"),
                           QStringLiteral("O documento %1 está fechado ou anulado e não pode ser eliminado.")
                               .arg(OfficeDocumentTotals::visibleNumber(context, number)));
    }
    // A draft goes with its lines and sections; money recorded on it must be given back first,
    // so no payment disappears with it.
    if (OfficeDocumentTotals::paymentsOf(context, number) != 0) {
        throw HandlerError(QStringLiteral("DOCUMENT_DELETE_HAS_PAYMENTS"),
                           QStringLiteral("O documento %1 tem pagamentos registados. Devolva-os (um pagamento negativo) "
                                          "antes de o eliminar.")
                               .arg(OfficeDocumentTotals::visibleNumber(context, number)));
    }
    const QString stamp = context.field(QStringLiteral("Data_Alteracao")).trimmed();
    if (!stamp.isEmpty() && stamp != state->stamp) {
        throw HandlerError(QStringLiteral("DOCUMENT_DELETE_CHANGED"),
                           QStringLiteral("O documento %1 foi alterado entretanto. Atualize a lista e tente de novo.")
                               .arg(number));
    }
    // Drafts are numbered when they are closed; one numbered when it was made (by an older
    // version) gives its number back when it is the newest, so the series keeps no gap.
    context.exec(QStringLiteral("UPDATE series SET next_number = next_number - 1 WHERE company = ? AND next_number > 1 "
                                "AND EXISTS (SELECT 1 FROM office_documents d WHERE d.id = ? AND d.company = series.company "
                                "AND d.side = 'C' AND d.document_type = series.document_type AND d.series = series.series "
                                "AND d.number = series.next_number - 1)"),
                 {context.company(), number});
    context.exec(QStringLiteral("DELETE FROM office_documents WHERE id = ?"), {number});
    return SoapReply::jqRows(
        {{{QStringLiteral("Documento"), QString::number(number)}, {QStringLiteral("Eliminado"), QStringLiteral("1")}}});
}

// A customer's closed documents over a period in one currency, for one address or all ("%"),
// in date order. Each document debits its total (a credit note credits it); what was paid on
// a document other than by a receipt (at issue, or a payment recorded on it) credits its own
// row, and a receipt credits what it received. So the balance of every row up to the last is
// what the customer owes: the sum of the open debts. Internal documents never move it, and an
// annulled one no longer does (it shows without amounts).
SoapReply currentAccountQuery(HandlerContext &context)
{
    const QString entity = context.field(QStringLiteral("Entidade")).trimmed();
    if (entity.isEmpty() || entity == u"%") {
        throw HandlerError(QStringLiteral("Erro_Entidade"), QStringLiteral("Indique a entidade."));
    }
    const QString start = dateValue(QStringLiteral("Data_Inicio"), context.field(QStringLiteral("Data_Inicio")).trimmed());
    const QString end = dateValue(QStringLiteral("Data_Fim"), context.field(QStringLiteral("Data_Fim")).trimmed());
    if (start.isEmpty() || end.isEmpty()) {
        throw HandlerError(QStringLiteral("Erro_Data"), QStringLiteral("Indique as datas inicial e final."));
    }
    QString where = QStringLiteral("d.company = ? AND d.side = 'C' AND d.internal = 0 AND d.entity = ? "
                                   "AND d.issued_on BETWEEN ? AND ?");
    QVariantList values{context.company(), entity, start, end};
    const QString currency = context.field(QStringLiteral("Moeda")).trimmed();
    if (!currency.isEmpty() && currency != u"%") {
        where += QStringLiteral(" AND d.currency = ?");
        values << currency.toUpper();
    }
    const QString address = context.field(QStringLiteral("Morada")).trimmed();
    if (!address.isEmpty() && address != u"%") {
        where += QStringLiteral(" AND d.address_code = ?");
        values << address;
    }
    const QList<Fields> found = context.rows(
        QStringLiteral("SELECT d.id, d.due_on, d.issued_on, d.description || ' ' || ")
            + OfficeDocumentTotals::visibleNumberSql(u"d")
            + QStringLiteral(", d.debit_cents, d.credit_cents, d.annulled, d.system, d.settled, "
                       "d.reason, d.entity_name, d.currency, d.document_type, d.debt_cents, "
                       "(SELECT COALESCE(SUM(s.amount_cents), 0) FROM debt_receipt_settlements s WHERE s.document = d.id) "
                       "FROM office_documents d WHERE ")
            + where + QStringLiteral(" AND d.closed = 1 ORDER BY d.issued_on, d.id"),
        values);
    QList<Fields> rows;
    rows.reserve(found.size());
    for (const Fields &f : found) {
        const bool annulled = f[6].second == u"1";
        const OfficeDocumentTotals::Movement movement = OfficeDocumentTotals::movementOf(f[12].second, f[4].second.toLongLong(), f[5].second.toLongLong(),
                                             f[13].second.toLongLong(), f[14].second.toLongLong());
        rows.append({{QStringLiteral("Documento"), f[0].second},
                     {QStringLiteral("Data_Movimento"), f[1].second},
                     {QStringLiteral("Data"), f[2].second},
                     {QStringLiteral("Descricao"), f[3].second},
                     {QStringLiteral("Valor_Debito"), OfficeDocumentRows::amount(annulled ? 0 : movement.debit)},
                     {QStringLiteral("Valor_Credito"), OfficeDocumentRows::amount(annulled ? 0 : movement.credit)},
                     {QStringLiteral("Anulado"), f[6].second},
                     {QStringLiteral("Sistema"), f[7].second},
                     {QStringLiteral("Abatido"), f[8].second},
                     {QStringLiteral("Motivo_Estado"), f[9].second},
                     {QStringLiteral("Nome"), f[10].second},
                     {QStringLiteral("Moeda"), f[11].second}});
    }
    return SoapReply::jqRows(rows);
}

// Annuls a document of `side` ('C' a sale, 'F' a purchase) with its reason, and with it the
// debt it opened. A system document, one annulled already, one with payments recorded or with
// money received on it by a receipt is refused: a cancelled invoice never keeps a live payment.
SoapReply documentCancel(HandlerContext &context, const QString &side)
{
    const qint64 number = requestedNumber(context);
    const QList<Fields> found = context.rows(
        QStringLiteral("SELECT system, settled, annulled, changed_at, closed, document_type, total_cents, debt_cents, "
                       "(SELECT COALESCE(SUM(s.amount_cents), 0) FROM debt_receipt_settlements s WHERE s.document = d.id) "
                       "FROM office_documents d WHERE company = ? AND side = ? AND id = ?"),
        {context.company(), side, number});
    if (number <= 0 || found.isEmpty()) {
        throw HandlerError(QStringLiteral("Erro_Documento"),
                           QStringLiteral("O documento %1 não existe.").arg(context.field(QStringLiteral("Query")).trimmed()));
    }
    const Fields &state = found.constFirst();
    const QString name = OfficeDocumentTotals::visibleNumber(context, number);
    if (state[0].second == u"1") {
        throw HandlerError(QStringLiteral("Erro_Anulacao"),
                           QStringLiteral("O documento %1 é um documento de sistema e não pode ser anulado.").arg(name));
    }
    if (state[2].second == u"1") {
        throw HandlerError(QStringLiteral("Erro_Anulacao"), QStringLiteral("O documento %1 já está anulado.").arg(name));
    }
    if (OfficeDocumentTotals::paymentsOf(context, number) != 0) {
        throw HandlerError(QStringLiteral("Erro_Anulacao_Pagamentos"),
                           QStringLiteral("Anule primeiro os pagamentos registados."));
    }
    if (state[1].second == u"1" || state[8].second.toLongLong() != 0) {
        throw HandlerError(QStringLiteral("Erro_Anulacao"),
                           QStringLiteral("O documento %1 está pago / abatido e não pode ser anulado.").arg(name));
    }
    const QString reason = context.field(QStringLiteral("Motivo")).trimmed();
    // Five characters are enough, as the client's cancel dialog allows; fifty at most.
    if (reason.size() < 5 || reason.size() > 50) {
        throw HandlerError(QStringLiteral("Erro_Anulacao"),
                           QStringLiteral("Indique um motivo de 5 a 50 caracteres (tem %1).").arg(reason.size()));
    }
    context.exec(QStringLiteral("UPDATE office_documents SET annulled = 1, closed = 1, debt_cents = 0, reason = ?, "
                                "changed_at = ? WHERE id = ?"),
                 {reason, nextStamp(state[3].second), number});
    return SoapReply::jqRows(
        {{{QStringLiteral("Documento"), QString::number(number)}, {QStringLiteral("Anulado"), QStringLiteral("1")}}});
}

void seedOfficeDocuments(QSqlDatabase &db)
{
    OfficeDocumentRows::seedDocuments(db, OfficeDocumentRows::createdOn(db));
}

void seedOfficeDocumentLines(QSqlDatabase &db)
{
    OfficeDocumentLines::seed(db, OfficeDocumentRows::createdOn(db));
}

SoapReply documentLines(HandlerContext &context)
{
    return SoapReply::jqRows(OfficeDocumentLines::lines(context, requestedNumber(context)));
}

// The asked document of the signed-in company, or the error row of one that is not there.
qint64 existingDocument(HandlerContext &context)
{
    const qint64 number = requestedNumber(context);
    if (!context.scalar(QStringLiteral("SELECT 1 FROM office_documents WHERE company = ? AND id = ?"),
                        {context.company(), number})
             .isValid()) {
        throw HandlerError(QStringLiteral("Erro_Documento"),
                           QStringLiteral("O documento %1 não existe.").arg(context.field(QStringLiteral("Query")).trimmed()));
    }
    return number;
}

SoapReply documentTaxes(HandlerContext &context)
{
    return SoapReply::jqRows(OfficeDocumentSections::taxes(context, existingDocument(context)));
}

SoapReply documentImports(HandlerContext &context)
{
    return SoapReply::jqRows(OfficeDocumentSections::imports(context, existingDocument(context)));
}

// The entities of one side that have open documents: the documents module's customer list.
SoapReply openEntityQuery(HandlerContext &context, const QString &side)
{
    return SoapReply::jqRows(OfficeDocumentRows::openEntities(context, side, context.field(QStringLiteral("Query"))));
}

// The purchase document types. Their rows leave Cliente blank, as the back end does for a
// supplier's types; a receipt type is offered only to whoever does not send Recibo "0".
SoapReply supplierDocumentTypes(HandlerContext &context)
{
    const char *const types[][3] = {
        {"FT", "Fatura", "0"}, {"NC", "Nota de crédito", "0"}, {"GR", "Guia de receção", "0"}, {"RF", "Recibo de fornecedor", "1"}};
    const bool noReceipts = context.request().job.has(QStringLiteral("Recibo"))
        && context.field(QStringLiteral("Recibo")).trimmed() == u"0";
    QList<Fields> rows;
    for (const auto &type : types) {
        const QString receipt = QString::fromLatin1(type[2]);
        if (noReceipts && receipt == u"1") {
            continue;
        }
        rows.append({{QStringLiteral("Tipo_Documento"), QString::fromLatin1(type[0])},
                     {QStringLiteral("Descricao"), QString::fromUtf8(type[1])},
                     {QStringLiteral("Activo"), QStringLiteral("1")},
                     {QStringLiteral("Cliente"), QString()},
                     {QStringLiteral("Recibo"), receipt},
                     {QStringLiteral("Empresa"), context.company()}});
    }
    return SoapReply::jqRows(rows);
}

void seedSupplierPurchases(QSqlDatabase &db)
{
    OfficeDocumentRows::seedSupplierPurchases(db, OfficeDocumentRows::createdOn(db));
}
} // namespace OfficeDocumentActions


void registerOfficeDocumentHandlers(HandlerRegistry &registry)
{
    using namespace OfficeDocumentActions;
    registry.addMigration({QStringLiteral("office-documents-001"), OfficeDocumentRows::schema(), seedOfficeDocuments});
    using Kind = HandlerRegistry::Kind;
    const QString jq = QStringLiteral("JQ");
    registry.add(jq, QStringLiteral("Document.Query"), {}, Kind::Read,
                 [](HandlerContext &context) { return documentQuery(context, QStringLiteral("C")); });
    registry.add(jq, QStringLiteral("Supplier.Document.Query"), {}, Kind::Read,
                 [](HandlerContext &context) { return documentQuery(context, QStringLiteral("F")); });
    registry.add(jq, QStringLiteral("Document.Read"), {}, Kind::Read, documentRead);
    registry.addMigration(
        {QStringLiteral("office-document-lines-001"), OfficeDocumentLines::schema(), seedOfficeDocumentLines});
    registry.add(jq, QStringLiteral("Document.Line.Query"), {}, Kind::Read, documentLines);
    OfficeDocumentLineWrites::registerHandlers(registry);
    registry.addMigration(
        {QStringLiteral("office-document-taxes-imports-001"), OfficeDocumentSections::schema(), OfficeDocumentSections::seed});
    registry.add(jq, QStringLiteral("Document.Tax.Query"), {}, Kind::Read, documentTaxes);
    registry.add(jq, QStringLiteral("Document.Import.Query"), {}, Kind::Read, documentImports);
    registry.add(jq, QStringLiteral("Document.Create"), {}, Kind::Write, documentCreate);
    registry.add(jq, QStringLiteral("Document.Update"), {}, Kind::Write, documentUpdate);
    registry.add(jq, QStringLiteral("Document.Delete"), {}, Kind::Write, documentDelete);
    // The documents module's filters: customers (suppliers) with open documents and the
    // supplier side's document types, with the purchases of three suppliers.
    registry.addMigration({QStringLiteral("office-documents-002-supplier-purchases"), {}, seedSupplierPurchases});
    // Closed credit notes that nothing has settled yet owe the customer their total, as a
    // credit note closed in the editor does; the first seeds left them owing nothing.
    registry.addMigration({QStringLiteral("office-documents-003-credit-note-debts"),
                           {QStringLiteral("UPDATE office_documents SET debt_cents = -total_cents WHERE document_type = 'NC' "
                                           "AND closed = 1 AND annulled = 0 AND settled = 0 AND internal = 0 AND system = 0 "
                                           "AND debt_cents = 0")},
                           {}});
    registry.add(jq, QStringLiteral("Document.OpenEntity.Query"), {}, Kind::Read,
                 [](HandlerContext &context) { return openEntityQuery(context, QStringLiteral("C")); });
    registry.add(jq, QStringLiteral("Supplier.Document.OpenEntity.Query"), {}, Kind::Read,
                 [](HandlerContext &context) { return openEntityQuery(context, QStringLiteral("F")); });
    registry.add(jq, QStringLiteral("Supplier.Lookup.DocumentType"), {}, Kind::Read, supplierDocumentTypes);
    registry.add(jq, QStringLiteral("CurrentAccount.Query"), {}, Kind::Read, currentAccountQuery);
    registry.add(jq, QStringLiteral("Document.Cancel"), {}, Kind::Write,
                 [](HandlerContext &context) { return documentCancel(context, QStringLiteral("C")); });
    registry.add(jq, QStringLiteral("Supplier.Document.Cancel"), {}, Kind::Write,
                 [](HandlerContext &context) { return documentCancel(context, QStringLiteral("F")); });
    // Instalments, attachments, seals and the editor's commands, after the documents they need.
    OfficeDocumentSectionWrites::registerHandlers(registry);
}
