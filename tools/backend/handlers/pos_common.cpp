/*
 * Holds the point of sale's tables and the steps its handlers share, from opening a ticket to
 * issuing its document. Lines are added to a company's open ticket and priced by one charge
 * function, whose cents feed the line rows, the ticket totals and the issued document, so they
 * agree. Amounts are whole cents with tax included, and become decimal text only at the edges. A
 * ticket has status 'A' while open and 'F' once closed; handlers call requireTicket before they
 * change one. Refusals are thrown as HandlerError, while lookups that may fail return an empty
 * optional.
 */
#include "pos_common.h"

#include "field_rule_words.h"
#include "platform/field_rules.h"
#include "pos/models/pos_line_charge.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>

// These are the statements of migration pos-001. Columns such as image, barcode, taken_quantity
// and taken_cents are not here because later migrations add them with ALTER TABLE.
QStringList posSchema()
{
    // The order of the list matters: SQLite creates sqlite_sequence with the first AUTOINCREMENT
    // table, so the tickets table has to come before the insert that sets its counter. The UNIQUE
    // key on documents is the last guard against giving one number of a series twice.
    return {
        QStringLiteral("CREATE TABLE pos_config (company TEXT PRIMARY KEY REFERENCES companies(code), "
                       "document_type TEXT NOT NULL, tables INTEGER NOT NULL, terminal TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE document_types (company TEXT NOT NULL REFERENCES companies(code), code TEXT NOT NULL, "
                       "description TEXT NOT NULL, requires_tax_id INTEGER NOT NULL, fiscal INTEGER NOT NULL, "
                       "PRIMARY KEY (company, code))"),
        QStringLiteral("CREATE TABLE series (company TEXT NOT NULL, document_type TEXT NOT NULL, series TEXT NOT NULL, "
                       "validation_code TEXT NOT NULL, next_number INTEGER NOT NULL, "
                       "PRIMARY KEY (company, document_type, series))"),
        QStringLiteral("CREATE TABLE categories (company TEXT NOT NULL REFERENCES companies(code), code TEXT NOT NULL, "
                       "description TEXT NOT NULL, position INTEGER NOT NULL, red INTEGER NOT NULL, "
                       "green INTEGER NOT NULL, blue INTEGER NOT NULL, PRIMARY KEY (company, code))"),
        QStringLiteral("CREATE TABLE articles (company TEXT NOT NULL REFERENCES companies(code), reference TEXT NOT NULL, "
                       "description TEXT NOT NULL, category TEXT NOT NULL, price_cents INTEGER NOT NULL, "
                       "tax_rate INTEGER NOT NULL, exemption TEXT NOT NULL, position INTEGER NOT NULL, "
                       "PRIMARY KEY (company, reference))"),
        QStringLiteral("CREATE TABLE warehouses (company TEXT NOT NULL, code TEXT NOT NULL, description TEXT NOT NULL, "
                       "PRIMARY KEY (company, code))"),
        QStringLiteral("CREATE TABLE sellers (company TEXT NOT NULL, code TEXT NOT NULL, name TEXT NOT NULL, "
                       "PRIMARY KEY (company, code))"),
        QStringLiteral("CREATE TABLE tickets (id INTEGER PRIMARY KEY AUTOINCREMENT, company TEXT NOT NULL, "
                       "table_no TEXT NOT NULL, document_type TEXT NOT NULL, status TEXT NOT NULL, "
                       "opened_at TEXT NOT NULL, entity TEXT NOT NULL DEFAULT '', tax_id TEXT NOT NULL DEFAULT '', "
                       "name TEXT NOT NULL DEFAULT '', email TEXT NOT NULL DEFAULT '')"),
        // Ticket numbers start at 1001, so they never look like table numbers.
        QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES ('tickets', 1000)"),
        QStringLiteral("CREATE TABLE ticket_lines (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "ticket INTEGER NOT NULL REFERENCES tickets(id), line_no INTEGER NOT NULL, "
                       "reference TEXT NOT NULL, description TEXT NOT NULL, quantity REAL NOT NULL, "
                       "unit_cents INTEGER NOT NULL, tax_rate INTEGER NOT NULL, discount REAL NOT NULL, "
                       "exemption TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE ticket_payments (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "ticket INTEGER NOT NULL REFERENCES tickets(id), payment_type TEXT NOT NULL, "
                       "method TEXT NOT NULL, amount_cents INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE documents (id INTEGER PRIMARY KEY AUTOINCREMENT, company TEXT NOT NULL, "
                       "ticket INTEGER NOT NULL REFERENCES tickets(id), document_type TEXT NOT NULL, "
                       "series TEXT NOT NULL, number INTEGER NOT NULL, issued_at TEXT NOT NULL, atcud TEXT NOT NULL, "
                       "hash TEXT NOT NULL, qr TEXT NOT NULL, customer_name TEXT NOT NULL, "
                       "customer_tax_id TEXT NOT NULL, email TEXT NOT NULL, net_cents INTEGER NOT NULL, "
                       "tax_cents INTEGER NOT NULL, total_cents INTEGER NOT NULL, payment_type TEXT NOT NULL, "
                       "source_reference TEXT NOT NULL, reason TEXT NOT NULL, "
                       "UNIQUE (company, document_type, series, number))"),
        QStringLiteral("CREATE TABLE entry_lines (id INTEGER PRIMARY KEY AUTOINCREMENT, company TEXT NOT NULL, "
                       "table_no TEXT NOT NULL, reference TEXT NOT NULL, quantity REAL NOT NULL)"),
        QStringLiteral("CREATE TABLE order_cards (company TEXT NOT NULL, card TEXT NOT NULL, name TEXT NOT NULL, "
                       "phone TEXT NOT NULL, PRIMARY KEY (company, card))"),
    };
}

