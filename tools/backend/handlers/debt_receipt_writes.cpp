/*
 * Takes a session from prepared debts to a stored receipt. Payments are recorded one at a time
 * against the preparation's total, and once they add up to it exactly, a closed RC document is
 * inserted, the selected debts are lowered and the payments are tied to that receipt. The steps
 * share their state through the database, keyed by session: a payment without a receipt is still
 * open, and the preparation row goes once the receipt exists. Amounts are signed whole cents. The
 * instalments of a document are built here too, and follow what is paid on it.
 */
#include "debt_receipt_writes.h"

#include "office_document_rows.h"
#include "office_document_totals.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <optional>

namespace DebtReceiptWrites {

namespace {

// "12.50" or "-0.05" in cents; nothing for any other text.
std::optional<qint64> writtenCents(const QString &text)
{
    // Exactly two decimals are required, so "12" and "12.5" are refused. Thirteen digits before
    // the point keep the value in cents at fifteen digits at most, well inside qint64.
    static const QRegularExpression decimal(QStringLiteral("^(-?)([0-9]{1,13})\\.([0-9]{2})$"));
    const QRegularExpressionMatch match = decimal.match(text.trimmed());
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    // The sign is captured apart from the digits because "-0" read as a number would lose it:
    // "-0.05" gives 0 * 100 + 5 = 5, negated to -5.
    const qint64 cents = match.captured(2).toLongLong() * 100 + match.captured(3).toLongLong();
    return match.captured(1).isEmpty() ? cents : -cents;
}

// An unknown code gives an empty string, which paymentAdd takes to mean that the code does not
// exist. A label in these lists must therefore never be empty. The comparison is exact, case
// included.
QString labelOf(const QList<std::pair<QString, QString>> &list, const QString &code)
{
    for (const auto &[value, label] : list) {
        if (value == code) {
            return label;
        }
    }
    return {};
}

struct Preparation
{
    QString entity;
    QString kind;
    // XML whose "row" elements carry Documento, Sequencia and Valor; create walks it to settle
    // each debt.
    QString selections;
    // Signed, which is why payments are compared with its absolute value.
    qint64 totalCents = 0;
};

// Fails when the session has nothing prepared, so paymentAdd and create call it first. The columns
// are read by position, so the order in the SELECT must stay that of the fields in Preparation.
Preparation preparation(const HandlerContext &context)
{
    const QList<Fields> found = context.rows(
        QStringLiteral("SELECT entity, kind, selections, total_cents FROM debt_receipt_preparations WHERE session = ?"),
        {context.session().id});
    if (found.isEmpty()) {
        throw HandlerError(QStringLiteral("Erro_Recibo"), QStringLiteral("Não há documentos preparados para o recibo."));
    }
    const Fields &row = found.constFirst();
    return {row[0].second, row[1].second, row[2].second, row[3].second.toLongLong()};
}

// Sums only the payments not yet tied to a receipt; those of earlier receipts in the same session
// stay out. SUM over no rows is NULL, which COALESCE turns into 0.
qint64 paidCents(const HandlerContext &context)
{
    return context
        .scalar(QStringLiteral("SELECT COALESCE(SUM(amount_cents), 0) FROM debt_receipt_payments "
                               "WHERE session = ? AND receipt IS NULL"),
                {context.session().id})
        .toLongLong();
}

// The length is measured after trimming and `longest` itself is still accepted. The field's name
// becomes part of the error code, as in "Erro_Banco".
QString checkedText(const HandlerContext &context, const QString &name, int longest)
{
    const QString text = context.field(name).trimmed();
    if (text.size() > longest) {
        throw HandlerError(QStringLiteral("Erro_") + name,
                           QStringLiteral("O campo %1 tem mais de %2 caracteres.").arg(name).arg(longest));
    }
    return text;
}

QString checkedDate(const HandlerContext &context, const QString &name)
{
    // Keeps only the date of a value that also has a time: "2024-03-05T10:00:00" becomes
    // "2024-03-05". A day that does not exist, such as 2024-02-30, is refused below.
    const QString text = context.field(name).trimmed().left(10);
    if (!QDate::fromString(text, Qt::ISODate).isValid()) {
        throw HandlerError(QStringLiteral("Erro_Data"), QStringLiteral("Indique uma data válida."));
    }
    return text;
}

// Takes `amount` off one open debt, refusing more than is open or the other sign; a document
// paid as a whole takes it off its instalments too, the earliest due first.
void settle(HandlerContext &context, const QString &entity, qint64 document, qint64 sequence, qint64 amount)
{
    const QString company = context.company();
    // Sequence 0 stands for the whole document, any other value for one instalment of it. The debt
    // is read again on each call, so a second row for the same document sees what the first one
    // left. Both queries also match the customer, so a selection cannot reach another customer's
    // debt.
    const QVariant open =
        sequence == 0
            ? context.scalar(QStringLiteral("SELECT debt_cents FROM office_documents WHERE company = ? AND side = 'C' "
                                            "AND entity = ? AND id = ? AND annulled = 0"),
                             {company, entity, document})
            : context.scalar(QStringLiteral("SELECT i.debt_cents FROM debt_instalments i JOIN office_documents d "
                                            "ON d.company = i.company AND d.id = i.document WHERE i.company = ? "
                                            "AND d.entity = ? AND i.document = ? AND i.sequence = ? AND d.annulled = 0"),
                             {company, entity, document, sequence});
    if (!open.isValid()) {
        throw HandlerError(QStringLiteral("Erro_Documento"), QStringLiteral("O documento %1 não existe.").arg(document));
    }
    const qint64 debt = open.toLongLong();
    // The amount must lie between zero and the debt, on the debt's side of zero. A debt of 5000
    // takes 0 to 5000; a credit of -12300 takes -12300 to 0.
    const bool inside = debt >= 0 ? (amount >= 0 && amount <= debt) : (amount <= 0 && amount >= debt);
    if (!inside) {
        throw HandlerError(QStringLiteral("Erro_Valor"),
                           QStringLiteral("A dívida do documento %1 mudou desde a preparação.").arg(document));
    }
    if (sequence != 0) {
        // An instalment is part of its document: never more than the document still owes.
        const qint64 owed = context
                                .scalar(QStringLiteral("SELECT debt_cents FROM office_documents WHERE company = ? AND id = ?"),
                                        {company, document})
                                .toLongLong();
        // The document can owe less than its instalment does: with 6000 open on the instalment and
        // 4000 on the document, 5000 passes the first check and is refused here.
        if (owed >= 0 ? amount > owed : amount < owed) {
            throw HandlerError(QStringLiteral("Erro_Valor"),
                               QStringLiteral("A dívida do documento %1 mudou desde a preparação.").arg(document));
        }
        context.exec(QStringLiteral("UPDATE debt_instalments SET debt_cents = debt_cents - ? WHERE company = ? "
                                    "AND document = ? AND sequence = ?"),
                     {amount, company, document, sequence});
    } else {
        // Runs before the document's own debt is lowered, but does not depend on it: it reads and
        // writes the instalment rows alone.
        takeOffInstalments(context, document, amount);
    }
    // Both expressions see debt_cents as it was before the UPDATE, so the CASE has to subtract the
    // amount again to learn whether nothing remains; that is why `amount` is bound twice. A part
    // payment leaves `settled` as it was.
    context.exec(QStringLiteral("UPDATE office_documents SET debt_cents = debt_cents - ?, settled = "
                                "CASE WHEN debt_cents - ? = 0 THEN 1 ELSE settled END, changed_at = ? "
                                "WHERE company = ? AND id = ?"),
                 {amount, amount, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), company,
                  document});
}

} // namespace

