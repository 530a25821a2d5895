// Debt receipts: the value lists of a receipt (its type, its series, how it is paid and the
// accounts the money goes to), each row saying which kind it is; a customer's open debts
// (the stored documents' open amounts, or their instalments), the class mark of a debt, the
// statement descriptor, and the selection a receipt is prepared from.
#include "debt_receipt_writes.h"
#include "debt_sample_data.h"
#include "debt_selections.h"
#include "office_document_totals.h"
#include "office_document_rows.h"

#include "handler_areas.h"
#include "handler_context.h"
#include "handler_registry.h"
#include "print_tokens.h"
#include "soap_reply.h"

#include <QHash>
#include <QRegularExpression>

// File-local, named so that a unity build can join this file with the other areas.
namespace DebtReceiptActions {

// Answers four lists in one reply: receipt types, series, payment types and accounts, in that
// order. The client separates them by Kind.
SoapReply receiptLookup(HandlerContext &context)
{
    // Gives the rows of all four kinds the same three columns, so they can share one list.
    const auto row = [](const char *kind, const QString &code, const QString &description) {
        return Fields{{QStringLiteral("Kind"), QString::fromLatin1(kind)},
                      {QStringLiteral("Codigo"), code},
                      {QStringLiteral("Descricao"), description}};
    };
    QList<Fields> rows{row("Type", QStringLiteral("RC"), QStringLiteral("Recibo"))};
    // Just the company's active series for receipts, so a series that has been closed is not
    // offered.
    for (const Fields &series : context.rows(QStringLiteral("SELECT series FROM series WHERE company = ? "
                                                             "AND document_type = 'RC' AND active = 1 ORDER BY series"),
                                             {context.company()})) {
        // The query selects a single column, so the first field of each row is the series code.
        // Series rows carry one field more than the others, the document type they belong to.
        Fields entry = row("Series", series.constFirst().second, QStringLiteral("Série ") + series.constFirst().second);
        entry.append({QStringLiteral("Tipo_Documento"), QStringLiteral("RC")});
        rows.append(entry);
    }
    for (const auto &[code, label] : DebtReceiptWrites::paymentTypes()) {
        rows.append(row("Payment", code, label));
    }
    for (const auto &[code, label] : DebtReceiptWrites::accounts()) {
        rows.append(row("Account", code, label));
    }
    return SoapReply::jqRows(rows);
}

// Blank and "%" both mean "do not filter". Callers use it to leave a condition out, or to refuse
// the value where one is required.
bool everything(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() || trimmed == u"%";
}

QString requiredEntity(const HandlerContext &context)
{
    const QString entity = context.field(QStringLiteral("Entidade")).trimmed();
    // "%" is refused along with blank, because the queries compare the entity with = and a
    // wildcard would match nobody instead of everybody.
    if (everything(entity)) {
        throw HandlerError(QStringLiteral("Erro_Entidade"), QStringLiteral("Indique a entidade."));
    }
    return entity;
}

QString requiredDate(const HandlerContext &context, const QString &name)
{
    // Keeps the first ten characters, so a date sent with a time after it loses the time. The
    // result is used as text in BETWEEN, which orders correctly because an ISO date runs from year
    // to day.
    const QString text = context.field(name).trimmed().left(10);
    if (!QDate::fromString(text, Qt::ISODate).isValid()) {
        throw HandlerError(QStringLiteral("Erro_Data"), QStringLiteral("Indique as datas inicial e final."));
    }
    return text;
}

// The company's customers, the anonymous one and the suppliers left out: receipts are a
// customer's.
SoapReply debtEntities(HandlerContext &context)
{
    // json_extract raises an error on text that is not JSON, so json_valid is tested first. An
    // entity with no readable record, or with no Tipo_Entidade in it, counts as a customer and is
    // listed. The type is trimmed and upper-cased before it is compared with S.
    return SoapReply::jqRows(context.rows(
        QStringLiteral("SELECT code AS Entidade, name AS Nome, tax_id AS Contribuinte FROM entities WHERE company = ? "
                       "AND code <> '0' AND CASE WHEN json_valid(record) THEN "
                       "upper(trim(COALESCE(json_extract(record, '$.Tipo_Entidade'), ''))) ELSE '' END <> 'S' "
                       "ORDER BY name, code"),
        {context.company()}));
}

// Builds the SQL that shows whole cents as a decimal with a point. For -1205 it gives "-", then
// 12, then ".", then the last two characters of "005", so "-12.05". The sign is written apart
// because -5 divided by 100 is 0 and would lose it; this way it reads "-0.05". The expression is
// pasted in three times, so it should be a plain column name.
QString centsColumn(const QString &expression, const QString &name)
{
    return QStringLiteral("CASE WHEN %1 < 0 THEN '-' ELSE '' END || (abs(%1) / 100) || '.' || "
                          "substr('0' || (abs(%1) % 100), -2) AS %2")
        .arg(expression, name);
}

// "documentos": every open document; "duplicatas": the open instalments of the documents;
// "vendas": the sales paid as they were made.
SoapReply debtQuery(HandlerContext &context)
{
    const QString entity = requiredEntity(context);
    const QString start = requiredDate(context, QStringLiteral("Data_Inicio"));
    const QString end = requiredDate(context, QStringLiteral("Data_Fim"));
    const QString kind = context.field(QStringLiteral("Ver"), QStringLiteral("documentos")).trimmed();
    // Shared by both selects below, so each of them has to call the documents table d. Annulled
    // and internal documents are left out whichever list is asked for.
    QString where = QStringLiteral("d.company = ? AND d.side = 'C' AND d.entity = ? AND d.annulled = 0 "
                                   "AND d.internal = 0 AND d.issued_on BETWEEN ? AND ?");
    // Values are bound by position, so they follow the order of the conditions in `where`; each
    // optional filter below adds its condition and its value together.
    QVariantList values{context.company(), entity, start, end};
    const QString currency = context.field(QStringLiteral("Moeda"));
    if (!everything(currency)) {
        where += QStringLiteral(" AND d.currency = ?");
        // Upper-cased before it is bound, so "eur" finds documents stored with EUR.
        values << currency.trimmed().toUpper();
    }
    const QString address = context.field(QStringLiteral("Morada"));
    if (!everything(address)) {
        where += QStringLiteral(" AND d.address_code = ?");
        values << address.trimmed();
    }
    // The columns common to all the lists. The issue date goes out under two names, Data_Documento
    // and Data.
    const QString common = QStringLiteral("d.id AS Documento, d.system AS Sistema, d.description || ' ' || ")
        + OfficeDocumentTotals::visibleNumberSql(u"d")
        + QStringLiteral(" AS Descricao, d.issued_on AS Data_Documento, d.issued_on AS Data, ");
    QString sql;
    if (kind == u"duplicatas") {
        // One row per instalment that still has an open amount, with its own due date and amounts.
        // The class is matched by sequence too, so each instalment carries its own mark, and the
        // left join keeps those without one, showing an empty Classe.
        sql = QStringLiteral("SELECT ") + common
            + QStringLiteral("i.sequence AS Sequencia, i.due_on AS Data_Vencimento, i.protest_on AS Data_Protesto, ")
            + centsColumn(QStringLiteral("i.amount_cents"), QStringLiteral("Valor_Total")) + QStringLiteral(", ")
            + centsColumn(QStringLiteral("i.debt_cents"), QStringLiteral("Valor_Divida"))
            + QStringLiteral(", COALESCE(c.class, '') AS Classe FROM debt_instalments i "
                             "JOIN office_documents d ON d.company = i.company AND d.id = i.document "
                             "LEFT JOIN debt_classes c ON c.company = i.company AND c.document = i.document "
                             "AND c.sequence = i.sequence WHERE i.debt_cents <> 0 AND ")
            + where;
    } else if (kind == u"documentos" || kind == u"vendas") {
        // A whole document is listed as sequence 0, and its class is looked up under 0 too;
        // openDebt and saveClass follow the same convention. For "documentos" the test is <> 0 and
        // not > 0, so negative open amounts, which lower what the customer owes, are listed as
        // well. "vendas" filters by document type and does not look at the open amount.
        sql = QStringLiteral("SELECT ") + common + QStringLiteral("'0' AS Sequencia, d.due_on AS Data_Vencimento, ")
            + centsColumn(QStringLiteral("d.total_cents"), QStringLiteral("Valor_Total")) + QStringLiteral(", ")
            + centsColumn(QStringLiteral("d.debt_cents"), QStringLiteral("Valor_Divida"))
            + QStringLiteral(", COALESCE(c.class, '') AS Classe FROM office_documents d "
                             "LEFT JOIN debt_classes c ON c.company = d.company AND c.document = d.id AND c.sequence = 0 "
                             "WHERE ")
            + where
            + (kind == u"vendas" ? QStringLiteral(" AND d.document_type IN (%1)")
                                       .arg(OfficeDocumentTotals::typesSql(OfficeDocumentTotals::Settlement::PaidAtIssue))
                                 : QStringLiteral(" AND d.debt_cents <> 0"));
    } else {
        // The text of Ver is compared with the known words and never pasted into the SQL; an
        // unknown one ends here.
        throw HandlerError(QStringLiteral("Erro_Ver"), QStringLiteral("Tipo de listagem desconhecido."));
    }
    // Earliest due date first. The issue date and then the id settle ties, so the order is the
    // same on every call.
    return SoapReply::jqRows(context.rows(sql + QStringLiteral(" ORDER BY Data_Vencimento, d.issued_on, d.id"), values));
}

// The open amount of one debt of the entity, or nothing when there is no such debt.
std::optional<qint64> openDebt(const HandlerContext &context, const QString &entity, qint64 document, qint64 sequence)
{
    // Sequence 0 reads the document's own open amount; any other sequence reads that instalment's.
    // An annulled document counts as not found.
    const QVariant found =
        sequence == 0
            ? context.scalar(QStringLiteral("SELECT debt_cents FROM office_documents WHERE company = ? AND side = 'C' "
                                            "AND entity = ? AND id = ? AND annulled = 0"),
                             {context.company(), entity, document})
            : context.scalar(QStringLiteral("SELECT i.debt_cents FROM debt_instalments i JOIN office_documents d "
                                            "ON d.company = i.company AND d.id = i.document WHERE i.company = ? "
                                            "AND d.entity = ? AND i.document = ? AND i.sequence = ? AND d.annulled = 0"),
                             {context.company(), entity, document, sequence});
    // No row and a debt of 0 are different answers: a settled document gives 0, while nullopt
    // means there is nothing to settle under that number.
    if (!found.isValid()) {
        return std::nullopt;
    }
    return found.toLongLong();
}

SoapReply saveClass(HandlerContext &context)
{
    const qint64 document =
        DebtSelections::wholeNumber(context.field(QStringLiteral("Documento")), QStringLiteral("Documento"));
    // Without a Sequencia the mark goes on the document as a whole, which is sequence 0.
    const qint64 sequence = DebtSelections::wholeNumber(context.field(QStringLiteral("Sequencia"), QStringLiteral("0")),
                                                        QStringLiteral("Sequência"));
    const QString chosen = context.field(QStringLiteral("Classe")).trimmed().toUpper();
    // The length has to be tested as well, because contains() looks for a substring: "AB" and an
    // empty text are both found in "ABCD".
    if (chosen.size() != 1 || !QStringLiteral("ABCD").contains(chosen)) {
        throw HandlerError(QStringLiteral("Erro_Classe"), QStringLiteral("Classe inválida."));
    }
    // One read answers two questions: an invalid value means the company has no such customer
    // document, and a value of 1 marks a system document, whose class may not change.
    const QVariant system = context.scalar(
        QStringLiteral("SELECT system FROM office_documents WHERE company = ? AND side = 'C' AND id = ?"),
        {context.company(), document});
    if (!system.isValid()) {
        throw HandlerError(QStringLiteral("Erro_Documento"), QStringLiteral("O documento %1 não existe.").arg(document));
    }
    if (system.toInt() == 1) {
        throw HandlerError(QStringLiteral("Erro_Classe"),
                           QStringLiteral("Documento de sistema: não permite alterar a classe."));
    }
    // Company, document and sequence are the primary key, so saving again replaces the earlier
    // class instead of adding a second one.
    context.exec(QStringLiteral("INSERT OR REPLACE INTO debt_classes (company, document, sequence, class) "
                                "VALUES (?, ?, ?, ?)"),
                 {context.company(), document, sequence, chosen});
    return SoapReply::jqRows({{{QStringLiteral("Documento"), QString::number(document)},
                               {QStringLiteral("Sequencia"), QString::number(sequence)},
                               {QStringLiteral("Classe"), chosen}}});
}

// Keeps the session's selection for the receipt: every row one open debt of the entity,
// settled by at most its amount and never with the other sign.
SoapReply prepareReceipt(HandlerContext &context)
{
    const QString entity = requiredEntity(context);
    const QString kind = context.field(QStringLiteral("Ver"), QStringLiteral("documentos")).trimmed();
    // "vendas" is a valid list in debtQuery, but those sales were paid when they were made, so no
    // receipt can be prepared from them.
    if (kind != u"documentos" && kind != u"duplicatas") {
        throw HandlerError(QStringLiteral("Erro_Ver"), QStringLiteral("Só documentos e duplicatas dão recibo."));
    }
    const QString selections = context.field(QStringLiteral("Selections"));
    qint64 total = 0;
    // Cents taken so far from each document, added up over its rows in the selection.
    QHash<qint64, qint64> byDocument;
    for (const DebtSelections::Row &row : DebtSelections::read(selections)) {
        // The open amount is read from the tables for each row; the amount the client sent is just
        // measured against it.
        const std::optional<qint64> debt = openDebt(context, entity, row.document, row.sequence);
        if (!debt) {
            throw HandlerError(QStringLiteral("Erro_Documento"),
                               QStringLiteral("O documento %1 não existe.").arg(row.document));
        }
        // The allowed range runs from zero to the debt, on the debt's own side. A debt of 5000
        // cents takes 0 to 5000; a credit of -2000 takes -2000 to 0.
        const bool inside = *debt >= 0 ? (row.cents >= 0 && row.cents <= *debt) : (row.cents <= 0 && row.cents >= *debt);
        if (!inside) {
            throw HandlerError(QStringLiteral("Erro_Valor"),
                               QStringLiteral("O montante não pode exceder a dívida nem inverter o sinal."));
        }
        // Instalments together never take more than their document still owes.
        byDocument[row.document] += row.cents;
        // An instalment can fit its own amount and still be too much for the document. If a
        // document owes 8000 cents and two instalments of 5000 are selected, the first passes, but
        // the second brings the sum to 10000 and is refused. Negative documents are compared the
        // other way round.
        const std::optional<qint64> owed = openDebt(context, entity, row.document, 0);
        if (row.sequence != 0 && owed
            && (*owed >= 0 ? byDocument[row.document] > *owed : byDocument[row.document] < *owed)) {
            throw HandlerError(QStringLiteral("Erro_Valor"),
                               QStringLiteral("O montante não pode exceder a dívida nem inverter o sinal."));
        }
        // A signed sum: a debt of 5000 and a credit of -2000 settled together give 3000.
        total += row.cents;
    }
    // A new selection starts a new receipt: payments recorded for an earlier one are dropped.
    DebtReceiptWrites::forgetPayments(context);
    // The session is the primary key, so a session holds one preparation and a new one replaces
    // it. The selection is stored as the client sent it, beside the total worked out above.
    context.exec(QStringLiteral("INSERT OR REPLACE INTO debt_receipt_preparations (session, entity, kind, selections, "
                                "total_cents) VALUES (?, ?, ?, ?, ?)"),
                 {context.session().id, entity, kind, selections, total});
    return SoapReply::jqRows({{{QStringLiteral("Success"), QStringLiteral("1")},
                               {QStringLiteral("Total"), OfficeDocumentRows::amount(total)}}});
}

// This back end's own address as the client reached it, where the statement is printed.
QString statementServer(const HandlerContext &context)
{
    // Accepts host names, IPv4 addresses and bracketed IPv6 addresses, each with an optional port.
    // A header with a slash, a space or a quote, or an empty one, does not match, and the
    // descriptor then carries an empty Servidor.
    static const QRegularExpression plainHost(QStringLiteral("^[A-Za-z0-9.\\[\\]:-]+$"));
    const QString host = QString::fromUtf8(context.request().header("Host")).trimmed();
    return plainHost.match(host).hasMatch() ? QStringLiteral("https://%1/print").arg(host) : QString();
}

SoapReply statementDescriptor(HandlerContext &context)
{
    const QString entity = requiredEntity(context);
    const SessionInfo &session = context.session();
    // A blank address goes out as "%", meaning every address, while a blank currency becomes EUR
    // and not every currency.
    const QString address = context.field(QStringLiteral("Morada")).trimmed();
    const QString currency = context.field(QStringLiteral("Moeda")).trimmed();
    // The placeholders are bound by position: eight in the column list, then the company and the
    // entity in the WHERE. An entity the company does not have makes the join empty, so the answer
    // has no rows instead of an error.
    return SoapReply::jqRows(context.rows(
        QStringLiteral("SELECT ? AS Servidor, 'extrato' AS Relatorio, ? AS Sessao, c.code AS Empresa, "
                       "c.country AS Pais, ? AS Utilizador, ? AS Codigo_Lingua, e.code AS Entidade, "
                       "? AS Data_Inicio, ? AS Data_Fim, ? AS Moeda, ? AS Morada FROM companies c "
                       "JOIN entities e ON e.company = c.code WHERE c.code = ? AND e.code = ?"),
        {statementServer(context), PrintTokens::issue(context), session.user,
         session.language.isEmpty() ? QStringLiteral("PT") : session.language,
         requiredDate(context, QStringLiteral("Data_Inicio")), requiredDate(context, QStringLiteral("Data_Fim")),
         currency.isEmpty() ? QStringLiteral("EUR") : currency, address.isEmpty() ? QStringLiteral("%") : address,
         context.company(), entity}));
}

} // namespace DebtReceiptActions