namespace PosCommon {

namespace {
// Local time without a zone, in a form that sorts as text in time order.
QString now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Every charge in this file goes through here, so all of them round in the same way.
qint64 lineTotal(double quantity, qint64 unitCents, double discount)
{
    return PosLineCharge::cents(quantity, unitCents, discount);
}

// Takes the tax out of an amount that includes it: 1230 at 23 percent gives 1000, and at rate 0
// the total comes back unchanged. Callers get the tax as total minus net and not by a second
// rounding, so the two parts always add up to the total.
qint64 netOf(qint64 total, int rate)
{
    return qint64(std::llround(double(total) * 100.0 / (100.0 + rate)));
}

// The ticket's general discount, in percent (0 without one).
double generalDiscountOf(const HandlerContext &context, qint64 ticket)
{
    return context.scalar(QStringLiteral("SELECT discount FROM tickets WHERE id = ?"), {ticket}).toDouble();
}

// Money as the back end holds it: whole cents, any sign, up to a hundred thousand million.
FieldRules::NumberRule moneyRule(bool asTyped)
{
    // The limits are given as text, so they stay exact. Multiplied into cents, the largest amount
    // still fits easily into 64 bits.
    FieldRules::NumberRule rule;
    rule.minimum = QStringLiteral("-99999999999.99");
    rule.maximum = QStringLiteral("99999999999.99");
    rule.decimals = 2;
    rule.decimalsAsTyped = asTyped;
    return rule;
}

// "-12.5" (as FieldRules gives it: a point, at most two decimals) -> -1250.
qint64 centsOfDecimal(const QString &value)
{
    // The sign is taken off first because the whole part of "-0.50" would read as plain 0 and lose
    // it. The conversion uses integers throughout, so no binary fraction can shift a cent.
    const bool negative = value.startsWith(QLatin1Char('-'));
    const QString digits = negative ? value.mid(1) : value;
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? digits : digits.left(point);
    const QString fraction = point < 0 ? QString() : digits.mid(point + 1);
    // A short fraction is filled up on the right: "12.5" has "5", which becomes "50" and gives
    // 1250. Without a point the fraction is empty and counts as "00".
    const qint64 out = whole.toLongLong() * 100 + fraction.leftJustified(2, QLatin1Char('0')).toLongLong();
    return negative ? -out : out;
}

QString stored(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}
} // namespace

// The sign is written apart because -5 / 100 is 0 in integer division and would drop it; -5 gives
// "-0.05". The cents are padded to two digits, so 1205 gives "12.05" and not "12.5". The separator
// is a point whatever the system's locale.
QString money(qint64 cents)
{
    const QString sign = cents < 0 ? QStringLiteral("-") : QString();
    const qint64 a = std::llabs(cents);
    return sign + QStringLiteral("%1.%2").arg(a / 100).arg(a % 100, 2, 10, QLatin1Char('0'));
}

// Gives no value both for text the rule refuses and for blank text. That differs from decimal
// below, where blank means zero, so a caller can tell a missing amount from a typed 0.
std::optional<qint64> cents(const QString &text, bool asTyped)
{
    const FieldRules::Checked read = FieldRules::number(text, moneyRule(asTyped));
    if (!read.ok() || read.value.isEmpty()) {
        return std::nullopt;
    }
    return centsOfDecimal(read.value);
}

// Explains to the user why cents gave no value. It must be called with the same asTyped, or the
// words could describe another rule than the one that refused. Blank text has its own message
// because cents tests for it apart from the rule.
QString centsProblem(const QString &text, bool asTyped)
{
    if (text.trimmed().isEmpty()) {
        return QStringLiteral("Escreva um número, por exemplo 12,50.");
    }
    return fieldRuleWords(FieldRules::number(text, moneyRule(asTyped)));
}

// For quantities and percentages. Blank text is a valid zero and only unreadable or out-of-range
// text gives no value, so callers that need a positive number must check for it themselves.
std::optional<double> decimal(const QString &text, int decimals)
{
    if (text.trimmed().isEmpty()) {
        return 0.0;
    }
    FieldRules::NumberRule rule;
    rule.minimum = QStringLiteral("-9999999999");
    rule.maximum = QStringLiteral("9999999999");
    rule.decimals = decimals;
    rule.decimalsAsTyped = false;
    const FieldRules::Checked read = FieldRules::number(text, rule);
    if (!read.ok()) {
        return std::nullopt;
    }
    return read.value.toDouble();
}

// Joins a line's own discount with the ticket's general one into the single percentage that the
// line's discount column stores and is charged with. The line's own part is kept apart in
// line_discount.
double composedDiscount(double linePercent, double generalPercent)
{
    return PosLineCharge::composedPercent(linePercent, generalPercent);
}

// A blank code counts as cash. Codes are compared without regard to case, but an unknown one comes
// back as it was typed, only trimmed, so a payment type not listed here still has a readable name.
QString paymentDescription(const QString &code)
{
    const QString upper = code.trimmed().toUpper();
    if (upper.isEmpty() || upper == u"N") {
        return QStringLiteral("Numerário");
    }
    if (upper == u"M" || upper == u"MB") {
        return QStringLiteral("Multibanco");
    }
    if (upper == u"V") {
        return QStringLiteral("Visa");
    }
    if (upper == u"C") {
        return QStringLiteral("Cheque");
    }
    return code.trimmed();
}

// Short where that loses nothing, exact where it would: 12.5 stays "12.5", while a third of a
// hundred cut to "33.333" reads back as another number and is therefore written with all the
// digits it needs.
QString percent(double value)
{
    const QString text = quantity(value);
    // Every digit when three decimals would not read back as the same number: the point of
    // sale charges a part of a line from it.
    return text.toDouble() == value ? text : QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// For a quantity of which nothing has been charged before. A stored line should go through the
// overload below, which takes earlier partial closes into account.
qint64 chargeOf(double quantity, qint64 unitCents, double discount)
{
    return lineTotal(quantity, unitCents, discount);
}

// The full original quantity is charged again and what was already issued is taken off, instead of
// charging the open quantity alone. If the whole comes to 119 cents and 59 were taken, 60 remain,
// even where the rest by itself would round to 59. So the parts of a split line always add up to
// the whole.
qint64 chargeOf(const LineCharge &line)
{
    return lineTotal(line.takenQuantity + line.quantity, line.unitCents, line.discount) - line.takenCents;
}

// The order of these columns is a contract with lineChargeAt, which reads them by position. A
// caller may select other columns before them and pass the index of the first one; the table name
// is for queries that join.
QString lineChargeColumns(const QString &table)
{
    const QString p = table.isEmpty() ? QString() : table + QLatin1Char('.');
    return QStringLiteral("%1quantity, %1unit_cents, %1discount, %1taken_quantity, %1taken_cents").arg(p);
}

// Reads the five columns in the order lineChargeColumns writes them. The values fill LineCharge by
// position, so a change to the struct's fields, the column list or this function needs the other
// two to follow.
LineCharge lineChargeAt(const QSqlQuery &query, int first)
{
    return {query.value(first).toDouble(), query.value(first + 1).toLongLong(), query.value(first + 2).toDouble(),
            query.value(first + 3).toDouble(), query.value(first + 4).toLongLong()};
}

// A value within a billionth of a whole number is written as that number, so 2.9999999999 left by
// subtracting quantities shows as "3". Others are rounded to three decimals without closing zeros:
// 1.25 gives "1.25", not "1.250".
QString quantity(double value)
{
    if (std::fabs(value - std::round(value)) < 1e-9) {
        return QString::number(qint64(std::llround(value)));
    }
    QString text = QString::number(value, 'f', 3);
    while (text.endsWith(QLatin1Char('0'))) {
        text.chop(1);
    }
    return text;
}

// Each row becomes one Table record. The whole content goes out through mobEscaped; plainRows
// builds the same content but sends it through mob, so the two are not interchangeable for a
// client that expects one of them.
SoapReply rows(const QList<Fields> &rows)
{
    QByteArray content = "<NewDataSet>";
    for (const Fields &row : rows) {
        content += SoapReply::record(row, QStringLiteral("Table"));
    }
    return SoapReply::mobEscaped(content + "</NewDataSet>");
}

// Without rows the reply is still a well-formed, empty NewDataSet.
SoapReply plainRows(const QList<Fields> &rows)
{
    QByteArray content = "<NewDataSet>";
    for (const Fields &row : rows) {
        content += SoapReply::record(row, QStringLiteral("Table"));
    }
    return SoapReply::mob(content + "</NewDataSet>");
}

// The usual answer of a write: a single Table record without the NewDataSet around it. It returns
// the request's ComId, and the handler's own fields follow the status.
SoapReply ack(const HandlerContext &context, const Fields &extra)
{
    Fields row{{QStringLiteral("Status"), QStringLiteral("OK")}, {QStringLiteral("ComId"), context.request().comId}};
    row += extra;
    return SoapReply::mob(SoapReply::record(row, QStringLiteral("Table")));
}

// A table can have more than one open ticket, for instance while a partial close is issuing its
// own, so the newest one is taken. The company is part of the condition because table numbers
// repeat between companies.
std::optional<qint64> openTicket(const HandlerContext &context, const QString &table)
{
    const QVariant id = context.scalar(
        QStringLiteral("SELECT id FROM tickets WHERE company = ? AND table_no = ? AND status = 'A' ORDER BY id DESC LIMIT 1"),
        {context.company(), table});
    return id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
}

// Returns the table's open ticket if it has one, so repeated calls do not pile up tickets.
qint64 openOrCreateTicket(const HandlerContext &context, const QString &table)
{
    if (const std::optional<qint64> id = openTicket(context, table)) {
        return *id;
    }
    const QString type =
        context.scalar(QStringLiteral("SELECT document_type FROM pos_config WHERE company = ?"), {context.company()})
            .toString();
    // The type comes from the company's configuration, or "FS" when there is none. The columns not
    // named here, among them the customer's, start with their table defaults.
    return context
        .exec(QStringLiteral("INSERT INTO tickets (company, table_no, document_type, status, opened_at) "
                             "VALUES (?, ?, ?, 'A', ?)"),
              {context.company(), table, type.isEmpty() ? QStringLiteral("FS") : type, now()})
        .lastInsertId()
        .toLongLong();
}

// The company is part of the lookup, so a number belonging to another company is treated like one
// that does not exist. Text that is not a whole number also gives no value. The ticket's status is
// not looked at.
std::optional<qint64> ticketOfCompany(const HandlerContext &context, const QString &number)
{
    bool ok = false;
    const qint64 id = number.trimmed().toLongLong(&ok);
    if (!ok) {
        return std::nullopt;
    }
    const QVariant found =
        context.scalar(QStringLiteral("SELECT id FROM tickets WHERE id = ? AND company = ?"), {id, context.company()});
    return found.isValid() ? std::optional<qint64>(id) : std::nullopt;
}

// The gate for handlers that work on one ticket: it returns a valid id or throws. A missing ticket
// and a closed one have different error codes, and both messages repeat the number as the client
// sent it.
qint64 requireTicket(const HandlerContext &context, const QString &number, bool mustBeOpen)
{
    const std::optional<qint64> ticket = ticketOfCompany(context, number);
    if (!ticket) {
        throw HandlerError(QStringLiteral("Erro_Talao_Inexistente"), QStringLiteral("Talão %1 inexistente.").arg(number));
    }
    // The status is read only when the caller means to change the ticket; any status other than
    // 'A' counts as closed.
    if (mustBeOpen
        && context.scalar(QStringLiteral("SELECT status FROM tickets WHERE id = ?"), {*ticket}).toString() != u"A") {
        throw HandlerError(QStringLiteral("Erro_Talao_Fechado"), QStringLiteral("O talão %1 já está fechado.").arg(number));
    }
    return *ticket;
}

QString articleReference(const HandlerContext &context, const QString &code)
{
    // References are tried first, so a code that is one article's reference and another's barcode
    // means the reference.
    const QString trimmed = code.trimmed();
    if (context.scalar(QStringLiteral("SELECT COUNT(*) FROM articles WHERE company = ? AND reference = ?"),
                       {context.company(), trimmed})
            .toInt()
        > 0) {
        return trimmed;
    }
    // A scanner types the barcode where the reference goes.
    const QString byBarcode =
        context
            .scalar(QStringLiteral("SELECT reference FROM articles WHERE company = ? AND barcode = ? AND barcode <> '' "
                                   "ORDER BY reference LIMIT 1"),
                    {context.company(), trimmed})
            .toString();
    // An unknown code is returned as typed and not reported here, so that the caller's own error
    // can name it. Articles without a barcode hold an empty one, which the query leaves out;
    // otherwise a blank code would find one of them. For a barcode used twice, the lowest
    // reference wins every time.
    return byBarcode.isEmpty() ? trimmed : byBarcode;
}

// The article's description, price, tax rate and exemption are copied onto the line, so a later
// change to the article does not alter open tickets. A given unitCents replaces the catalogue
// price, including when it is zero. The ticket's status is not checked here; that is up to the
// caller.
void addLine(const HandlerContext &context, qint64 ticket, const QString &code, double quantity,
             std::optional<qint64> unitCents, double discountPercent)
{
    const QString reference = articleReference(context, code);
    QSqlQuery article = context.exec(
        QStringLiteral("SELECT description, price_cents, tax_rate, exemption FROM articles WHERE company = ? AND reference = ?"),
        {context.company(), reference});
    if (!article.next()) {
        throw HandlerError(QStringLiteral("Erro_Artigo_Inexistente"),
                           QStringLiteral("O artigo %1 não existe.").arg(reference));
    }
    // Written as a negation so that a quantity that is not a number is refused too. Both ends of
    // the discount, 0 and 100, are allowed.
    if (!(quantity > 0) || quantity > 999999 || discountPercent < 0 || discountPercent > 100) {
        throw HandlerError(QStringLiteral("Erro_Quantidade"), QStringLiteral("Quantidade ou desconto inválido."));
    }
    const int lineNo =
        context.scalar(QStringLiteral("SELECT COALESCE(MAX(line_no), 0) + 1 FROM ticket_lines WHERE ticket = ?"), {ticket})
            .toInt();
    // A general discount already on the ticket applies to a line added later as well.
    const double applied = composedDiscount(discountPercent, generalDiscountOf(context, ticket));
    // Two discounts are stored: the composed one, from which the charge is made, and the line's
    // own as given. lineRows needs both to show which share comes from the general discount.
    context.exec(QStringLiteral("INSERT INTO ticket_lines (ticket, line_no, reference, description, quantity, unit_cents, "
                                "tax_rate, discount, exemption, line_discount) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {ticket, lineNo, reference, article.value(0), quantity,
                  unitCents.value_or(article.value(1).toLongLong()), article.value(2), applied, article.value(3),
                  discountPercent});
}

// Takes the quantity from the newest lines of the article first. With 2 on the newest line and 3
// on an older one, removing 4 deletes the newest and leaves 1 on the other. Asking for more than
// the ticket holds removes every line of the article without an error; only an article that is not
// there at all is refused.
void removeQuantity(const HandlerContext &context, qint64 ticket, const QString &code, double quantity)
{
    const QString reference = articleReference(context, code);
    double left = quantity;
    QSqlQuery lines = context.exec(
        QStringLiteral("SELECT id, quantity FROM ticket_lines WHERE ticket = ? AND reference = ? ORDER BY id DESC"),
        {ticket, reference});
    // The lines are collected before any is changed, so the loop below does not delete or update
    // rows that the query is still stepping through.
    QList<std::pair<qint64, double>> found;
    while (lines.next()) {
        found.append({lines.value(0).toLongLong(), lines.value(1).toDouble()});
    }
    if (found.isEmpty()) {
        throw HandlerError(QStringLiteral("Erro_Linha_Inexistente"),
                           QStringLiteral("O artigo %1 não está no talão.").arg(reference));
    }
    for (const auto &[id, have] : found) {
        if (left <= 0) {
            break;
        }
        // The tolerance deletes a line whose rest would be only floating-point noise.
        if (have <= left + 1e-9) {
            context.exec(QStringLiteral("DELETE FROM ticket_lines WHERE id = ?"), {id});
        } else {
            // Only the open quantity changes. What a partial close has already taken stays on the
            // line, so chargeOf goes on subtracting it.
            context.exec(QStringLiteral("UPDATE ticket_lines SET quantity = ? WHERE id = ?"), {have - left, id});
        }
        // After a partly used line this goes below zero, for example 2 - 3 = -1, and that ends the
        // loop at the next line.
        left -= have;
    }
}

// Each line is rounded by itself and the rounded cents are summed, so the total equals the sum of
// the line totals shown by lineRows. Net, tax and rate sums come from the same per-line figures. A
// ticket without lines gives zeros and no rates.
Totals ticketTotals(const HandlerContext &context, qint64 ticket)
{
    Totals totals;
    QSqlQuery lines = context.exec(
        QStringLiteral("SELECT tax_rate, ") + lineChargeColumns() + QStringLiteral(" FROM ticket_lines WHERE ticket = ?"),
        {ticket});
    while (lines.next()) {
        const int rate = lines.value(0).toInt();
        const LineCharge line = lineChargeAt(lines, 1);
        const qint64 total = chargeOf(line);
        const qint64 net = netOf(total, rate);
        totals.total += total;
        totals.net += net;
        totals.tax += total - net;
        // The discount is stated without tax, as the difference between two net amounts. A line of
        // 1230 at 23 percent has a net of 1000; with 10 percent off it charges 1107, net 900, so
        // the discount is 100.
        totals.discount += netOf(lineTotal(line.quantity, line.unitCents, 0), rate) - net;
        // Rates are held in hundredths, so 23 percent is looked up as 2300.
        auto at = std::find_if(totals.rates.begin(), totals.rates.end(),
                               [rate](const FiscalQr::Rate &r) { return r.rateHundredths == rate * 100; });
        if (at == totals.rates.end()) {
            // A new rate is inserted at its sorted place, which keeps the list ascending even
            // though the lines are read in no particular order. Insert returns the position of the
            // new element, so the sums below reach it in either case.
            at = totals.rates.insert(std::lower_bound(totals.rates.begin(), totals.rates.end(), rate * 100,
                                                      [](const FiscalQr::Rate &r, qint64 v) { return r.rateHundredths < v; }),
                                     FiscalQr::Rate{rate * 100, 0, 0});
        }
        at->baseCents += net;
        at->taxCents += total - net;
    }
    return totals;
}

// The ticket's header fields with its total worked out now from the lines, since no total is
// stored on the ticket. An unknown id gives an empty row.
Fields ticketRow(const HandlerContext &context, qint64 ticket)
{
    QSqlQuery row = context.exec(
        QStringLiteral("SELECT table_no, document_type, status, opened_at, entity, tax_id, name, email FROM tickets "
                       "WHERE id = ?"),
        {ticket});
    if (!row.next()) {
        return {};
    }
    const Totals totals = ticketTotals(context, ticket);
    const bool closed = row.value(2).toString() == u"F";
    // lineRows reads Mesa and Data_Talao from this row by position, as fields 1 and 3, so a field
    // added among the first four would break it. Add new ones at the end.
    return {{QStringLiteral("Talao"), QString::number(ticket)},
            {QStringLiteral("Mesa"), stored(row.value(0))},
            {QStringLiteral("Tipo_Documento"), stored(row.value(1))},
            {QStringLiteral("Data_Talao"), stored(row.value(3))},
            {QStringLiteral("Estado"), stored(row.value(2))},
            {QStringLiteral("Fechado"), closed ? QStringLiteral("1") : QStringLiteral("0")},
            {QStringLiteral("Anulado"), QStringLiteral("0")},
            {QStringLiteral("Entidade"), stored(row.value(4))},
            {QStringLiteral("Contribuinte"), stored(row.value(5))},
            {QStringLiteral("Nome"), stored(row.value(6))},
            {QStringLiteral("Email"), stored(row.value(7))},
            {QStringLiteral("Valor_Total"), money(totals.total)},
            {QStringLiteral("Desconto_Geral"), percent(generalDiscountOf(context, ticket))}};
}

// One row per line of the ticket, each repeating the table, date and customer of the header, so a
// client can print from these rows alone. A line without a stored line_discount counts its whole
// discount as its own.
QList<Fields> lineRows(const HandlerContext &context, qint64 ticket)
{
    QList<Fields> out;
    const Fields header = ticketRow(context, ticket);
    QSqlQuery lines = context.exec(
        QStringLiteral("SELECT id, line_no, reference, description, quantity, unit_cents, discount, tax_rate, exemption, "
                       "COALESCE(line_discount, discount), taken_quantity, taken_cents FROM ticket_lines "
                       "WHERE ticket = ? ORDER BY line_no, id"),
        {ticket});
    const double ticketGeneral = generalDiscountOf(context, ticket);
    // Greater than zero only when the general discount was entered as an amount of money.
    const qint64 typedAmount =
        context.scalar(QStringLiteral("SELECT discount_cents FROM tickets WHERE id = ?"), {ticket}).toLongLong();
    while (lines.next()) {
        const double qty = lines.value(4).toDouble();
        // Each line states the general discount it is charged under: the ticket's, or for a
        // line that moved in from another table or carries a share of an amount, its own.
        const double charged = lines.value(6).toDouble();
        const double own = lines.value(9).toDouble();
        double general = ticketGeneral;
        // An exact comparison is fine here because addLine stored the value from the same function
        // with the same inputs; any difference means the line was charged under another general
        // discount.
        if (composedDiscount(own, ticketGeneral) != charged) {
            // Solves the composition for the general part. A line with 10 percent of its own,
            // charged at 28, gives 100 - 72 * 100 / 90 = 20. With an own discount of 100 nothing
            // is left for a general one to act on, and the division would be by zero, so it is
            // shown as 0.
            general = own < 100 ? 100.0 - (100.0 - charged) * 100.0 / (100.0 - own) : 0.0;
            // Rounding noise around zero is cleared, because percent would otherwise write out all
            // its digits.
            if (std::abs(general) < 1e-9) {
                general = 0;
            }
        }
        const qint64 total = chargeOf(LineCharge{qty, lines.value(5).toLongLong(), charged, lines.value(10).toDouble(),
                                                 lines.value(11).toLongLong()});
        const int rate = lines.value(7).toInt();
        const qint64 net = netOf(total, rate);
        // Valor is the unit price with tax, while Valor_Linha is the line's net amount and
        // Valor_Linha_Total the charge with tax. Numero_Linha_Documento is the row's id, which
        // POS.PartialClose expects back to name a line.
        Fields row{{QStringLiteral("Talao"), QString::number(ticket)},
                   {QStringLiteral("Mesa"), header.value(1).second},
                   {QStringLiteral("Numero_Linha"), lines.value(1).toString()},
                   {QStringLiteral("Numero_Linha_Documento"), lines.value(0).toString()},
                   {QStringLiteral("Referencia"), lines.value(2).toString()},
                   {QStringLiteral("Descricao"), lines.value(3).toString()},
                   {QStringLiteral("Quantidade"), quantity(qty)},
                   {QStringLiteral("Valor"), money(lines.value(5).toLongLong())},
                   {QStringLiteral("Desconto"), percent(lines.value(9).toDouble())},
                   {QStringLiteral("Desconto_Geral"), percent(general)},
                   {QStringLiteral("Valor_Linha"), money(net)},
                   {QStringLiteral("Valor_Imposto"), money(total - net)},
                   {QStringLiteral("Valor_Linha_Total"), money(total)},
                   {QStringLiteral("Iva"), QString::number(rate)},
                   {QStringLiteral("Lei"), lines.value(8).toString()},
                   {QStringLiteral("Data_Talao"), header.value(3).second}};
        if (typedAmount > 0) {
            // The general discount was typed as an amount: the paper says so, not a percentage.
            row.append({QStringLiteral("Desconto_Geral_Valor"), money(typedAmount)});
        }
        // Only the customer's four fields are taken from the header; its total and state are left
        // out.
        for (const auto &[name, value] : header) {
            if (name == u"Entidade" || name == u"Contribuinte" || name == u"Nome" || name == u"Email") {
                row.append({name, value});
            }
        }
        out.append(row);
    }
    return out;
}

// Turns a ticket into a numbered document in a fixed order: every check first, then the number,
// the totals, the chained hash, the QR text, the stored row and last the closing of the ticket. It
// does not check that the ticket is open or paid; the callers do that beforehand.
qint64 issueDocument(const HandlerContext &context, const Issue &issue)
{
    QSqlQuery type = context.exec(
        QStringLiteral("SELECT requires_tax_id, fiscal FROM document_types WHERE company = ? AND code = ?"),
        {context.company(), issue.documentType});
    if (!type.next()) {
        throw HandlerError(QStringLiteral("Erro_Talao_Serie_Nula"),
                           QStringLiteral("Tipo de documento %1 desconhecido.").arg(issue.documentType));
    }
    // The close may leave out what Pos.Vat already put on the ticket.
    QSqlQuery onTicket = context.exec(QStringLiteral("SELECT tax_id, name, email FROM tickets WHERE id = ?"), {issue.ticket});
    // Each of the three customer details is taken from the request when filled in there, else from
    // the ticket, independently of the others.
    onTicket.next();
    const QString taxId = issue.taxId.trimmed().isEmpty() ? onTicket.value(0).toString() : issue.taxId.trimmed();
    const QString name = issue.name.trimmed().isEmpty() ? onTicket.value(1).toString() : issue.name.trimmed();
    const QString email = issue.email.trimmed().isEmpty() ? onTicket.value(2).toString() : issue.email.trimmed();
    // The number 999999990 counts the same as none: a type that requires a tax number refuses it,
    // and the QR text gets an empty one. The document row still stores it as it was given.
    const bool genericTaxId = taxId.isEmpty() || taxId == u"999999990";
    if (type.value(0).toInt() == 1 && genericTaxId) {
        throw HandlerError(QStringLiteral("Erro_Talao_Contribuinte_Obrigatorio"),
                           QStringLiteral("O documento %1 exige o NIF do cliente.").arg(issue.documentType));
    }
    // A credit note has to name the document it corrects and say why. The source may have been
    // left empty on purpose by issueFromRequest when the request gave only part of it.
    if (issue.documentType == u"NC" && (issue.sourceReference.trimmed().isEmpty() || issue.reason.trimmed().isEmpty())) {
        throw HandlerError(QStringLiteral("Erro_Nota_Credito_Referencia_Obrigatoria"),
                           QStringLiteral("A nota de crédito exige o documento de origem e o motivo."));
    }
    const QString series = issue.series.trimmed().isEmpty() ? QStringLiteral("A") : issue.series.trimmed();
    QSqlQuery numbering = context.exec(
        QStringLiteral("SELECT next_number, validation_code, active FROM series WHERE company = ? AND document_type = ? "
                       "AND series = ?"),
        {context.company(), issue.documentType, series});
    if (!numbering.next()) {
        throw HandlerError(QStringLiteral("Erro_Talao_Serie_Nula"),
                           QStringLiteral("A série %1 de %2 não existe.").arg(series, issue.documentType));
    }
    // A series switched off in the administration issues nothing, and a fiscal one only once
    // the tax authority gave it the validation code of its ATCUD.
    if (numbering.value(2).toInt() != 1) {
        throw HandlerError(QStringLiteral("Erro_Serie_Inativa"),
                           QStringLiteral("A série %1 de %2 está inativa.").arg(series, issue.documentType));
    }
    if (type.value(1).toInt() == 1 && numbering.value(1).toString().isEmpty()) {
        throw HandlerError(QStringLiteral("Erro_Serie_Nao_Comunicada"),
                           QStringLiteral("A série %1 de %2 ainda não foi comunicada à AT.").arg(series, issue.documentType));
    }
    // The last check before a number is used up, so an empty ticket leaves no gap in the series.
    if (!context.scalar(QStringLiteral("SELECT COUNT(*) FROM ticket_lines WHERE ticket = ?"), {issue.ticket}).toInt()) {
        throw HandlerError(QStringLiteral("Erro_Talao_Vazio"), QStringLiteral("O talão não tem linhas."));
    }
    // next_number is the number to give now, read before the update below raises it: with 12
    // stored, this document becomes 12 and the series moves on to 13.
    const qint64 number = numbering.value(0).toLongLong();
    const QString validation = numbering.value(1).toString();
    context.exec(QStringLiteral("UPDATE series SET next_number = next_number + 1 WHERE company = ? AND document_type = ? "
                                "AND series = ?"),
                 {context.company(), issue.documentType, series});

    // Computed once and used for the hash, the QR text and the stored row, so the three cannot
    // state different amounts. The same holds for the time of issue taken next.
    const Totals totals = ticketTotals(context, issue.ticket);
    const QDateTime issuedAt = QDateTime::currentDateTime();
    const QString documentNumber = QStringLiteral("%1 %2/%3").arg(issue.documentType, series).arg(number);
    const QString atcud = validation + QLatin1Char('-') + QString::number(number);
    // Read before the new document is inserted, or it would find itself. The chain runs separately
    // for each company, type and series, and the first document of a series continues from an
    // empty hash.
    const QString previousHash = context
                                     .scalar(QStringLiteral("SELECT hash FROM documents WHERE company = ? AND "
                                                            "document_type = ? AND series = ? ORDER BY number DESC LIMIT 1"),
                                             {context.company(), issue.documentType, series})
                                     .toString();
    // The chained signature of the sample: a digest of the document and the previous one.
    const QByteArray digest =
        QCryptographicHash::hash((issuedAt.toString(Qt::ISODate) + QLatin1Char(';') + documentNumber + QLatin1Char(';')
                                  + money(totals.total) + QLatin1Char(';') + previousHash)
                                     .toUtf8(),
                                 QCryptographicHash::Sha256)
            .toBase64();
    const QString hash = QString::fromLatin1(digest);
    // Picks the 1st, 11th, 21st and 31st characters for the QR text. A SHA-256 digest has 32 bytes
    // and its base64 text 44 characters, so these positions always exist.
    const QString hashChars = QString(hash.at(0)) + hash.at(10) + hash.at(20) + hash.at(30);
    const QString companyTaxId =
        context.scalar(QStringLiteral("SELECT tax_id FROM companies WHERE code = ?"), {context.company()}).toString();
    const QString qr = FiscalQr::text({companyTaxId, genericTaxId ? QString() : taxId, issue.documentType, false,
                                       issuedAt.date(), documentNumber, atcud, totals.rates, totals.tax, totals.total,
                                       hashChars});
    // The amounts and the customer are stored on the document itself, so it does not depend on the
    // ticket's later state. The values must follow the order of the column list.
    const qint64 id =
        context
            .exec(QStringLiteral("INSERT INTO documents (company, ticket, document_type, series, number, issued_at, atcud, "
                                 "hash, qr, customer_name, customer_tax_id, email, net_cents, tax_cents, total_cents, "
                                 "payment_type, source_reference, reason, discount_cents) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {context.company(), issue.ticket, issue.documentType, series, number,
                   issuedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), atcud, hash, qr, name, taxId, email,
                   totals.net, totals.tax, totals.total, issue.paymentType,
                   issue.sourceReference, issue.reason, totals.discount})
            .lastInsertId()
            .toLongLong();
    // Only a fiscal type closes the ticket, and the customer details actually used are then
    // written back to it. Any other type leaves the ticket open and unchanged, so a caller that
    // wants it closed, as the table preview does, has to do that itself.
    if (type.value(1).toInt() == 1) {
        context.exec(QStringLiteral("UPDATE tickets SET status = 'F', tax_id = ?, name = ?, email = ? WHERE id = ?"),
                     {taxId, name, email, issue.ticket});
    }
    return id;
}

} // namespace PosCommon
