// Office documents: the lists of customer and supplier documents, the header read, the
// editor's create and update, and the delete of an open document without lines.
#include "office_document_rows.h"

#include "handler_areas.h"
#include "handler_registry.h"
#include "pos_common.h"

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
    const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    if (!date.isValid()) {
        throw HandlerError(QStringLiteral("Erro_Documento"), QStringLiteral("A data em %1 não é válida: %2.").arg(field, text));
    }
    return date.toString(Qt::ISODate);
}

qint64 centsValue(const QString &field, const QString &text)
{
    if (text.isEmpty()) {
        return 0;
    }
    const std::optional<qint64> cents = PosCommon::cents(text);
    if (!cents) {
        throw HandlerError(QStringLiteral("Erro_Documento"), QStringLiteral("O valor em %1 não é válido: %2.").arg(field, text));
    }
    return *cents;
}

int lineCount(const QString &text)
{
    bool ok = false;
    const int count = text.isEmpty() ? 0 : text.toInt(&ok);
    if (!text.isEmpty() && (!ok || count < 0)) {
        throw HandlerError(QStringLiteral("Erro_Documento"), QStringLiteral("O número de linhas não é válido: %1.").arg(text));
    }
    return count;
}

// Every value the request carries, kept whole so nothing the editor sent is lost.
QJsonObject sentValues(const HandlerContext &context)
{
    QJsonObject out;
    for (const SoapNode &field : context.request().job.children) {
        if (!isEnvelopeField(field.name)) {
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
    enum Kind { Text, Date, Money, Lines } kind;
};

const QList<ValueColumn> &valueColumns()
{
    static const QList<ValueColumn> columns{
        {"address_code", {QStringLiteral("Codigo_Morada"), QStringLiteral("Morada")}, ValueColumn::Text},
        {"currency", {QStringLiteral("Moeda")}, ValueColumn::Text},
        {"issued_on", {QStringLiteral("Data"), QStringLiteral("Data_Documento")}, ValueColumn::Date},
        {"due_on", {QStringLiteral("Data_Vencimento"), QStringLiteral("Vencimento")}, ValueColumn::Date},
        {"total_cents", {QStringLiteral("Total"), QStringLiteral("Valor_Total")}, ValueColumn::Money},
        {"tax_cents", {QStringLiteral("IVA_Total"), QStringLiteral("Imposto"), QStringLiteral("Valor_Impostos")},
         ValueColumn::Money},
        {"debit_cents", {QStringLiteral("Sub_Total"), QStringLiteral("Debito"), QStringLiteral("Valor_Debito")},
         ValueColumn::Money},
        {"credit_cents", {QStringLiteral("Credito_Total"), QStringLiteral("Credito"), QStringLiteral("Valor_Credito")},
         ValueColumn::Money},
        {"line_count", {QStringLiteral("Total_Linhas")}, ValueColumn::Lines},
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
    case ValueColumn::Lines:
        return lineCount(text);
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
    const int limit = context.field(QStringLiteral("Limite")).toInt();
    return SoapReply::jqRows(OfficeDocumentRows::page(context, filter, context.field(QStringLiteral("Page")).toInt(),
                                                      limit > 0 ? qMin(limit, kMaxLimit) : kPageSize));
}

SoapReply documentRead(HandlerContext &context)
{
    const Fields header = OfficeDocumentRows::header(context, requestedNumber(context));
    return SoapReply::jqRows(header.isEmpty() ? QList<Fields>{} : QList<Fields>{header});
}

// A new open document: the next internal number and the series' next number.
SoapReply documentCreate(HandlerContext &context)
{
    const QString type = sent(context, {QStringLiteral("Tipo_Documento"), QStringLiteral("Tipo")}).value_or(QString()).toUpper();
    if (type.isEmpty()) {
        throw HandlerError(QStringLiteral("Erro_Documento"), QStringLiteral("Indique o tipo de documento."));
    }
    const QString chosenSeries = sent(context, {QStringLiteral("Serie")}).value_or(QString());
    const QString series = chosenSeries.isEmpty() ? QStringLiteral("A") : chosenSeries;
    const QVariant next = context.scalar(
        QStringLiteral("SELECT next_number FROM series WHERE company = ? AND document_type = ? AND series = ?"),
        {context.company(), type, series});
    if (!next.isValid()) {
        throw HandlerError(QStringLiteral("Erro_Serie"),
                           QStringLiteral("A série %1 não existe para o tipo de documento %2.").arg(series, type));
    }
    context.exec(QStringLiteral("UPDATE series SET next_number = next_number + 1 WHERE company = ? AND document_type = ? "
                                "AND series = ?"),
                 {context.company(), type, series});
    QString entity = sent(context, {QStringLiteral("Entidade")}).value_or(QString());
    entity = entity.isEmpty() ? QStringLiteral("0") : entity;
    const QString description = context
                                    .scalar(QStringLiteral("SELECT description FROM document_types WHERE company = ? AND code = ?"),
                                            {context.company(), type})
                                    .toString();
    QVariantList values{context.company(), type, description.isEmpty() ? type : description, series, next.toLongLong(),
                        entity, entityName(context, entity)};
    for (const ValueColumn &column : valueColumns()) {
        values.append(columnValue(column, sent(context, column.names).value_or(QString())));
    }
    // Defaults of a document made without them: euros, issued today, due the same day.
    if (values[8].toString().isEmpty()) {
        values[8] = QStringLiteral("EUR");
    }
    if (values[9].toString().isEmpty()) {
        values[9] = today();
    }
    if (values[10].toString().isEmpty()) {
        values[10] = values[9];
    }
    values << nextStamp({}) << QString::fromUtf8(QJsonDocument(sentValues(context)).toJson(QJsonDocument::Compact));
    const QSqlQuery inserted = context.exec(
        QStringLiteral("INSERT INTO office_documents (company, side, document_type, description, series, number, entity, "
                       "entity_name, address_code, currency, issued_on, due_on, total_cents, tax_cents, debit_cents, "
                       "credit_cents, line_count, debt_cents, closed, annulled, reason, internal, system, settled, "
                       "changed_at, record) VALUES (?, 'C', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, '', "
                       "0, 0, 0, ?, ?)"),
        values);
    const QString number = inserted.lastInsertId().toString();
    return SoapReply::jqRows({{{QStringLiteral("Erro"), QStringLiteral("0")},
                               {QStringLiteral("Documento"), number},
                               {QStringLiteral("Numero_Visivel"),
                                QStringLiteral("%1 %2/%3").arg(type, series).arg(next.toLongLong())}}});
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
                           QStringLiteral("O documento %1 está fechado ou anulado e já não pode ser alterado.").arg(number));
    }
    QStringList assignments;
    QVariantList values;
    if (const std::optional<QString> entity = sent(context, {QStringLiteral("Entidade")})) {
        const QString code = entity->isEmpty() ? QStringLiteral("0") : *entity;
        assignments << QStringLiteral("entity = ?") << QStringLiteral("entity_name = ?");
        values << code << entityName(context, code);
    }
    for (const ValueColumn &column : valueColumns()) {
        if (const std::optional<QString> text = sent(context, column.names)) {
            assignments << QString::fromLatin1(column.column) + QStringLiteral(" = ?");
            values << columnValue(column, *text);
        }
    }
    QJsonObject record = QJsonDocument::fromJson(
                             context.scalar(QStringLiteral("SELECT record FROM office_documents WHERE id = ?"), {number})
                                 .toString()
                                 .toUtf8())
                             .object();
    const QJsonObject update = sentValues(context);
    for (auto it = update.begin(); it != update.end(); ++it) {
        record.insert(it.key(), it.value());
    }
    assignments << QStringLiteral("record = ?") << QStringLiteral("changed_at = ?");
    values << QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)) << nextStamp(state->stamp) << number;
    context.exec(QStringLiteral("UPDATE office_documents SET ") + assignments.join(QStringLiteral(", "))
                     + QStringLiteral(" WHERE id = ?"),
                 values);
    return SoapReply::jqRows(
        {{{QStringLiteral("Erro"), QStringLiteral("0")}, {QStringLiteral("Documento"), QString::number(number)}}});
}