// Walks the instalments in order, each absorbing as much of `cents` as it can, and changes only
// their rows; the document's own debt is the caller's to update. Zero changes nothing. What is
// left after the last instalment is not carried anywhere.
void takeOffInstalments(HandlerContext &context, qint64 document, qint64 cents)
{
    const bool paying = cents > 0;
    const QList<Fields> instalments = context.rows(
        QStringLiteral("SELECT sequence, amount_cents, debt_cents FROM debt_instalments WHERE company = ? AND document = ? "
                       "AND amount_cents > 0 ORDER BY ")
            + (paying ? QStringLiteral("due_on, sequence") : QStringLiteral("due_on DESC, sequence DESC")),
        {context.company(), document});
    qint64 left = cents;
    for (const Fields &instalment : instalments) {
        if (left == 0) {
            break;
        }
        const qint64 amount = instalment[1].second.toLongLong();
        const qint64 debt = instalment[2].second.toLongLong();
        // A payment takes at most what the instalment still owes: 5000 against debts of 3000 and
        // 4000 takes 3000, then 2000. Giving back is negative and stops when the debt is the full
        // amount again: with amount 5000 and debt 2000, -4000 is limited to -3000, so the debt
        // returns to 5000 and -1000 moves on to the next.
        const qint64 part = paying ? qBound(qint64(0), left, qMax(debt, qint64(0))) : qBound(qMin(debt - amount, qint64(0)), left, qint64(0));
        if (part != 0) {
            context.exec(QStringLiteral("UPDATE debt_instalments SET debt_cents = debt_cents - ? WHERE company = ? "
                                        "AND document = ? AND sequence = ?"),
                         {part, context.company(), document, instalment[0].second.toLongLong()});
            left -= part;
        }
    }
}

