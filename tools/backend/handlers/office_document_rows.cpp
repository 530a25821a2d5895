#include "office_document_rows.h"

#include "office_document_totals.h"

#include "handler_context.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>

namespace OfficeDocumentRows {

namespace {
// Cents as "12.50", computed exactly in SQL.
QString moneyExpression(const QString &expression, const QString &name)
{
    return QStringLiteral("CASE WHEN %1 < 0 THEN '-' ELSE '' END || (abs(%1) / 100) || '.' || "
                          "substr('0' || (abs(%1) % 100), -2) AS %2")
        .arg(expression, name);
}

QString moneyColumn(const QString &column, const QString &name)
{
    return moneyExpression(QStringLiteral("d.") + column, name);
}

// LIKE pattern holding `text` literally.
QString containing(const QString &text)
{
    QString pattern = text;
    pattern.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('%'), QStringLiteral("\\%"))
        .replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + pattern + QLatin1Char('%');
}

// The office document of the point of sale's issued document `p` (a row alias or NEW).
QString fromPos(const QString &p)
{
    return QStringLiteral(
               "INSERT INTO office_documents (company, side, document_type, description, series, number, entity, "
               "entity_name, address_code, currency, issued_on, due_on, tax_cents, total_cents, debit_cents, "
               "credit_cents, debt_cents, closed, annulled, reason, internal, system, settled, line_count, changed_at, "
               "pos_document) "
               "SELECT P.company, 'C', P.document_type, COALESCE((SELECT description FROM document_types t "
               "WHERE t.company = P.company AND t.code = P.document_type), P.document_type), P.series, P.number, "
               "COALESCE(NULLIF((SELECT entity FROM tickets WHERE id = P.ticket), ''), '0'), "
               "COALESCE(NULLIF(P.customer_name, ''), 'Consumidor Final'), '', 'EUR', substr(P.issued_at, 1, 10), "
               "substr(P.issued_at, 1, 10), P.tax_cents, P.total_cents, "
               "CASE WHEN P.document_type = 'NC' THEN 0 ELSE P.total_cents END, "
               "CASE WHEN P.document_type = 'NC' THEN P.total_cents ELSE 0 END, 0, 1, 0, P.reason, 0, 0, 1, "
               "(SELECT COUNT(*) FROM ticket_lines WHERE ticket = P.ticket), P.issued_at, P.id")
        .replace(QStringLiteral("P."), p + QLatin1Char('.'));
}

// What one seeded document is; its dates are day offsets before the creation day.
struct SampleDocument
{
    QString side = QStringLiteral("C");
    QString type;
    QString description;
    QString series;
    QString entity;
    int daysBefore = 0;
    int dueDays = 0;
    qint64 net = 0;
    QString currency = QStringLiteral("EUR");
    bool closed = true;
    bool annulled = false;
    bool internal = false;
    bool system = false;
    bool settled = false;
    int lines = 2;
    int minute = 0;
};

SampleDocument invoice(const QString &entity, int daysBefore, qint64 net)
{
    SampleDocument d;
    d.type = QStringLiteral("FT");
    d.description = QStringLiteral("Fatura");
    d.series = QStringLiteral("E");
    d.entity = entity;
    d.daysBefore = daysBefore;
    d.dueDays = 30;
    d.net = net;
    return d;
}

// The five full customers: three documents a month over two years, of every kind the
// finance modules tell apart; the newest open one of each has no lines yet, and so totals nothing.
QList<SampleDocument> fullCustomerDocuments()
{
    QList<SampleDocument> out;
    for (int c = 0; c < 5; ++c) {
        const QString entity = QStringLiteral("C%1").arg(c + 1, 4, 10, QLatin1Char('0'));
        for (int j = 0; j < 72; ++j) {
            SampleDocument d = invoice(entity, j * 10 + c * 2, 1000 + (j * 7331 + c * 1999) % 150000);
            d.dueDays = 30 * (1 + j % 3);
            d.minute = (j * 7 + c) % 60;
            switch (j % 12) {
            case 0:
                d.closed = false;
                d.lines = j % 24 == 0 ? 0 : 2;
                d.net = d.lines == 0 ? 0 : d.net;
                break;
            case 2:
            case 6:
                d.settled = true;
                break;
            case 3:
            case 8:
                d.type = QStringLiteral("FR");
                d.description = QStringLiteral("Fatura-recibo");
                d.dueDays = 0;
                d.settled = true;
                break;
            case 4:
                d.currency = c == 3 ? QStringLiteral("USD") : d.currency;
                break;
            case 5:
                d.type = QStringLiteral("NC");
                d.description = QStringLiteral("Nota de crédito");
                d.dueDays = 0;
                break;
            case 7:
                d.annulled = true;
                break;
            case 9:
                d.type = QStringLiteral("GI");
                d.description = QStringLiteral("Guia interna");
                d.internal = true;
                d.dueDays = 0;
                break;
            default:
                break;
            }
            if (j == 71) {
                d.type = QStringLiteral("SI");
                d.description = QStringLiteral("Saldo inicial");
                d.system = true;
                d.lines = 1;
            }
            out.append(d);
        }
    }
    return out;
}

QList<SampleDocument> sampleDocuments()
{
    QList<SampleDocument> out = fullCustomerDocuments();
    for (int k = 0; k < 40; ++k) {
        out.append(invoice(QStringLiteral("C%1").arg(k + 8, 4, 10, QLatin1Char('0')), (k * 17) % 730, 2500 + k * 911));
    }
    return out;
}

// The supplier's invoices, one a month.
QList<SampleDocument> supplierDocuments()
{
    QList<SampleDocument> out;
    for (int m = 0; m < 24; ++m) {
        SampleDocument d = invoice(QStringLiteral("F0001"), m * 30 + 3, 20000 + m * 1234);
        d.side = QStringLiteral("F");
        d.series = QStringLiteral("A");
        d.settled = m > 1;
        out.append(d);
    }
    return out;
}

// The insert of sampleInsertSql() bound to one sample document and run.
void insertSample(QSqlQuery &insert, const QString &company, const QString &entityName, int number,
                  const SampleDocument &d, const QDate &createdOn)
{
    const QDate issued = createdOn.addDays(-d.daysBefore);
    const qint64 tax = OfficeDocumentTotals::roundedQuotient(__int128(d.net) * 23, 100);
    const qint64 total = d.net + tax;
    const bool credit = d.type == u"NC";
    const bool owes = d.closed && !d.annulled && !d.settled && !credit && !d.internal && !d.system;
    const QVariantList values{company,
                              d.side,
                              d.type,
                              d.description,
                              d.series,
                              number,
                              d.entity,
                              entityName,
                              d.currency,
                              issued.toString(Qt::ISODate),
                              issued.addDays(d.dueDays).toString(Qt::ISODate),
                              tax,
                              total,
                              credit ? 0 : total,
                              credit ? total : 0,
                              owes ? total : 0,
                              d.closed || d.annulled ? 1 : 0,
                              d.annulled ? 1 : 0,
                              d.annulled ? QStringLiteral("Emitido por engano") : QStringLiteral(""),
                              d.internal ? 1 : 0,
                              d.system ? 1 : 0,
                              d.settled ? 1 : 0,
                              d.lines,
                              issued.toString(Qt::ISODate) + QStringLiteral(" 09:%1:00").arg(d.minute, 2, 10, QLatin1Char('0'))};
    for (const QVariant &value : values) {
        insert.addBindValue(value);
    }
    if (!insert.exec()) {
        throw HandlerError(QStringLiteral("Erro_Database"), insert.lastError().text());
    }
}

QString sampleInsertSql()
{
    return QStringLiteral(
        "INSERT INTO office_documents (company, side, document_type, description, series, number, entity, "
        "entity_name, address_code, currency, issued_on, due_on, tax_cents, total_cents, debit_cents, "
        "credit_cents, debt_cents, closed, annulled, reason, internal, system, settled, line_count, changed_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, '1', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
}
} // namespace

QString selectColumns()
{
    return QStringLiteral("d.id AS Documento, ") + OfficeDocumentTotals::visibleNumberSql(u"d")
        + QStringLiteral(" AS Numero_Visivel, d.document_type AS Tipo_Documento, d.document_type AS Tipo, "
                         "d.description AS Descricao, d.series AS Serie, ")
        + OfficeDocumentTotals::seriesNumberSql(u"d")
        + QStringLiteral(" AS Numero_Documento, d.entity AS Entidade, "
                          "d.entity_name AS Cliente, d.entity_name AS Nome, d.address_code AS Codigo_Morada, "
                          "d.currency AS Moeda, d.issued_on AS Data, d.due_on AS Data_Vencimento, ")
        + moneyColumn(QStringLiteral("total_cents"), QStringLiteral("Valor_Total")) + QStringLiteral(", ")
        + moneyColumn(QStringLiteral("tax_cents"), QStringLiteral("Imposto")) + QStringLiteral(", ")
        // What the document debits or credits to the entity's account, tax included: the amount the
        // clerk invoiced, as the current account and the statement show it.
        + moneyExpression(QStringLiteral("(CASE WHEN d.debit_cents <> 0 THEN d.total_cents ELSE 0 END)"),
                          QStringLiteral("Debito"))
        + QStringLiteral(", ")
        + moneyExpression(QStringLiteral("(CASE WHEN d.credit_cents <> 0 THEN d.total_cents ELSE 0 END)"),
                          QStringLiteral("Credito"))
        + QStringLiteral(", ")
        + moneyColumn(QStringLiteral("debt_cents"), QStringLiteral("Valor_Divida"))
        + QStringLiteral(", d.closed AS Fechado, d.annulled AS Anulado, d.reason AS Motivo, d.internal AS Interno, "
                         "d.system AS Sistema, d.settled AS Abatido, d.line_count AS Total_Linhas, "
                         "d.changed_at AS Data_Alteracao");
}

QStringList schema()
{
    return {
        QStringLiteral(
            "CREATE TABLE office_documents (id INTEGER PRIMARY KEY AUTOINCREMENT, "
            "company TEXT NOT NULL REFERENCES companies(code), side TEXT NOT NULL, document_type TEXT NOT NULL, "
            "description TEXT NOT NULL, series TEXT NOT NULL, number INTEGER NOT NULL, entity TEXT NOT NULL, "
            "entity_name TEXT NOT NULL, address_code TEXT NOT NULL, currency TEXT NOT NULL, issued_on TEXT NOT NULL, "
            "due_on TEXT NOT NULL, tax_cents INTEGER NOT NULL, total_cents INTEGER NOT NULL, "
            "debit_cents INTEGER NOT NULL, credit_cents INTEGER NOT NULL, debt_cents INTEGER NOT NULL, "
            "closed INTEGER NOT NULL, annulled INTEGER NOT NULL, reason TEXT NOT NULL, internal INTEGER NOT NULL, "
            "system INTEGER NOT NULL, settled INTEGER NOT NULL, line_count INTEGER NOT NULL, "
            "changed_at TEXT NOT NULL, pos_document INTEGER UNIQUE REFERENCES documents(id), "
            "record TEXT NOT NULL DEFAULT '{}')"),
        // The lists page newest first, over a company's side, optionally one entity.
        QStringLiteral("CREATE INDEX office_documents_by_entity ON office_documents "
                       "(company, side, entity, issued_on DESC, id DESC)"),
        QStringLiteral("CREATE INDEX office_documents_by_date ON office_documents (company, side, issued_on DESC, id DESC)"),
        // Every document the point of sale issues is an office document too; those issued before
        // this table existed are copied once.
        QStringLiteral("CREATE TRIGGER office_documents_from_pos AFTER INSERT ON documents BEGIN ")
            + fromPos(QStringLiteral("NEW")) + QStringLiteral("; END"),
        fromPos(QStringLiteral("p")) + QStringLiteral(" FROM documents p ORDER BY p.id"),
    };
}

QDate createdOn(const QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (query.exec(QStringLiteral("SELECT date(MIN(applied_at), 'localtime') FROM schema_migrations")) && query.next()) {
        const QDate day = QDate::fromString(query.value(0).toString(), Qt::ISODate);
        if (day.isValid()) {
            return day;
        }
    }
    return QDate::currentDate();
}

QString amount(qint64 cents)
{
    const QString sign = cents < 0 ? QStringLiteral("-") : QString();
    const qint64 a = qAbs(cents);
    return sign + QStringLiteral("%1.%2").arg(a / 100).arg(a % 100, 2, 10, QLatin1Char('0'));
}

void seedDocuments(QSqlDatabase &db, const QDate &createdOn)
{
    const QList<SampleDocument> customers = sampleDocuments();
    const QList<SampleDocument> suppliers = supplierDocuments();
    for (const QString &company : {QStringLiteral("x"), QStringLiteral("LOJA2")}) {
        QHash<QString, QString> names;
        QSqlQuery stored = runSql(db, QStringLiteral("SELECT code, name FROM entities WHERE company = ?"), {company});
        while (stored.next()) {
            names.insert(stored.value(0).toString(), stored.value(1).toString());
        }
        QHash<QString, int> numbers;
        QSqlQuery insert(db);
        insert.prepare(sampleInsertSql());
        // A sale's draft has no number in its series until it is closed.
        const auto add = [&](const SampleDocument &d) {
            const bool draft = d.side == u"C" && !d.closed && !d.annulled;
            insertSample(insert, company, names.value(d.entity, QStringLiteral("")),
                         draft ? 0 : ++numbers[d.side + d.type + d.series], d, createdOn);
        };
        for (const SampleDocument &d : customers) {
            add(d);
        }
        // One customer with a long list, for paging: 12,000 documents of four types over two
        // years, made in one statement.
        runSql(db,
               QStringLiteral(
                   "INSERT INTO office_documents (company, side, document_type, description, series, number, entity, "
                   "entity_name, address_code, currency, issued_on, due_on, tax_cents, total_cents, debit_cents, "
                   "credit_cents, debt_cents, closed, annulled, reason, internal, system, settled, line_count, changed_at) "
                   "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 11999), "
                   "d(i, type, net, issued) AS (SELECT i, i % 4, 500 + (i * 7331) % 250000, "
                   "date(?, '-' || (i % 730) || ' days') FROM n) "
                   "SELECT ?, 'C', CASE type WHEN 0 THEN 'FT' WHEN 1 THEN 'FR' WHEN 2 THEN 'NC' ELSE 'FS' END, "
                   "CASE type WHEN 0 THEN 'Fatura' WHEN 1 THEN 'Fatura-recibo' WHEN 2 THEN 'Nota de crédito' "
                   "ELSE 'Fatura simplificada' END, 'E', "
                   "CASE type WHEN 0 THEN ? WHEN 1 THEN ? WHEN 2 THEN ? ELSE ? END + i / 4 + 1, 'C0007', ?, '1', 'EUR', "
                   "issued, date(issued, '+30 days'), (net * 23 + 50) / 100, net + (net * 23 + 50) / 100, "
                   "CASE WHEN type = 2 THEN 0 ELSE net + (net * 23 + 50) / 100 END, "
                   "CASE WHEN type = 2 THEN net + (net * 23 + 50) / 100 ELSE 0 END, "
                   "CASE WHEN i % 8 = 0 THEN net + (net * 23 + 50) / 100 ELSE 0 END, 1, 0, '', 0, 0, "
                   "CASE WHEN i % 8 = 0 THEN 0 ELSE 1 END, 1 + i % 5, "
                   "issued || ' 09:' || substr('0' || (i % 60), -2) || ':00' FROM d ORDER BY i"),
               {createdOn.toString(Qt::ISODate), company, numbers.value(QStringLiteral("CFTE")),
                numbers.value(QStringLiteral("CFRE")), numbers.value(QStringLiteral("CNCE")),
                numbers.value(QStringLiteral("CFSE")), names.value(QStringLiteral("C0007"), QStringLiteral(""))});
        for (const SampleDocument &d : suppliers) {
            add(d);
        }
        numberSeedsInDateOrder(db, company);
    }
}

void numberSeedsInDateOrder(QSqlDatabase &db, const QString &company)
{
    // The groups the point of sale numbers, found once (not per row).
    const QString ownGroup = QStringLiteral(
        "(%1.side, %1.document_type, %1.series) NOT IN (SELECT p.side, p.document_type, p.series "
        "FROM office_documents p WHERE p.company = ? AND p.pos_document IS NOT NULL)");
    runSql(db,
           QStringLiteral("UPDATE office_documents SET number = ordered.position FROM (SELECT d.id, ROW_NUMBER() OVER "
                          "(PARTITION BY d.side, d.document_type, d.series ORDER BY d.issued_on, d.changed_at, d.id) "
                          "AS position FROM office_documents d WHERE d.company = ? AND d.number > 0 AND ")
               + ownGroup.arg(QStringLiteral("d"))
               + QStringLiteral(") AS ordered WHERE office_documents.id = ordered.id "
                                "AND office_documents.number <> ordered.position"),
           {company, company});
    runSql(db,
           QStringLiteral("UPDATE series SET next_number = (SELECT MAX(d.number) + 1 FROM office_documents d "
                          "WHERE d.company = series.company AND d.side = 'C' AND d.document_type = series.document_type "
                          "AND d.series = series.series) WHERE company = ? AND ('C', document_type, series) IN "
                          "(SELECT d.side, d.document_type, d.series FROM office_documents d WHERE d.company = ? "
                          "AND d.side = 'C' AND d.number > 0 AND ")
               + ownGroup.arg(QStringLiteral("d")) + QStringLiteral(")"),
           {company, company, company});
}

QList<Fields> page(const HandlerContext &context, const Filter &filter, int page, int limit)
{
    QString where = QStringLiteral("d.company = ? AND d.side = ?");
    QVariantList values{context.company(), filter.side};
    const QString entity = filter.entity.trimmed();
    if (!entity.isEmpty() && entity != u"%" && entity != u"<Todos>") {
        where += QStringLiteral(" AND d.entity = ?");
        values.append(entity);
    }
    const QString type = filter.type.trimmed();
    if (!type.isEmpty()) {
        where += QStringLiteral(" AND upper(d.document_type) = upper(?)");
        values.append(type);
    }
    const QString text = filter.text.trimmed();
    if (!text.isEmpty() && text != u"%") {
        where += QStringLiteral(" AND (") + OfficeDocumentTotals::visibleNumberSql(u"d")
            + QStringLiteral(" LIKE ? ESCAPE '\\' OR d.entity LIKE ? ESCAPE '\\' OR d.entity_name LIKE ? ESCAPE '\\' "
                                "OR CAST(d.id AS TEXT) = ?)");
        const QString pattern = containing(text);
        values << pattern << pattern << pattern << text;
    }
    const int total = context.scalar(QStringLiteral("SELECT COUNT(*) FROM office_documents d WHERE ") + where, values).toInt();
    // The page's ids come from the index alone; only its own rows are read in full.
    QList<Fields> rows = context.rows(
        QStringLiteral("SELECT ") + selectColumns()
            + QStringLiteral(" FROM office_documents d WHERE d.id IN (SELECT d.id FROM office_documents d WHERE ") + where
            + QStringLiteral(" ORDER BY d.issued_on DESC, d.id DESC LIMIT ? OFFSET ?) ORDER BY d.issued_on DESC, d.id DESC"),
        values + QVariantList{limit, qint64(qMax(0, page)) * limit});
    if (!rows.isEmpty()) {
        rows.first().append({QStringLiteral("Total"), QString::number(total)});
    }
    return rows;
}

Fields header(const HandlerContext &context, qint64 number)
{
    const QList<Fields> found = context.rows(QStringLiteral("SELECT ") + selectColumns()
                                                 + QStringLiteral(", d.total_cents - d.tax_cents AS net, "
                                                                  "d.document_type = 'NC' OR (d.debit_cents = 0 "
                                                                  "AND d.credit_cents <> 0) AS credit, d.record "
                                                                  "FROM office_documents d "
                                                                  "WHERE d.company = ? AND d.id = ?"),
                                             {context.company(), number});
    if (found.isEmpty()) {
        return {};
    }
    Fields row = found.constFirst();
    const QString record = row.takeLast().second;
    const QString creditFlag = row.takeLast().second;
    const qint64 net = row.takeLast().second.toLongLong();
    // The read also answers under the back end's other names, and "Debito" is there the flag
    // of a debit document ("0" for a credit note) where the lists give the amount.
    const auto value = [&row](const QString &name) {
        for (const auto &field : row) {
            if (field.first == name) {
                return field.second;
            }
        }
        return QString();
    };
    const bool credit = creditFlag == u"1";
    row.append({QStringLiteral("Data_Documento"), value(QStringLiteral("Data"))});
    // The editor's debit and credit are the amounts before tax.
    row.append({QStringLiteral("Valor_Debito"), amount(credit ? 0 : net)});
    row.append({QStringLiteral("Valor_Credito"), amount(credit ? net : 0)});
    row.append({QStringLiteral("Valor_Impostos"), value(QStringLiteral("Imposto"))});
    for (auto &field : row) {
        if (field.first == u"Debito") {
            field.second = credit ? QStringLiteral("0") : QStringLiteral("1");
        }
    }
    // The editor's own fields beside the table's: the table's values win, and totals an older
    // save kept in the record never stand beside the worked-out ones.
    static const QStringList totals{QStringLiteral("Total"),       QStringLiteral("Sub_Total"),
                                    QStringLiteral("IVA_Total"),   QStringLiteral("Credito_Total"),
                                    QStringLiteral("Credito"),     QStringLiteral("Duplicata_Valor")};
    const QJsonObject kept = QJsonDocument::fromJson(record.toUtf8()).object();
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        const bool known = totals.contains(it.key())
            || std::any_of(row.cbegin(), row.cend(), [&it](const auto &field) { return field.first == it.key(); });
        if (!known) {
            row.append({it.key(), it.value().toString()});
        }
    }
    return row;
}