// Deletes an open document without lines that nobody changed since the client read it.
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
                           QStringLiteral("O documento %1 está fechado ou anulado e não pode ser eliminado.").arg(number));
    }
    if (state->lines > 0) {
        throw HandlerError(QStringLiteral("DOCUMENT_DELETE_HAS_LINES"),
                           QStringLiteral("O documento %1 tem linhas e não pode ser eliminado.").arg(number));
    }
    const QString stamp = context.field(QStringLiteral("Data_Alteracao")).trimmed();
    if (!stamp.isEmpty() && stamp != state->stamp) {
        throw HandlerError(QStringLiteral("DOCUMENT_DELETE_CHANGED"),
                           QStringLiteral("O documento %1 foi alterado entretanto. Atualize a lista e tente de novo.")
                               .arg(number));
    }
    context.exec(QStringLiteral("DELETE FROM office_documents WHERE id = ?"), {number});
    return SoapReply::jqRows(
        {{{QStringLiteral("Documento"), QString::number(number)}, {QStringLiteral("Eliminado"), QStringLiteral("1")}}});
}

void seedOfficeDocuments(QSqlDatabase &db)
{
    OfficeDocumentRows::seedDocuments(db, OfficeDocumentRows::createdOn(db));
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
    registry.add(jq, QStringLiteral("Document.Create"), {}, Kind::Write, documentCreate);
    registry.add(jq, QStringLiteral("Document.Update"), {}, Kind::Write, documentUpdate);
    registry.add(jq, QStringLiteral("Document.Delete"), {}, Kind::Write, documentDelete);
}