void openInstalments(HandlerContext &context, qint64 document)
{
    const QString company = context.company();
    // Clearing first lets this be called again for the same document: the rows are rebuilt rather
    // than doubled, and a document that no longer qualifies ends up with none.
    context.exec(QStringLiteral("DELETE FROM debt_instalments WHERE company = ? AND document = ?"), {company, document});
    const QList<Fields> found =
        context.rows(QStringLiteral("SELECT document_type, total_cents, debt_cents FROM office_documents WHERE company = ? "
                                    "AND id = ? AND side = 'C' AND closed = 1 AND annulled = 0"),
                     {company, document});
    if (found.isEmpty()
        || OfficeDocumentTotals::settlementOf(found.constFirst()[0].second) != OfficeDocumentTotals::Settlement::Owed) {
        return;
    }
    const qint64 total = found.constFirst()[1].second.toLongLong();
    const qint64 debt = found.constFirst()[2].second.toLongLong();
    // Ordered by due date because the corrections below rely on the last element being the latest
    // due.
    const QList<Fields> generated = context.rows(
        QStringLiteral("SELECT sequence, due_on, protest_on, amount_cents FROM office_document_duplicates "
                       "WHERE document = ? ORDER BY due_on, sequence"),
        {document});
    if (generated.isEmpty() || total <= 0) {
        return;
    }
    QList<qint64> amounts;
    // What the total has beyond the generated amounts. For amounts 4000 and 6000, a total of 12300
    // leaves 2300 and a total of 5000 leaves -5000.
    qint64 difference = total;
    for (const Fields &instalment : generated) {
        amounts.append(instalment[3].second.toLongLong());
        difference -= amounts.constLast();
    }
    // Generated for a smaller value (or before the total grew): the last one asks the rest.
    // Generated for more than the total now is: the latest give it back, none below nothing.
    if (difference > 0) {
        // With 2300 missing, 4000 and 6000 become 4000 and 8300.
        amounts.last() += difference;
    }
    // With 5000 too much, the last amount falls from 6000 to 1000 and the first keeps its 4000.
    // Had the excess been 7000, the last would reach 0 and the first would give the other 1000.
    for (qsizetype n = amounts.size() - 1; n >= 0 && difference < 0; --n) {
        const qint64 back = qMin(amounts[n], -difference);
        amounts[n] -= back;
        difference += back;
    }
    for (qsizetype n = 0; n < generated.size(); ++n) {
        // An instalment reduced to nothing gets no row; the others keep their generated sequence,
        // so the numbers may have gaps.
        if (amounts[n] > 0) {
            context.exec(QStringLiteral("INSERT INTO debt_instalments (company, document, sequence, due_on, protest_on, "
                                        "amount_cents, debt_cents) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                         {company, document, generated[n][0].second.toLongLong(), generated[n][1].second,
                          generated[n][2].second, amounts[n], amounts[n]});
        }
    }
    // Whatever came off the document already (editor payments, receipts) comes off them too.
    takeOffInstalments(context, document, total - debt);
}

