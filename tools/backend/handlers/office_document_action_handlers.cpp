// Office documents: the editor's close of an open document, which opens the debt the
// customer owes on it, and the payments recorded on a document, kept in a table of their own,
// listed by "Document.Payment.Query" and taken off that debt.
#include "debt_receipt_writes.h"
#include "office_document_lines.h"
#include "office_document_rows.h"
#include "office_document_totals.h"

#include "handler_areas.h"
#include "handler_registry.h"
#include "pos_common.h"
#include "value_checks.h"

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
    QString type;
    qint64 totalCents = 0;
    qint64 debtCents = 0;
};

// The signed-in company's document the request names; refuses an unknown one.
StoredDocument storedDocument(const HandlerContext &context)
{
    static const QRegularExpression whole(QStringLiteral("^[1-9][0-9]{0,17}$"));
    const QString asked = askedNumber(context);
    const qint64 id = whole.match(asked).hasMatch() ? asked.toLongLong() : 0;
    const QList<Fields> found =
        context.rows(QStringLiteral("SELECT closed, annulled, changed_at, document_type, total_cents, debt_cents "
                                    "FROM office_documents WHERE company = ? AND id = ?"),
                     {context.company(), id});
    if (id <= 0 || found.isEmpty()) {
        throw documentError(QStringLiteral("O documento %1 não existe.").arg(asked));
    }
    const Fields &row = found.constFirst();
    return StoredDocument{id,
                          row[0].second == u"1",
                          row[1].second == u"1",
                          row[2].second,
                          row[3].second,
                          row[4].second.toLongLong(),
                          row[5].second.toLongLong()};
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

// Closes an open document: it can no longer be changed, cancelled stays cancelled, and what
// it owes (its total less the payments recorded on it) becomes an open debt, by instalment
// too when it has them.
SoapReply documentClose(HandlerContext &context)
{
    const StoredDocument document = storedDocument(context);
    const QString name = OfficeDocumentTotals::visibleNumber(context, document.id);
    if (document.annulled) {
        throw documentError(QStringLiteral("O documento %1 está anulado e não pode ser fechado.").arg(name));
    }
    if (document.closed) {
        throw documentError(QStringLiteral("O documento %1 já está fechado.").arg(name));
    }
    OfficeDocumentTotals::numberOnClose(context, document.id);
    OfficeDocumentTotals::store(context, document.id);
    const qint64 total = OfficeDocumentTotals::ofDocument(context, document.id).totalCents;
    const qint64 debt = OfficeDocumentTotals::owedOn(document.type, total, OfficeDocumentTotals::paymentsOf(context, document.id));
    context.exec(QStringLiteral("UPDATE office_documents SET closed = 1, debt_cents = ?, settled = ?, changed_at = ? "
                                "WHERE id = ?"),
                 {debt, debt == 0 && total != 0 ? 1 : 0, laterStamp(document.stamp), document.id});
    // Its instalments now owe in the debt book, less what is paid already.
    DebtReceiptWrites::openInstalments(context, document.id);
    return SoapReply::jqRows(
        {{{QStringLiteral("Documento"), QString::number(document.id)}, {QStringLiteral("Fechado"), QStringLiteral("1")}}});
}

// Refuses a payment of `cents` that would take what is paid on the document past what it asks
// (an overpayment) or below nothing (giving back more than was paid). A closed document asks
// its open debt; an open one its total so far, less what is paid already.
void checkPaymentFits(const HandlerContext &context, const StoredDocument &document, qint64 cents)
{
    const qint64 paid = OfficeDocumentTotals::paymentsOf(context, document.id);
    const qint64 total = document.closed ? document.totalCents
                                         : OfficeDocumentTotals::ofDocument(context, document.id).totalCents;
    const bool credit = OfficeDocumentTotals::settlementOf(document.type) == OfficeDocumentTotals::Settlement::Credit;
    // Measured in the document's own direction: a credit note's payments give money back.
    const qint64 sign = credit ? -1 : 1;
    const qint64 open = document.closed ? sign * document.debtCents : (total - sign * paid);
    const qint64 asked = sign * cents;
    if (asked > open) {
        throw HandlerError(QStringLiteral("Erro_Pagamento_Excede"),
                           QStringLiteral("O pagamento excede o valor em dívida (%1).")
                               .arg(OfficeDocumentTotals::userMoney(qMax<qint64>(open, 0))));
    }
    if (sign * paid + asked < 0) {
        throw HandlerError(QStringLiteral("Erro_Pagamento_Devolucao"),
                           QStringLiteral("Não é possível devolver mais do que foi pago (%1).")
                               .arg(OfficeDocumentTotals::userMoney(sign * paid)));
    }
}

// The sign a payment typed on `document` is stored with: money in, or money given back.
qint64 paymentSign(const StoredDocument &document)
{
    return OfficeDocumentTotals::settlementOf(document.type) == OfficeDocumentTotals::Settlement::Credit ? -1 : 1;
}

// Records one payment of a document that is not cancelled, from the editor's payment fields.
SoapReply paymentSave(HandlerContext &context)
{
    const StoredDocument document = storedDocument(context);
    if (document.annulled) {
        throw documentError(QStringLiteral("O documento %1 está anulado e não aceita pagamentos.")
                                .arg(OfficeDocumentTotals::visibleNumber(context, document.id)));
    }
    const QString dateText = context.field(QStringLiteral("Pagamento_Data")).trimmed();
    const QDate paidOn = ValueChecks::strictDate(dateText).value_or(QDate());
    if (!paidOn.isValid()) {
        throw documentError(QStringLiteral("A data do pagamento não é válida: %1.").arg(dateText));
    }
    const QString method = context.field(QStringLiteral("Pagamento_Forma")).trimmed();
    if (method.isEmpty()) {
        throw documentError(QStringLiteral("Indique a forma de pagamento."));
    }
    const QString amountText = context.field(QStringLiteral("Pagamento_Valor")).trimmed();
    const std::optional<qint64> typed = PosCommon::cents(amountText, true);
    if (!typed || *typed == 0) {
        throw documentError(QStringLiteral("O valor do pagamento não é válido: %1. %2")
                                .arg(amountText, typed ? QStringLiteral("Escreva um valor diferente de zero.")
                                                                : PosCommon::centsProblem(amountText, true)));
    }
    // A credit note's payment is money given back, typed as the amount returned; a minus takes
    // back one recorded by mistake, as on any other document.
    const qint64 cents = paymentSign(document) * *typed;
    checkPaymentFits(context, document, cents);
    const QString deposit = context.field(QStringLiteral("Pagamento_Numero_Deposito")).trimmed();
    if (deposit.size() > kMaxDeposit) {
        throw documentError(QStringLiteral("O número de depósito tem mais de %1 caracteres.").arg(kMaxDeposit));
    }
    context.exec(QStringLiteral("INSERT INTO office_document_payments (company, document, method, paid_on, amount_cents, "
                                "account, deposit, recorded_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                 {context.company(), document.id, method, paidOn.toString(Qt::ISODate), cents,
                  context.field(QStringLiteral("Pagamento_Conta")).trimmed(), deposit, laterStamp({})});
    if (document.closed) {
        // A closed document's debt moves with what is paid on it (a negative payment gives back).
        context.exec(QStringLiteral("UPDATE office_documents SET debt_cents = debt_cents - ?, "
                                    "settled = CASE WHEN debt_cents - ? = 0 THEN 1 ELSE 0 END, changed_at = ? WHERE id = ?"),
                     {cents, cents, laterStamp(document.stamp), document.id});
        // What "Dívida / Recibo" lists by instalment owes the same as the document.
        DebtReceiptWrites::takeOffInstalments(context, document.id, cents);
    }
    return SoapReply::jqRows(
        {{{QStringLiteral("Gravado"), QStringLiteral("1")}, {QStringLiteral("Documento"), QString::number(document.id)}}});
}

// The payments of one document in the order they were recorded, each as it was typed.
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
                     {QStringLiteral("Valor"),
                      OfficeDocumentRows::amount(paymentSign(document) * payment[2].second.toLongLong())},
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
    // After every area that seeds documents (the debts and the purchases too): each stored
    // total is what its lines give, as the close works it out.
    registry.addMigration(
        {QStringLiteral("office-document-lines-002-every-total"), {}, OfficeDocumentLines::seedEveryTotal});
    const QString jq = QStringLiteral("JQ");
    registry.add(jq, QStringLiteral("Document.Close"), {}, Kind::Write, documentClose);
    registry.add(jq, QStringLiteral("Document.Payment.Save"), {}, Kind::Write, paymentSave);
    registry.add(jq, QStringLiteral("Document.Payment.Query"), {}, Kind::Read, paymentQuery);
}
