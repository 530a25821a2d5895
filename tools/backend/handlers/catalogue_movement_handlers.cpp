// An article's stock records for the catalogue's "C/C" tab, by kind and period: its stock
// movements (seeded purchases and sales beside the lines of the point of sale's documents and
// of the office documents), the month-end stock and the stock counts. Read only.
#include "handler_areas.h"
#include "handler_context.h"
#include "handler_registry.h"
#include "office_document_rows.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>

#include <algorithm>
#include <optional>

namespace CatalogueMovementActions {

namespace {

// Numbers as this back end writes them for the tab: "1.234,5" (grouped, decimal comma, no
// further trailing zeros). One decimal always stays: "1.200" alone would read as 1.2.
QString ptNumber(double value)
{
    // The Brazilian form is named outright so the output doesn't follow the server's own locale.
    // Three decimals are written first and then cut back, so anything finer is rounded: 1234.5
    // starts as "1.234,500".
    static const QLocale portuguese(QLocale::Portuguese, QLocale::Brazil);
    QString out = portuguese.toString(value, 'f', 3);
    // Drops closing zeros until the character before the last one is the comma, which keeps one
    // decimal. "1.234,500" ends as "1.234,5" and "1.200,000" as "1.200,0". The comma test also
    // keeps the loop from eating into the whole part.
    while (out.endsWith(QLatin1Char('0')) && out.at(out.size() - 2) != u',') {
        out.chop(1);
    }
    // A tiny negative such as -0.0001 rounds to zero but can keep its minus sign, so that one
    // result is rewritten as plain zero.
    return out == u"-0,0" ? QStringLiteral("0,0") : out;
}

// Takes a bare date or a full stamp, because only the first ten characters are used: "2024-03-05
// 10:30:00" with the default time gives "2024-03-05T00:00:00". The one fixed shape matters because
// accountQuery sorts these stamps as text. Neither part is checked here.
QString isoStamp(const QString &date, const QString &time = QStringLiteral("00:00:00"))
{
    return date.left(10) + u'T' + time;
}

// A period bound: exactly yyyy-MM-dd, blank takes `fallback`.
QString periodBound(const HandlerContext &context, const QString &name, const QString &fallback)
{
    const QString text = context.field(name).trimmed();
    if (text.isEmpty()) {
        // The fallback is returned without the checks below, so a caller may pass a bound such as
        // "0000-01-01" that serves as text in a comparison, whether or not it is a calendar date.
        return fallback;
    }
    static const QRegularExpression form(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    // Two checks, since each covers what the other doesn't. The pattern fixes the width and the
    // zero padding, which the text comparisons in the queries depend on; QDate then rejects days
    // that don't exist, such as 2024-02-30.
    if (!form.match(text).hasMatch() || !QDate::fromString(text, Qt::ISODate).isValid()) {
        throw HandlerError(QStringLiteral("Erro_Data"), QStringLiteral("A data %1 não é válida (aaaa-mm-dd).").arg(text));
    }
    return text;
}

// The common shape into which the three sources are read, so that they can be merged, sorted and
// written out by the same code. Quantities and price stay numbers here and become text only in
// movementRow.
struct Movement
{
    QString entity;
    QString name;
    QString warehouse;
    QString documentDate; // yyyy-MM-ddTHH:mm:ss
    QString movementDate;
    // The point of sale and office readers set just one of these two for each line and leave the
    // other at this zero.
    double in = 0;
    double out = 0;
    QString type;
    double price = 0;
    QString state;
    QString lot;
    QString document;
    int line = 0;
    // Tells the sources apart in the merged list: "S" for stored movements, "TPV" for the point of
    // sale and "Escritório" for office documents.
    QString system;
};

Fields movementRow(const HandlerContext &context, const QString &description, const Movement &m)
{
    return {{QStringLiteral("Empresa"), context.company()},
            {QStringLiteral("Documento"), m.document},
            {QStringLiteral("Entidade"), m.entity},
            {QStringLiteral("Nome"), m.name},
            {QStringLiteral("Descricao"), description},
            {QStringLiteral("Armazem"), m.warehouse},
            {QStringLiteral("Data_Documento"), m.documentDate},
            {QStringLiteral("Data_Movimento"), m.movementDate},
            {QStringLiteral("Entrada"), ptNumber(m.in)},
            {QStringLiteral("Saida"), ptNumber(m.out)},
            {QStringLiteral("Entrada_Caixa"), QStringLiteral("0")},
            {QStringLiteral("Saida_Caixa"), QStringLiteral("0")},
            {QStringLiteral("Entrada_Barras"), QStringLiteral("0")},
            {QStringLiteral("Saida_Barras"), QStringLiteral("0")},
            {QStringLiteral("Tipo_Documento"), m.type},
            {QStringLiteral("Preco_Linha"), ptNumber(m.price)},
            {QStringLiteral("Estado"), m.state},
            {QStringLiteral("Lote"), m.lot},
            {QStringLiteral("Sistema"), m.system},
            {QStringLiteral("Numero_LInha_Documento"), QString::number(m.line)}};
}

// The kind's own fields, the lot and the hidden ones; nothing else of a full movement.
Fields onlyFields(const Fields &row, const QStringList &kept)
{
    // The result keeps the order of the row, not that of the list of names, and a name the row
    // doesn't have is simply ignored.
    Fields out;
    for (const auto &field : row) {
        if (kept.contains(field.first)) {
            out.append(field);
        }
    }
    return out;
}

// Returns either the open or the closed stored movements, never both, so a caller that wants both
// calls it twice. The query sets no order; accountQuery sorts the merged list by document date.
QList<Movement> storedMovements(const HandlerContext &context, const QString &reference, const QString &from,
                                const QString &to, bool open)
{
    QList<Movement> out;
    // The stamp is cut to its date before the comparison so that the last day counts in full. As
    // text, "2024-03-31T10:30:00" is greater than "2024-03-31" and would otherwise fall outside a
    // period ending that day.
    const auto rows = context.rows(
        QStringLiteral("SELECT entity, name, warehouse, document_date, movement_date, quantity_in, quantity_out, "
                       "document_type, price, state, lot, document FROM article_movements WHERE company = ? AND "
                       "reference = ? AND open = ? AND substr(document_date, 1, 10) BETWEEN ? AND ?"),
        {context.company(), reference, open ? 1 : 0, from, to});
    for (const Fields &row : rows) {
        Movement m;
        // Columns are read by position, so this block and the SELECT list have to change together.
        m.entity = row.at(0).second;
        m.name = row.at(1).second;
        m.warehouse = row.at(2).second;
        m.documentDate = row.at(3).second;
        m.movementDate = row.at(4).second;
        m.in = row.at(5).second.toDouble();
        m.out = row.at(6).second.toDouble();
        m.type = row.at(7).second;
        m.price = row.at(8).second.toDouble();
        m.state = row.at(9).second;
        m.lot = row.at(10).second;
        m.document = row.at(11).second;
        m.line = 1;
        m.system = QStringLiteral("S");
        out.append(m);
    }
    return out;
}

// The point of sale's issued documents: a sale takes stock out, a credit note puts it back.
QList<Movement> posMovements(const HandlerContext &context, const QString &reference, const QString &from, const QString &to)
{
    QList<Movement> out;
    // A document reaches its lines through the ticket both refer to, and only the lines for this
    // article are taken. Ordering by line number within a document matters later, because the
    // stable sort in accountQuery keeps that order for equal stamps.
    const auto rows = context.rows(
        QStringLiteral("SELECT d.document_type, d.series, d.number, d.issued_at, t.entity, d.customer_name, l.quantity, "
                       "l.unit_cents, l.line_no FROM documents d JOIN ticket_lines l ON l.ticket = d.ticket "
                       "JOIN tickets t ON t.id = d.ticket WHERE d.company = ? AND l.reference = ? "
                       "AND substr(d.issued_at, 1, 10) BETWEEN ? AND ? ORDER BY d.issued_at, d.id, l.line_no"),
        {context.company(), reference, from, to});
    for (const Fields &row : rows) {
        Movement m;
        m.type = row.at(0).second;
        m.document = row.at(0).second + u' ' + row.at(1).second + u'/' + row.at(2).second;
        const QString issued = row.at(3).second;
        // The time is read from the eight characters after the separator at position 10, whatever
        // that separator is, and isoStamp puts a "T" there. "2024-03-05 18:20:11" becomes
        // "2024-03-05T18:20:11"; a value with only a date gives an empty time and takes midnight.
        m.documentDate = isoStamp(issued, issued.mid(11, 8).isEmpty() ? QStringLiteral("00:00:00") : issued.mid(11, 8));
        m.movementDate = m.documentDate;
        // A ticket without an entity is shown as "0", and a document without a customer name as
        // the final consumer, so neither column is left blank.
        m.entity = row.at(4).second.isEmpty() ? QStringLiteral("0") : row.at(4).second;
        m.name = row.at(5).second.isEmpty() ? QStringLiteral("Consumidor Final") : row.at(5).second;
        // Type "NC" goes to the incoming side and every other type to the outgoing one.
        const double quantity = row.at(6).second.toDouble();
        (m.type == u"NC" ? m.in : m.out) = quantity;
        // Prices are held in whole cents here, unlike in the other two sources: 70 becomes 0.70.
        m.price = row.at(7).second.toDouble() / 100.0;
        m.warehouse = QStringLiteral("1");
        // Point of sale lines count as closed, which fits accountQuery leaving them out of
        // "aberto".
        m.state = QStringLiteral("Fechado");
        m.line = row.at(8).second.toInt();
        m.system = QStringLiteral("TPV");
        out.append(m);
    }
    return out;
}

// The office documents' lines: customers' documents take stock out, suppliers' put it in.
QList<Movement> officeMovements(const HandlerContext &context, const QString &reference, const QString &from,
                                const QString &to, std::optional<bool> closed)
{
    // The optional argument has three meanings: true for closed documents, false for open ones,
    // and no value for both. Annulled documents are left out in every case.
    QList<Movement> out;
    // Unlike the other queries, this one compares the issue date whole, so it relies on the column
    // holding only yyyy-MM-dd; a time after it would push the last day out of the period.
    QString sql = QStringLiteral(
        "SELECT d.side, d.document_type, d.series, d.number, d.issued_on, d.entity, d.entity_name, l.quantity, l.price, "
        "l.warehouse, l.lot, l.line_no, d.closed FROM office_documents d JOIN office_document_lines l ON l.document = d.id "
        "WHERE d.company = ? AND l.reference = ? AND d.annulled = 0 AND d.issued_on BETWEEN ? AND ?");
    // The values follow the order of the placeholders. The optional condition comes last in the
    // WHERE clause, so its value can simply be appended.
    QVariantList values{context.company(), reference, from, to};
    if (closed) {
        sql += QStringLiteral(" AND d.closed = ?");
        values << (*closed ? 1 : 0);
    }
    // Added after the optional condition because SQL needs the whole WHERE clause before ORDER BY.
    sql += QStringLiteral(" ORDER BY d.issued_on, d.id, l.line_no");
    for (const Fields &row : context.rows(sql, values)) {
        Movement m;
        const bool supplier = row.at(0).second == u"F";
        m.type = row.at(1).second;
        m.document = row.at(1).second + u' ' + row.at(2).second + u'/' + row.at(3).second;
        m.documentDate = isoStamp(row.at(4).second);
        m.movementDate = m.documentDate;
        m.entity = row.at(5).second;
        m.name = row.at(6).second;
        QString quantity = row.at(7).second;
        quantity.replace(QLatin1Char(','), QLatin1Char('.'));
        QString price = row.at(8).second;
        price.replace(QLatin1Char(','), QLatin1Char('.'));
        (supplier ? m.in : m.out) = quantity.toDouble();
        m.price = price.toDouble();
        m.warehouse = row.at(9).second;
        m.lot = row.at(10).second;
        m.line = row.at(11).second.toInt();
        // Uses the same two words as the other sources, so the state column reads alike whichever
        // one a row came from.
        m.state = row.at(12).second.toInt() != 0 ? QStringLiteral("Fechado") : QStringLiteral("Aberto");
        m.system = QStringLiteral("Escritório");
        out.append(m);
    }
    return out;
}

// Fields that stay in a narrowed row although they are not among the kind's own; together they
// identify the movement's document, line and source.
const QStringList &hiddenFields()
{
    static const QStringList fields{QStringLiteral("Empresa"), QStringLiteral("Documento"), QStringLiteral("Sistema"),
                                    QStringLiteral("Numero_LInha_Documento")};
    return fields;
}

// Reads and checks the request, then branches on the kind. Each branch returns its own row layout,
// and a kind that matches none reaches the error at the end. Nothing is written to the database.
SoapReply accountQuery(HandlerContext &context)
{
    QString reference = context.field(QStringLiteral("Referencia")).trimmed();
    if (reference.isEmpty()) {
        // "Query" is used only when "Referencia" is blank, so a request with both is answered for
        // "Referencia".
        reference = context.field(QStringLiteral("Query")).trimmed();
    }
    if (reference.isEmpty()) {
        throw HandlerError(QStringLiteral("Erro_Artigo"), QStringLiteral("Indique o código do artigo."));
    }
    const QString kind = context.field(QStringLiteral("Movimento"), QStringLiteral("conta")).trimmed();
    // With no bounds given, these two text extremes enclose every four-digit year. A start later
    // than the end isn't refused; BETWEEN then matches nothing and the reply has no rows.
    const QString from = periodBound(context, QStringLiteral("Inicio"), QStringLiteral("0000-01-01"));
    const QString to = periodBound(context, QStringLiteral("Fim"), QStringLiteral("9999-12-31"));
    const QString description =
        context.scalar(QStringLiteral("SELECT description FROM articles WHERE company = ? AND reference = ?"),
                       {context.company(), reference})
            .toString();

    if (kind == u"conta" || kind == u"todos" || kind == u"aberto") {
        QList<Movement> movements;
        if (kind != u"aberto") {
            movements += storedMovements(context, reference, from, to, false);
            movements += posMovements(context, reference, from, to);
            movements += officeMovements(context, reference, from, to, kind == u"conta" ? std::optional<bool>(true)
                                                                                         : std::nullopt);
        }
        if (kind != u"conta") {
            movements += storedMovements(context, reference, from, to, true);
        }
        if (kind == u"aberto") {
            movements += officeMovements(context, reference, from, to, false);
        }
        // Comparing text gives time order because the stamps share one fixed-width form. Office
        // lines carry midnight, so they come before a 10:30 movement of the same day. The stable
        // sort keeps equal stamps in the order they were added, and so keeps the lines of a
        // document in sequence.
        std::stable_sort(movements.begin(), movements.end(),
                         [](const Movement &a, const Movement &b) { return a.documentDate < b.documentDate; });
        QStringList kept = hiddenFields();
        kept << QStringLiteral("Lote");
        // Warehouse, state and the box and bar quantities are not in this list, so "aberto" rows
        // go out without them. The other two kinds send the full row and don't use the list.
        if (kind == u"aberto") {
            kept << QStringLiteral("Entidade") << QStringLiteral("Nome") << QStringLiteral("Descricao")
                 << QStringLiteral("Data_Documento") << QStringLiteral("Data_Movimento") << QStringLiteral("Entrada")
                 << QStringLiteral("Saida") << QStringLiteral("Tipo_Documento") << QStringLiteral("Preco_Linha");
        }
        QList<Fields> rows;
        for (const Movement &m : movements) {
            const Fields row = movementRow(context, description, m);
            rows.append(kind == u"aberto" ? onlyFields(row, kept) : row);
        }
        return SoapReply::jqRows(rows);
    }
    if (kind == u"final_mes") {
        QList<Fields> rows;
        // Year, month and day are separate numbers, so they are padded into a date that compares
        // correctly as text; unpadded, "2024-3-31" would sort after "2024-12-31". A month is
        // included only if its stored day lies in the period: one ending on 2024-03-30 leaves out
        // a row for 31 March. The day isn't needed in the ordering, as the primary key allows one
        // row per month.
        const auto stored = context.rows(
            QStringLiteral("SELECT year, month, day, stock, last_price, active, service, stamp, process FROM "
                           "article_month_ends WHERE company = ? AND reference = ? AND printf('%04d-%02d-%02d', year, month, "
                           "day) BETWEEN ? AND ? ORDER BY year, month"),
            {context.company(), reference, from, to});
        for (const Fields &row : stored) {
            // Only stock and price are formatted with ptNumber; the flags, stamp and process go
            // out as stored.
            rows.append({{QStringLiteral("Empresa"), context.company()},
                         {QStringLiteral("Ano"), row.at(0).second},
                         {QStringLiteral("Mes"), row.at(1).second},
                         {QStringLiteral("Dia"), row.at(2).second},
                         {QStringLiteral("Referencia"), reference},
                         {QStringLiteral("Existencias"), ptNumber(row.at(3).second.toDouble())},
                         {QStringLiteral("Preco_Ultima_Compra"), ptNumber(row.at(4).second.toDouble())},
                         {QStringLiteral("Activo"), row.at(5).second},
                         {QStringLiteral("Servico"), row.at(6).second},
                         {QStringLiteral("Data"), row.at(7).second},
                         {QStringLiteral("Processo"), row.at(8).second}});
        }
        return SoapReply::jqRows(rows);
    }
    if (kind == u"tarnix") {
        QList<Fields> rows;
        // Counts marked as deleted or not yet processed are returned too, with their flags, so the
        // receiver has to tell them apart. The stamp is cut to its date so that counts made during
        // the last day are included.
        const auto stored = context.rows(
            QStringLiteral("SELECT unit, quantity, stamp, user_name, difference, processed, deleted FROM article_stock_counts "
                           "WHERE company = ? AND reference = ? AND substr(stamp, 1, 10) BETWEEN ? AND ? ORDER BY stamp"),
            {context.company(), reference, from, to});
        for (const Fields &row : stored) {
            rows.append({{QStringLiteral("Empresa"), context.company()},
                         {QStringLiteral("Referencia"), reference},
                         {QStringLiteral("Unidade"), row.at(0).second},
                         {QStringLiteral("Quantidade"), ptNumber(row.at(1).second.toDouble())},
                         {QStringLiteral("Data"), row.at(2).second},
                         {QStringLiteral("Utilizador"), row.at(3).second},
                         {QStringLiteral("Diferenca"), ptNumber(row.at(4).second.toDouble())},
                         {QStringLiteral("Processado"), row.at(5).second},
                         {QStringLiteral("Eliminado"), row.at(6).second}});
        }
        return SoapReply::jqRows(rows);
    }
    throw HandlerError(QStringLiteral("Erro_Movimento"), QStringLiteral("O tipo de movimento %1 não existe.").arg(kind));
}

// ---- Sample data ----

void seedMovements(QSqlDatabase &db)
{
    // Every sample date is counted back from this day, so the spacing between the records is the
    // same whatever the day is.
    const QDate day = OfficeDocumentRows::createdOn(db);
    for (const QString &company : {QStringLiteral("x"), QStringLiteral("LOJA2")}) {
        // Coffee beans bought from the supplier every week and the odd return, over four months;
        // each entity named as its record names it.
        int number = 0;
        // Captures by reference, so it writes for the company of the current pass and advances
        // that pass's counter. The same date serves as document and movement date, always at
        // 10:30.
        auto movement = [&](int daysBefore, const char *type, double in, double out, double price, bool open) {
            const QString date = isoStamp(day.addDays(-daysBefore).toString(Qt::ISODate), QStringLiteral("10:30:00"));
            // One counter runs across all document types and restarts for each company: the 17
            // purchases take 1 to 17 and the four sales after them 18 to 21. Reordering the calls
            // below would change the document numbers.
            ++number;
            // An incoming quantity selects the supplier's entity and name and a lot built from the
            // date; otherwise the customer's are used.
            const bool supplier = in > 0;
            runSql(db,
                   QStringLiteral("INSERT INTO article_movements (company, reference, entity, name, warehouse, document_date, "
                                  "movement_date, quantity_in, quantity_out, document_type, price, state, lot, document, "
                                  "open) VALUES (?, 'CAF001', ?, ?, '1', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {company, supplier ? QStringLiteral("F0001") : QStringLiteral("C0004"),
                    supplier ? QStringLiteral("Bebidas do Norte, Lda.") : QStringLiteral("Hotel Mar Azul S.A."), date,
                    date, in, out, QString::fromLatin1(type), price, open ? QStringLiteral("Aberto") : QStringLiteral("Fechado"),
                    supplier ? QStringLiteral("L%1").arg(day.addDays(-daysBefore).toString(QStringLiteral("yyMMdd"))) : QString(),
                    QStringLiteral("%1 S/%2").arg(QString::fromLatin1(type)).arg(number), open ? 1 : 0});
        };
        // The remainders vary quantity and price in a repeatable way. Week 5 falls 37 days back,
        // with 1200 + 2 * 250 = 1700 units at 0.18 + 0.01 = 0.19; the last week falls 114 days
        // back.
        for (int week = 0; week < 17; ++week) {
            movement(week * 7 + 2, "VFA", 1200 + (week % 3) * 250, 0, 0.18 + (week % 4) * 0.01, false);
        }
        for (int month = 0; month < 4; ++month) {
            movement(month * 30 + 12, "FT", 0, 150 + month * 25, 0.70, false);
        }
        movement(40, "VNC", 0, 200, 0.19, false);
        // The two open movements, one in and one out, give "aberto" something to show from the
        // stored table.
        movement(3, "ECF", 2000, 0, 0.19, true);
        movement(1, "GT", 0, 100, 0.70, true);

        // The stock at the end of each of the last 23 months, and two stock counts.
        for (int back = 23; back >= 1; --back) {
            // Steps back from the first of the month, a day every month has, and then takes the
            // month's real length. From 2024-03-31, one month back gives 2024-02-01 and so
            // 2024-02-29.
            const QDate first = QDate(day.year(), day.month(), 1).addMonths(-back);
            const QDate last(first.year(), first.month(), first.daysInMonth());
            // The remainder keeps the stock between 3000 and 4499: for 23 months back, 23 * 137 =
            // 3151 leaves 151, giving 3151 units at 0.18 + 2 * 0.01 = 0.20.
            runSql(db,
                   QStringLiteral("INSERT INTO article_month_ends (company, reference, year, month, day, stock, last_price, "
                                  "active, service, stamp, process) VALUES (?, 'CAF001', ?, ?, ?, ?, ?, '1', '0', ?, ?)"),
                   {company, last.year(), last.month(), last.day(), 3000 + (back * 137) % 1500, 0.18 + (back % 3) * 0.01,
                    isoStamp(last.toString(Qt::ISODate), QStringLiteral("23:59:00")), QStringLiteral("FM%1").arg(back)});
        }
        auto count = [&](int daysBefore, double quantity, double difference, const char *processed) {
            runSql(db,
                   QStringLiteral("INSERT INTO article_stock_counts (company, reference, unit, quantity, stamp, user_name, "
                                  "difference, processed, deleted) VALUES (?, 'CAF001', 'UN', ?, ?, 'Teste', ?, ?, '0')"),
                   {company, quantity,
                    isoStamp(day.addDays(-daysBefore).toString(Qt::ISODate), QStringLiteral("19:00:00")), difference,
                    QString::fromLatin1(processed)});
        };
        // One count is processed and has a negative difference, the other is pending with a
        // positive one, so both flags and both signs occur in the sample.
        count(45, 3120, -12, "1");
        count(5, 2875.5, 4.5, "0");
    }
}

} // namespace
} // namespace CatalogueMovementActions

// The first migration must stay ahead of the second, which updates a table the first creates. The
// second matches on both entity and old name, so rows that already carry the new name are left
// alone.
void registerCatalogueMovementHandlers(HandlerRegistry &registry)
{
    using namespace CatalogueMovementActions;
    // The number in "open" is what the queries filter on, while "state" is only the text shown, so
    // an insert has to set the two in agreement. The key of the month-end table refuses a second
    // row for the same article and month.
    registry.addMigration(
        {QStringLiteral("catalogue-movements-001"),
         {QStringLiteral("CREATE TABLE article_movements (id INTEGER PRIMARY KEY AUTOINCREMENT, company TEXT NOT NULL, "
                         "reference TEXT NOT NULL, entity TEXT NOT NULL, name TEXT NOT NULL, warehouse TEXT NOT NULL, "
                         "document_date TEXT NOT NULL, movement_date TEXT NOT NULL, quantity_in REAL NOT NULL, "
                         "quantity_out REAL NOT NULL, document_type TEXT NOT NULL, price REAL NOT NULL, state TEXT NOT NULL, "
                         "lot TEXT NOT NULL, document TEXT NOT NULL, open INTEGER NOT NULL)"),
          QStringLiteral("CREATE INDEX article_movements_by_article ON article_movements (company, reference, document_date)"),
          QStringLiteral("CREATE TABLE article_month_ends (company TEXT NOT NULL, reference TEXT NOT NULL, year INTEGER NOT NULL, "
                         "month INTEGER NOT NULL, day INTEGER NOT NULL, stock REAL NOT NULL, last_price REAL NOT NULL, "
                         "active TEXT NOT NULL, service TEXT NOT NULL, stamp TEXT NOT NULL, process TEXT NOT NULL, "
                         "PRIMARY KEY (company, reference, year, month))"),
          QStringLiteral("CREATE TABLE article_stock_counts (id INTEGER PRIMARY KEY AUTOINCREMENT, company TEXT NOT NULL, "
                         "reference TEXT NOT NULL, unit TEXT NOT NULL, quantity REAL NOT NULL, stamp TEXT NOT NULL, "
                         "user_name TEXT NOT NULL, difference REAL NOT NULL, processed TEXT NOT NULL, deleted TEXT NOT NULL)")},
         seedMovements});
    // Databases seeded before: the supplier's movements under the name its record has.
    registry.addMigration({QStringLiteral("catalogue-movements-002-supplier-name"),
                           {QStringLiteral("UPDATE article_movements SET name = 'Bebidas do Norte, Lda.' "
                                           "WHERE entity = 'F0001' AND name = 'Torrefa\u00e7\u00e3o do Norte, Lda.'")},
                           {}});
    // Registered as a read, so accountQuery and the helpers it calls must keep to SELECT
    // statements.
    registry.add(QStringLiteral("JQ"), QStringLiteral("Catalog.CurrentAccount.Query"), {}, HandlerRegistry::Kind::Read,
                 accountQuery);
}