// In the payments, `receipt` stays NULL until create fills it in, and that NULL is what marks a
// payment as open. In the settlements, sequence 0 means that the document was settled as a whole.
QStringList schema()
{
    return {
        QStringLiteral("CREATE TABLE debt_receipt_payments (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "session TEXT NOT NULL, receipt INTEGER, payment_type TEXT NOT NULL, account TEXT NOT NULL, "
                       "bank TEXT NOT NULL, number TEXT NOT NULL, deposit_number TEXT NOT NULL, paid_on TEXT NOT NULL, "
                       "amount_cents INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE debt_receipt_settlements (receipt INTEGER NOT NULL, document INTEGER NOT NULL, "
                       "sequence INTEGER NOT NULL, amount_cents INTEGER NOT NULL)"),
    };
}

// Serves both as the list of accepted codes and as the source of their labels: paymentAdd refuses
// a code that is not here, and paymentQuery shows an empty description for a stored one that is no
// longer listed.
QList<std::pair<QString, QString>> paymentTypes()
{
    return {{QStringLiteral("NU"), QStringLiteral("Numerário")},
            {QStringLiteral("TB"), QStringLiteral("Transferência bancária")},
            {QStringLiteral("CC"), QStringLiteral("Cartão")}};
}

QList<std::pair<QString, QString>> accounts()
{
    return {{QStringLiteral("CX"), QStringLiteral("Caixa")}, {QStringLiteral("BCO1"), QStringLiteral("Banco, conta à ordem")}};
}

void forgetPayments(HandlerContext &context)
{
    // Payments already tied to a receipt are kept, as they belong to a stored document.
    context.exec(QStringLiteral("DELETE FROM debt_receipt_payments WHERE session = ? AND receipt IS NULL"),
                 {context.session().id});
}

SoapReply paymentQuery(HandlerContext &context)
{
    QList<Fields> rows;
    for (const Fields &stored : context.rows(
             QStringLiteral("SELECT amount_cents, payment_type, bank, account, number, deposit_number, paid_on "
                            "FROM debt_receipt_payments WHERE session = ? AND receipt IS NULL ORDER BY id"),
             {context.session().id})) {
        rows.append({{QStringLiteral("Valor"), OfficeDocumentRows::amount(stored[0].second.toLongLong())},
                     {QStringLiteral("Tipo_Pagamento"), stored[1].second},
                     {QStringLiteral("Descricao"), labelOf(paymentTypes(), stored[1].second)},
                     {QStringLiteral("Banco"), stored[2].second},
                     {QStringLiteral("Conta"), stored[3].second},
                     {QStringLiteral("Numero"), stored[4].second},
                     {QStringLiteral("Numero_Deposito"), stored[5].second},
                     {QStringLiteral("Data_Pagamento"), stored[6].second}});
    }
    return SoapReply::jqRows(rows);
}