QList<Fields> openEntities(const HandlerContext &context, const QString &side, const QString &text)
{
    const QString trimmed = text.trimmed();
    const QString pattern = containing(trimmed);
    return context.rows(
        QStringLiteral("SELECT e.code AS Entidade, e.code AS Codigo, e.name AS Nome, e.tax_id AS Contribuinte "
                       "FROM entities e WHERE e.company = ? AND EXISTS (SELECT 1 FROM office_documents d "
                       "WHERE d.company = e.company AND d.side = ? AND d.entity = e.code AND d.closed = 0 "
                       "AND d.annulled = 0) AND (? = '' OR e.code LIKE ? ESCAPE '\\' OR e.name LIKE ? ESCAPE '\\' "
                       "OR e.tax_id LIKE ? ESCAPE '\\') ORDER BY e.code LIMIT 1000"),
        {context.company(), side, trimmed, pattern, pattern, pattern});
}

void seedSupplierPurchases(QSqlDatabase &db, const QDate &createdOn)
{
    struct Supplier
    {
        const char *code;
        const char *name;
        const char *taxId;
        const char *city;
    };
    const Supplier suppliers[] = {{"F0001", "Bebidas do Norte, Lda.", "509876540", "Maia"},
                                  {"F0002", "Papelaria Central, Lda.", "508123456", "Lisboa"},
                                  {"F0003", "Frutas do Vale, S.A.", "507654321", "Fundão"}};
    for (const QString &company : {QStringLiteral("x"), QStringLiteral("LOJA2")}) {
        QSqlQuery insert(db);
        insert.prepare(sampleInsertSql());
        QHash<QString, int> numbers;
        // Invoices and credit notes in the sales series the editor offers for them, receipt notes
        // in the purchases' own series.
        const auto seriesOf = [](const QString &type) {
            return purchaseOnlyType(type) ? QString::fromLatin1(kPurchaseSeries) : QStringLiteral("A");
        };
        for (const char *type : {"FT", "NC", "GR"}) {
            const QString code = QString::fromLatin1(type);
            QSqlQuery highest = runSql(db,
                                       QStringLiteral("SELECT COALESCE(MAX(number), 0) FROM office_documents WHERE company = ? "
                                                      "AND side = 'F' AND document_type = ? AND series = ?"),
                                       {company, code, seriesOf(code)});
            numbers.insert(code, highest.next() ? highest.value(0).toInt() : 0);
        }
        for (int s = 0; s < 3; ++s) {
            const Supplier &supplier = suppliers[s];
            const QString entity = QString::fromUtf8(supplier.code);
            const QString name = QString::fromUtf8(supplier.name);
            const QString record =
                QStringLiteral("{\"Tipo_Entidade\":\"S\",\"Localidade\":\"%1\"}").arg(QString::fromUtf8(supplier.city));
            runSql(db,
                   QStringLiteral("INSERT OR IGNORE INTO entities (company, code, name, tax_id, address, postal_code, city, "
                                  "country, email, phone, record) VALUES (?, ?, ?, ?, '', '', ?, 'PT', '', '', ?)"),
                   {company, entity, name, QString::fromUtf8(supplier.taxId), QString::fromUtf8(supplier.city), record});
            // Six months of purchases: the two newest invoices still open, a receipt note and a credit note.
            for (int m = 0; m < 6; ++m) {
                SampleDocument d = invoice(entity, m * 30 + 5 + s * 3, 8000 + s * 2750 + m * 615);
                d.side = QStringLiteral("F");
                d.series = QStringLiteral("F");
                d.closed = m >= 2;
                d.settled = m >= 3;
                d.minute = (m * 11 + s) % 60;
                if (m == 2) {
                    d.type = QStringLiteral("NC");
                    d.description = QStringLiteral("Nota de crédito");
                    d.dueDays = 0;
                    d.net = 1200 + s * 300;
                } else if (m == 4) {
                    d.type = QStringLiteral("GR");
                    d.description = QStringLiteral("Guia de receção");
                    d.dueDays = 0;
                }
                d.series = seriesOf(d.type);
                // An open purchase is a draft, numbered when it is closed, as a sale is.
                insertSample(insert, company, name, d.closed ? ++numbers[d.type] : 0, d, createdOn);
            }
        }
    }
}

bool purchaseOnlyType(const QString &type)
{
    const QString code = type.trimmed().toUpper();
    return code == u"GR" || code == u"RF";
}

QString purchaseSeries(const HandlerContext &context, const QString &type)
{
    if (purchaseOnlyType(type)) {
        return QString::fromLatin1(kPurchaseSeries);
    }
    const QVariant first = context.scalar(QStringLiteral("SELECT MIN(series) FROM series WHERE company = ? AND document_type = ? "
                                                         "AND active = 1"),
                                          {context.company(), type.trimmed().toUpper()});
    return first.isNull() || first.toString().isEmpty() ? QStringLiteral("A") : first.toString();
}

} // namespace OfficeDocumentRows