void registerDebtReceiptHandlers(HandlerRegistry &registry)
{
    using namespace DebtReceiptActions;
    using Kind = HandlerRegistry::Kind;
    const QString jq = QStringLiteral("JQ");
    registry.add(jq, QStringLiteral("DebtReceipt.Lookup"), {}, Kind::Read, receiptLookup);
    // Amounts are INTEGER cents, so sums and comparisons are exact. Classes and instalments share
    // the key of company, document and sequence, while preparations are kept per session. The
    // lambda is there to pass the seed the date it works from.
    registry.addMigration(
        {QStringLiteral("debt-receipts-001"),
         {QStringLiteral("CREATE TABLE debt_classes (company TEXT NOT NULL, document INTEGER NOT NULL, "
                         "sequence INTEGER NOT NULL, class TEXT NOT NULL, PRIMARY KEY (company, document, sequence))"),
          QStringLiteral("CREATE TABLE debt_instalments (company TEXT NOT NULL, document INTEGER NOT NULL, "
                         "sequence INTEGER NOT NULL, due_on TEXT NOT NULL, protest_on TEXT NOT NULL, "
                         "amount_cents INTEGER NOT NULL, debt_cents INTEGER NOT NULL, "
                         "PRIMARY KEY (company, document, sequence))"),
          QStringLiteral("CREATE TABLE debt_receipt_preparations (session TEXT PRIMARY KEY, entity TEXT NOT NULL, "
                         "kind TEXT NOT NULL, selections TEXT NOT NULL, total_cents INTEGER NOT NULL)")},
         [](QSqlDatabase &db) { DebtSampleData::seed(db, OfficeDocumentRows::createdOn(db)); }});
    registry.add(jq, QStringLiteral("DebtReceipt.Entity.Query"), {}, Kind::Read, debtEntities);
    registry.add(jq, QStringLiteral("DebtReceipt.Query"), {}, Kind::Read, debtQuery);
    registry.add(jq, QStringLiteral("DebtReceipt.Class.Save"), {}, Kind::Write, saveClass);
    registry.add(jq, QStringLiteral("DebtReceipt.Print.Query"), {}, Kind::Read, statementDescriptor);
    registry.add(jq, QStringLiteral("DebtReceipt.Prepare"), {}, Kind::Write, prepareReceipt);
    // These tables are described by DebtReceiptWrites and come with no sample data, hence the
    // empty last member.
    registry.addMigration({QStringLiteral("debt-receipts-002"), DebtReceiptWrites::schema(), {}});
    // This handler and the three after it live in DebtReceiptWrites, the same place prepareReceipt
    // calls to drop the payments of an earlier selection.
    registry.add(jq, QStringLiteral("DebtReceipt.Payment.Query"), {}, Kind::Read, DebtReceiptWrites::paymentQuery);
    registry.add(jq, QStringLiteral("DebtReceipt.Payment.Add"), {}, Kind::Write, DebtReceiptWrites::paymentAdd);
    registry.add(jq, QStringLiteral("DebtReceipt.Created.Query"), {}, Kind::Read, DebtReceiptWrites::createdQuery);
    registry.add(jq, QStringLiteral("DebtReceipt.Create"), {}, Kind::Write, DebtReceiptWrites::create);
}