// One payment; "Pago_Esperado" must be what is recorded already, so a payment sent twice or
// after another one the sender did not see is refused.
SoapReply paymentAdd(HandlerContext &context)
{
    const Preparation prepared = preparation(context);
    const QString type = context.field(QStringLiteral("Tipo_Pagamento")).trimmed();
    if (labelOf(paymentTypes(), type).isEmpty()) {
        throw HandlerError(QStringLiteral("Erro_Tipo_Pagamento"), QStringLiteral("Indique a forma de pagamento."));
    }
    const QString account = context.field(QStringLiteral("Conta")).trimmed();
    // The account is optional: an empty one is stored as it is, and only a code that was given has
    // to be in the list.
    if (!account.isEmpty() && labelOf(accounts(), account).isEmpty()) {
        throw HandlerError(QStringLiteral("Erro_Conta"), QStringLiteral("A conta %1 não existe.").arg(account));
    }
    const std::optional<qint64> amount = writtenCents(context.field(QStringLiteral("Valor")));
    const std::optional<qint64> expected = writtenCents(context.field(QStringLiteral("Pago_Esperado")));
    if (!amount || *amount <= 0 || !expected) {
        throw HandlerError(QStringLiteral("Erro_Valor"), QStringLiteral("Indique um valor positivo."));
    }
    // The sender states the sum it knows, "0.00" for the first payment. If 60.00 is recorded and a
    // repeated request still says "0.00", it is refused instead of being counted twice.
    const qint64 paid = paidCents(context);
    if (*expected != paid) {
        throw HandlerError(QStringLiteral("Erro_Pagamento"),
                           QStringLiteral("Os pagamentos registados mudaram. Consulte-os antes de continuar."));
    }
    // Payments are positive even when the prepared total is negative, hence the absolute value.
    // With a total of 10000 and 6000 paid, 4000 is accepted and 4001 is refused. A total of zero
    // takes no payment at all.
    if (paid + *amount > qAbs(prepared.totalCents)) {
        throw HandlerError(QStringLiteral("Erro_Valor"), QStringLiteral("O pagamento excede o valor em falta."));
    }
    // The text and date checks sit in the argument list, so they throw before the INSERT is run.
    context.exec(QStringLiteral("INSERT INTO debt_receipt_payments (session, payment_type, account, bank, number, "
                                "deposit_number, paid_on, amount_cents) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                 {context.session().id, type, account, checkedText(context, QStringLiteral("Banco"), 5),
                  checkedText(context, QStringLiteral("Numero"), 50),
                  checkedText(context, QStringLiteral("Numero_Deposito"), 50),
                  checkedDate(context, QStringLiteral("Data_Pagamento")), *amount});
    return SoapReply::jqRows({{{QStringLiteral("Success"), QStringLiteral("1")}}});
}

// The customer's receipts, every row confirming the answer; one bare row when there are none.
SoapReply createdQuery(HandlerContext &context)
{
    // The customer comes from the request, not from the preparation, so this also answers after
    // create has deleted it.
    const QString entity = context.field(QStringLiteral("Entidade")).trimmed();
    QList<Fields> rows;
    for (const Fields &stored : context.rows(
             QStringLiteral("SELECT id, total_cents FROM office_documents WHERE company = ? AND side = 'C' "
                            "AND entity = ? AND document_type = 'RC' AND annulled = 0 ORDER BY id"),
             {context.company(), entity})) {
        rows.append({{QStringLiteral("Confirmed"), QStringLiteral("1")},
                     {QStringLiteral("Documento"), stored[0].second},
                     {QStringLiteral("Valor_Total"), OfficeDocumentRows::amount(stored[1].second.toLongLong())}});
    }
    if (rows.isEmpty()) {
        rows.append({{QStringLiteral("Confirmed"), QStringLiteral("1")}});
    }
    return SoapReply::jqRows(rows);
}

