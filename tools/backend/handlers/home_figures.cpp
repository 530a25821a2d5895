// The office home page, worked out from what the company's tables hold at the moment of the read.
#include "home_figures.h"

#include "handler_context.h"
#include "office_document_rows.h"
#include "office_document_totals.h"

#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace HomeFigures {
namespace {

constexpr int kMonths = 12;

// The window of the charts: the first day of the month eleven months back, the first day of
// this month and the first day of the next one.
struct Calendar
{
    QDate today;
    QDate thisMonth;
    QDate nextMonth;
    QDate firstMonth;
};

Calendar calendarOf(const QDate &today)
{
    const QDate thisMonth(today.year(), today.month(), 1);
    return {today, thisMonth, thisMonth.addMonths(1), thisMonth.addMonths(1 - kMonths)};
}

QString iso(const QDate &day)
{
    return day.toString(Qt::ISODate);
}

// "2026-12" -> the bar's place, 0 for the oldest month; -1 outside the window.
int monthIndex(const Calendar &calendar, const QString &yearMonth)
{
    const QDate month = QDate::fromString(yearMonth.left(7) + QStringLiteral("-01"), Qt::ISODate);
    if (!month.isValid() || month < calendar.firstMonth || month >= calendar.nextMonth) {
        return -1;
    }
    return (month.year() - calendar.firstMonth.year()) * 12 + month.month() - calendar.firstMonth.month();
}

bool tableExists(const HandlerContext &context, const QString &table)
{
    return context.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"), {table}).isValid();
}

// The customer document types that are sales (debits less credits count) and those that open
// a debt of their own, as closing a document settles them.
struct SaleTypes
{
    QVariantList sales;
    QVariantList owed;
};

SaleTypes saleTypesOf(const HandlerContext &context)
{
    using OfficeDocumentTotals::Settlement;
    SaleTypes out;
    for (const Fields &row : context.rows(QStringLiteral("SELECT DISTINCT document_type FROM office_documents "
                                                         "WHERE company = ? AND side = 'C'"),
                                          {context.company()})) {
        const QString type = row.value(0).second;
        const Settlement settlement = OfficeDocumentTotals::settlementOf(type);
        if (settlement != Settlement::None) {
            out.sales.append(type);
        }
        if (settlement == Settlement::Owed) {
            out.owed.append(type);
        }
    }
    return out;
}

// "?, ?, ?" for `values`; never empty, so "IN (…)" stays valid SQL with no value to match.
QString placeholders(const QVariantList &values)
{
    if (values.isEmpty()) {
        return QStringLiteral("NULL");
    }
    QStringList marks;
    marks.fill(QStringLiteral("?"), values.size());
    return marks.join(QStringLiteral(", "));
}

// `measure` over the closed, not cancelled customer documents of `types` that also meet
// `condition`, for each month of the window.
QList<qint64> perMonth(const HandlerContext &context, const Calendar &calendar, const QVariantList &types,
                       const QString &measure, const QString &condition)
{
    QList<qint64> out(kMonths, 0);
    const QList<Fields> rows = context.rows(
        QStringLiteral("SELECT substr(issued_on, 1, 7), %1 FROM office_documents WHERE company = ? AND side = 'C' "
                       "AND closed = 1 AND annulled = 0 AND %2 AND issued_on >= ? AND issued_on < ? "
                       "AND document_type IN (")
                .arg(measure, condition)
            + placeholders(types) + QStringLiteral(") GROUP BY 1"),
        QVariantList{context.company(), iso(calendar.firstMonth), iso(calendar.nextMonth)} + types);
    for (const Fields &row : rows) {
        const int index = monthIndex(calendar, row.value(0).second);
        if (index >= 0) {
            out[index] = row.value(1).second.toLongLong();
        }
    }
    return out;
}

// Net sales per month of the window: closed customer sales that are neither cancelled, internal
// nor system documents; invoices add their debit, credit notes take their credit off.
QList<qint64> monthlySales(const HandlerContext &context, const Calendar &calendar, const QVariantList &types)
{
    return perMonth(context, calendar, types, QStringLiteral("SUM(debit_cents - credit_cents)"),
                    QStringLiteral("internal = 0 AND system = 0"));
}

// Invoices issued each month of the window that still owe something.
QList<qint64> monthlyOpenInvoices(const HandlerContext &context, const Calendar &calendar, const QVariantList &types)
{
    return perMonth(context, calendar, types, QStringLiteral("COUNT(*)"), QStringLiteral("debt_cents > 0"));
}

bool isOff(const QString &flag)
{
    const QString text = flag.trimmed().toLower();
    return text == u"0" || text == u"false" || text == u"não" || text == u"nao" || text == u"n";
}

// The company's customers by code, each with whether it is active. The record as the editor
// saved it tells customers from suppliers; a record without a type goes by its code, as new
// suppliers are numbered in the F series. The final consumer is no customer of its own.
QHash<QString, bool> customersOf(const HandlerContext &context)
{
    QHash<QString, bool> out;
    for (const Fields &row : context.rows(QStringLiteral("SELECT code, record FROM entities WHERE company = ? AND code <> '0'"),
                                          {context.company()})) {
        const QString code = row.value(0).second;
        const QJsonObject record = QJsonDocument::fromJson(row.value(1).second.toUtf8()).object();
        const QString type = record.value(QStringLiteral("Tipo_Entidade")).toString().trimmed().toUpper();
        const bool supplier = type.isEmpty() ? code.startsWith(QLatin1Char('F'), Qt::CaseInsensitive)
                                             : (type == u"S" || type == u"F");
        if (!supplier) {
            out.insert(code, !isOff(record.value(QStringLiteral("Activo")).toString()));
        }
    }
    return out;
}

// Customers whose first issued document falls in each month of the window: entities keep no
// day of their own creation, so a customer counts as new when it first buys.
QList<qint64> monthlyNewCustomers(const HandlerContext &context, const Calendar &calendar,
                                  const QHash<QString, bool> &customers)
{
    QList<qint64> out(kMonths, 0);
    for (const Fields &row : context.rows(QStringLiteral("SELECT entity, MIN(issued_on) FROM office_documents "
                                                         "WHERE company = ? AND side = 'C' AND closed = 1 AND annulled = 0 "
                                                         "GROUP BY entity"),
                                          {context.company()})) {
        const int index = monthIndex(calendar, row.value(1).second);
        if (index >= 0 && customers.contains(row.value(0).second)) {
            ++out[index];
        }
    }
    return out;
}

// A decimal the way a user may have typed it ("0,19", "0.19"); 0 when it does not read.
double decimalOf(const QString &text)
{
    bool ok = false;
    const double value = QString(text).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? value : 0.0;
}

// The average gross margin, in percent with one decimal, over the active articles whose cost is
// known: the last purchase price saved with the article, else the price of its newest purchase.
// The margin of one article is its sale price without VAT less that cost, over the former.
// Empty when no article has a cost, so the page shows no invented figure.
QString averageMargin(const HandlerContext &context)
{
    QHash<QString, double> costs;
    if (tableExists(context, QStringLiteral("article_movements"))) {
        for (const Fields &row : context.rows(QStringLiteral("SELECT reference, price FROM article_movements "
                                                             "WHERE company = ? AND quantity_in > 0 AND price > 0 "
                                                             "ORDER BY document_date, id"),
                                              {context.company()})) {
            costs.insert(row.value(0).second, row.value(1).second.toDouble());
        }
    }
    double sum = 0;
    int counted = 0;
    for (const Fields &row : context.rows(QStringLiteral("SELECT reference, price_cents, tax_rate, record FROM articles "
                                                         "WHERE company = ? AND active = 1"),
                                          {context.company()})) {
        double cost = costs.value(row.value(0).second);
        for (const QJsonValue &pair : QJsonDocument::fromJson(row.value(3).second.toUtf8()).array()) {
            const QJsonArray entry = pair.toArray();
            if (entry.size() == 2 && entry.at(0).toString() == u"Preco_Ultima_Compra"
                && decimalOf(entry.at(1).toString()) > 0) {
                cost = decimalOf(entry.at(1).toString());
            }
        }
        const double net = row.value(1).second.toDouble() / 100.0 / (1.0 + row.value(2).second.toDouble() / 100.0);
        if (cost > 0 && net > 0) {
            sum += (net - cost) / net * 100.0;
            ++counted;
        }
    }
    return counted == 0 ? QString() : QString::number(std::round(sum / counted * 10.0) / 10.0, 'f', 1);
}

// Repairs not yet in a concluded state; none where the service module has no table.
QString openServiceOrders(const HandlerContext &context)
{
    if (!tableExists(context, QStringLiteral("kivo_repairs"))) {
        return QStringLiteral("0");
    }
    return context
        .scalar(QStringLiteral("SELECT COUNT(*) FROM kivo_repairs r LEFT JOIN kivo_lists s "
                               "ON s.company = r.company AND s.list = 'Estado' AND s.code = r.state "
                               "WHERE r.company = ? AND COALESCE(s.phase, '') <> 'concluida'"),
                {context.company()})
        .toString();
}

Fields indicator(const QString &caption, const QString &group, const QString &value, const QString &unit)
{
    return {{QStringLiteral("Tipo"), QStringLiteral("Indicador")},
            {QStringLiteral("Descricao"), caption},
            {QStringLiteral("Grupo"), group},
            {QStringLiteral("Valor"), value},
            {QStringLiteral("Unidade"), unit}};
}

void appendChart(QList<Fields> &out, const Calendar &calendar, const QString &code, const QList<qint64> &values, bool money)
{
    static const QStringList months{QStringLiteral("Jan"), QStringLiteral("Fev"), QStringLiteral("Mar"), QStringLiteral("Abr"),
                                    QStringLiteral("Mai"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Ago"),
                                    QStringLiteral("Set"), QStringLiteral("Out"), QStringLiteral("Nov"), QStringLiteral("Dez")};
    for (int m = 0; m < kMonths; ++m) {
        const QDate month = calendar.firstMonth.addMonths(m);
        out.append(Fields{{QStringLiteral("Tipo"), QStringLiteral("Grafico")},
                          {QStringLiteral("Codigo"), code},
                          {QStringLiteral("Valor"), money ? OfficeDocumentRows::amount(values[m]) : QString::number(values[m])},
                          {QStringLiteral("Etiqueta"), months[month.month() - 1]}});
    }
}

} // namespace

QList<Fields> rows(const HandlerContext &context)
{
    const Calendar calendar = calendarOf(QDate::currentDate());
    const QString company = context.company();
    const SaleTypes types = saleTypesOf(context);
    const QList<qint64> sales = monthlySales(context, calendar, types.sales);
    const auto debtOf = [&context, &company](const QString &side) {
        return context
            .scalar(QStringLiteral("SELECT COALESCE(SUM(debt_cents), 0) FROM office_documents "
                                   "WHERE company = ? AND side = ? AND closed = 1 AND annulled = 0"),
                    {company, side})
            .toLongLong();
    };
    // Overdue is past its due day: an invoice due today may still be paid in time.
    const QString overdue = context
                                .scalar(QStringLiteral("SELECT COUNT(*) FROM office_documents WHERE company = ? AND side = 'C' "
                                                       "AND closed = 1 AND annulled = 0 AND debt_cents > 0 "
                                                       "AND due_on <> '' AND due_on < ?"),
                                        {company, iso(calendar.today)})
                                .toString();
    const QString today = context
                              .scalar(QStringLiteral("SELECT COUNT(*) FROM office_documents WHERE company = ? AND side = 'C' "
                                                     "AND closed = 1 AND annulled = 0 AND system = 0 AND issued_on = ?"),
                                      {company, iso(calendar.today)})
                              .toString();
    const QHash<QString, bool> customers = customersOf(context);
    const QString active = QString::number(std::count(customers.cbegin(), customers.cend(), true));

    QList<Fields> out{
        indicator(QStringLiteral("Vendas do mês"), QStringLiteral("sales"), OfficeDocumentRows::amount(sales.last()),
                  QStringLiteral("€")),
        indicator(QStringLiteral("Dívida de clientes"), QStringLiteral("debt"), OfficeDocumentRows::amount(debtOf(QStringLiteral("C"))),
                  QStringLiteral("€")),
        indicator(QStringLiteral("Crédito a fornecedores"), QStringLiteral("credit"),
                  OfficeDocumentRows::amount(debtOf(QStringLiteral("F"))), QStringLiteral("€")),
        indicator(QStringLiteral("Faturas vencidas"), QStringLiteral("warn"), overdue, QString()),
        indicator(QStringLiteral("Ordens de serviço abertas"), QStringLiteral("work"), openServiceOrders(context), QString()),
        indicator(QStringLiteral("Clientes ativos"), QString(), active, QString()),
        indicator(QStringLiteral("Documentos hoje"), QStringLiteral("sales"), today, QString()),
        indicator(QStringLiteral("Margem média"), QStringLiteral("other"), averageMargin(context), QStringLiteral("%")),
    };
    appendChart(out, calendar, QStringLiteral("VendasMensaisData"), sales, true);
    appendChart(out, calendar, QStringLiteral("DividasMensaisData"), monthlyOpenInvoices(context, calendar, types.owed), false);
    appendChart(out, calendar, QStringLiteral("ClientesNovosData"), monthlyNewCustomers(context, calendar, customers), false);
    return out;
}

} // namespace HomeFigures
