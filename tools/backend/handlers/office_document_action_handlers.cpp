// Office documents: the editor's close of an open document and the payments recorded on a
// document, kept in a table of their own and listed by "Document.Payment.Query".
#include "office_document_rows.h"

#include "handler_areas.h"
#include "handler_registry.h"
#include "pos_common.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

// File-local, named so that a unity build can join this file with the other areas.
namespace OfficeDocumentWrites {

constexpr int kMaxDeposit = 50;

HandlerError documentError(const QString &text)
{
    return HandlerError(QStringLiteral("Erro_Documento"), text);
}

// The document the request names (its Query, else its Documento), as sent.
QString askedNumber(const HandlerContext &context)
{
    const QString query = context.field(QStringLiteral("Query")).trimmed();
    return query.isEmpty() ? context.field(QStringLiteral("Documento")).trimmed() : query;
}

struct StoredDocument
{
    qint64 id = 0;
    bool closed = false;
    bool annulled = false;
    QString stamp;
};

// The signed-in company's document the request names; refuses an unknown one.
StoredDocument storedDocument(const HandlerContext &context)
{
    static const QRegularExpression whole(QStringLiteral("^[1-9][0-9]{0,17}$"));
    const QString asked = askedNumber(context);
    const qint64 id = whole.match(asked).hasMatch() ? asked.toLongLong() : 0;
    const QList<Fields> found =
        context.rows(QStringLiteral("SELECT closed, annulled, changed_at FROM office_documents WHERE company = ? AND id = ?"),
                     {context.company(), id});
    if (id <= 0 || found.isEmpty()) {
        throw documentError(QStringLiteral("O documento %1 não existe.").arg(asked));
    }
    const Fields &row = found.constFirst();
    return StoredDocument{id, row[0].second == u"1", row[1].second == u"1", row[2].second};
}

// A change stamp later than `previous`, so a stale stamp never matches again.
QString laterStamp(const QString &previous)
{
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    QDateTime now = QDateTime::currentDateTime();
    const QDateTime before = QDateTime::fromString(previous, format);
    if (before.isValid() && now <= before) {
        now = before.addSecs(1);
    }
    return now.toString(format);
}

// Closes an open document: it can no longer be changed, cancelled stays cancelled.
SoapReply documentClose(HandlerContext &context)
{
    const StoredDocument document = storedDocument(context);
    if (document.annulled) {
        throw documentError(QStringLiteral("O documento %1 está anulado e não pode ser fechado.").arg(document.id));
    }
    if (document.closed) {
        throw documentError(QStringLiteral("O documento %1 já está fechado.").arg(document.id));
    }
    context.exec(QStringLiteral("UPDATE office_documents SET closed = 1, changed_at = ? WHERE id = ?"),
                 {laterStamp(document.stamp), document.id});
    return SoapReply::jqRows(
        {{{QStringLiteral("Documento"), QString::number(document.id)}, {QStringLiteral("Fechado"), QStringLiteral("1")}}});
}

// Records one payment of a document that is not cancelled, from the editor's payment fields.
SoapReply paymentSave(HandlerContext &context)
{
    const StoredDocument document = storedDocument(context);
    if (document.annulled) {
        throw documentError(QStringLiteral("O documento %1 está anulado e não aceita pagamentos.").arg(document.id));
    }
    const QString dateText = context.field(QStringLiteral("Pagamento_Data")).trimmed();
    const QDate paidOn = QDate::fromString(dateText.left(10), Qt::ISODate);
    if (!paidOn.isValid()) {
        throw documentError(QStringLiteral("A data do pagamento não é válida: %1.").arg(dateText));
    }
    const QString method = context.field(QStringLiteral("Pagamento_Forma")).trimmed();
    if (method.isEmpty()) {
        throw documentError(QStringLiteral("Indique a forma de pagamento."));
    }
    const QString amountText = context.field(QStringLiteral("Pagamento_Valor")).trimmed();
    const std::optional<qint64> cents = PosCommon::cents(amountText);
    if (!cents || *cents == 0) {
        throw documentError(QStringLiteral("O valor do pagamento não é válido: %1.").arg(amountText));
    }
    const QString deposit = context.field(QStringLiteral("Pagamento_Numero_Deposito")).trimmed();
    if (deposit.size() > kMaxDeposit) {
        throw documentError(QStringLiteral("O número de depósito tem mais de %1 caracteres.").arg(kMaxDeposit));
    }
    context.exec(QStringLiteral("INSERT INTO office_document_payments (company, document, method, paid_on, amount_cents, "
                                "account, deposit, recorded_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                 {context.company(), document.id, method, paidOn.toString(Qt::ISODate), *cents,
                  context.field(QStringLiteral("Pagamento_Conta")).trimmed(), deposit, laterStamp({})});
    return SoapReply::jqRows(
        {{{QStringLiteral("Gravado"), QStringLiteral("1")}, {QStringLiteral("Documento"), QString::number(document.id)}}});
}

// The payments of one document in the order they were recorded.
SoapReply paymentQuery(HandlerContext &context)
{
    const StoredDocument document = storedDocument(context);
    const QList<Fields> stored = context.rows(
        QStringLiteral("SELECT id, method, amount_cents, account, deposit, paid_on FROM office_document_payments "
                       "WHERE company = ? AND document = ? ORDER BY id"),
        {context.company(), document.id});
    QList<Fields> rows;
    for (const Fields &payment : stored) {
        rows.append({{QStringLiteral("Documento"), QString::number(document.id)},
                     {QStringLiteral("Numero"), payment[0].second},
                     {QStringLiteral("Tipo_Pagamento"), payment[1].second},
                     {QStringLiteral("Valor"), OfficeDocumentRows::amount(payment[2].second.toLongLong())},
                     {QStringLiteral("Banco"), payment[3].second},
                     {QStringLiteral("Numero_Deposito"), payment[4].second},
                     {QStringLiteral("Data_Pagamento"), payment[5].second}});
    }
    return SoapReply::jqRows(rows);
}

QStringList paymentSchema()
{
    return {QStringLiteral("CREATE TABLE office_document_payments (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "company TEXT NOT NULL, document INTEGER NOT NULL REFERENCES office_documents(id) ON DELETE CASCADE, "
                           "method TEXT NOT NULL, paid_on TEXT NOT NULL, amount_cents INTEGER NOT NULL, "
                           "account TEXT NOT NULL, deposit TEXT NOT NULL, recorded_at TEXT NOT NULL)"),
            QStringLiteral("CREATE INDEX office_document_payments_by_document ON office_document_payments "
                           "(company, document, id)")};
}
} // namespace OfficeDocumentWrites

void registerOfficeDocumentActionHandlers(HandlerRegistry &registry)
{
    using namespace OfficeDocumentWrites;
    using Kind = HandlerRegistry::Kind;
    registry.addMigration({QStringLiteral("office-document-payments-001"), paymentSchema(), {}});
    const QString jq = QStringLiteral("JQ");
    registry.add(jq, QStringLiteral("Document.Close"), {}, Kind::Write, documentClose);
    registry.add(jq, QStringLiteral("Document.Payment.Save"), {}, Kind::Write, paymentSave);
    registry.add(jq, QStringLiteral("Document.Payment.Query"), {}, Kind::Read, paymentQuery);
}