// The receipt of the session's prepared debts, once its payments cover the total: numbered
// in the chosen series, a closed document of the customer that settles every prepared debt.
SoapReply create(HandlerContext &context)
{
    const Preparation prepared = preparation(context);
    const QString entity = context.field(QStringLiteral("Entidade")).trimmed();
    // The payments and the selection belong to the prepared customer, so a request naming another
    // one must not put the receipt in that one's name.
    if (entity != prepared.entity) {
        throw HandlerError(QStringLiteral("Erro_Entidade"), QStringLiteral("Os documentos preparados são de outra entidade."));
    }
    const QString type = context.field(QStringLiteral("Tipo_Documento")).trimmed().toUpper();
    const QString series = context.field(QStringLiteral("Serie")).trimmed();
    if (type != u"RC") {
        throw HandlerError(QStringLiteral("Erro_Tipo_Documento"), QStringLiteral("O recibo tem de ser do tipo RC."));
    }
    // Only tells whether an active series exists; the value read is not used, as the number is
    // given after the insert.
    const QVariant next = context.scalar(QStringLiteral("SELECT next_number FROM series WHERE company = ? "
                                                        "AND document_type = ? AND series = ? AND active = 1"),
                                         {context.company(), type, series});
    if (!next.isValid()) {
        throw HandlerError(QStringLiteral("Erro_Serie"),
                           QStringLiteral("A série %1 não existe para o tipo de documento %2.").arg(series, type));
    }
    // Must be equal, not merely enough. A total of zero passes without payments.
    if (paidCents(context) != qAbs(prepared.totalCents)) {
        throw HandlerError(QStringLiteral("Erro_Pagamento"), QStringLiteral("Os pagamentos não cobrem o total do recibo."));
    }
    const QString day = checkedDate(context, QStringLiteral("Data_Documento"));
    const QString currency = context.field(QStringLiteral("Moeda"), QStringLiteral("EUR")).trimmed().toUpper();
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const qint64 total = prepared.totalCents;
    // The number goes in as 0 and is replaced by numberOnClose below. The prepared total is stored
    // as the credit, with no tax, and the same day serves as issue and due date. A customer
    // missing from entities gets an empty name.
    context.exec(
        QStringLiteral("INSERT INTO office_documents (company, side, document_type, description, series, number, entity, "
                       "entity_name, address_code, currency, issued_on, due_on, tax_cents, total_cents, debit_cents, "
                       "credit_cents, debt_cents, closed, annulled, reason, internal, system, settled, line_count, "
                       "changed_at) SELECT ?, 'C', ?, 'Recibo', ?, ?, ?, COALESCE((SELECT name FROM entities WHERE "
                       "company = ? AND code = ?), ''), '1', ?, ?, ?, 0, ?, 0, ?, ?, 1, 0, '', 0, 0, 1, 0, ?"),
        {context.company(), type, series, 0, entity, context.company(), entity,
         currency.isEmpty() ? QStringLiteral("EUR") : currency, day, day, total, total,
         OfficeDocumentTotals::owedOn(type, total, total), now});
    // Has to be read before any other INSERT on this connection, or it would return that row's id;
    // the settlements and payments below are tied to it.
    const qint64 receipt = context.scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
    // Numbered as every closed document is.
    OfficeDocumentTotals::numberOnClose(context, receipt);

    QXmlStreamReader xml(prepared.selections);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"row") {
            continue;
        }
        const QXmlStreamAttributes a = xml.attributes();
        const qint64 document = a.value(QStringLiteral("Documento")).toLongLong();
        // A missing or empty Sequencia reads as 0, which settles the document as a whole.
        const qint64 sequence = a.value(QStringLiteral("Sequencia")).toLongLong();
        const std::optional<qint64> amount = writtenCents(a.value(QStringLiteral("Valor")).toString());
        if (!amount) {
            throw HandlerError(QStringLiteral("Erro_Selecao"), QStringLiteral("Seleção inválida."));
        }
        // Called before the settlement is recorded, so a debt that no longer allows the amount
        // throws and no settlement row is written for it.
        settle(context, prepared.entity, document, sequence, *amount);
        context.exec(QStringLiteral("INSERT INTO debt_receipt_settlements (receipt, document, sequence, amount_cents) "
                                    "VALUES (?, ?, ?, ?)"),
                     {receipt, document, sequence, *amount});
    }
    // Closes the session's payments: from here on paidCents gives 0 and paymentQuery no longer
    // lists them.
    context.exec(QStringLiteral("UPDATE debt_receipt_payments SET receipt = ? WHERE session = ? AND receipt IS NULL"),
                 {receipt, context.session().id});
    // Without its preparation, a repeated create fails in preparation() instead of making a second
    // receipt.
    context.exec(QStringLiteral("DELETE FROM debt_receipt_preparations WHERE session = ?"), {context.session().id});
    return SoapReply::jqRows({{{QStringLiteral("Success"), QStringLiteral("1")},
                               {QStringLiteral("Documento"), QString::number(receipt)}}});
}

} // namespace DebtReceiptWrites
