#pragma once

// What the point-of-sale handlers share: the schema and sample data, money texts, the
// reply forms the point of sale reads and the ticket rules (open ticket of a table, lines,
// totals, issuing a document).

#include "fiscal_qr.h"
#include "handler_context.h"
#include "png_tile.h"
#include "soap_reply.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <optional>

QStringList posSchema();
void seedPointOfSale(QSqlDatabase &db);
// Five more categories, one with 28 articles, pictures missing or unreachable, an open ticket.
void seedPointOfSaleMore(QSqlDatabase &db);
// An article with an EAN-13 code and open tables with totals (one of zero), so the article
// search and the table selector have something to show.
void seedBarcodesAndOpenTables(QSqlDatabase &db);
// A picture named as catalogues name them, with spaces and accents.
void seedPictureNames(QSqlDatabase &db);

namespace PosCommon {

// 1250 -> "12.50"; -50 -> "-0.50".
QString money(qint64 cents);
// "12,50", "12.5", " 1 234,50 " -> cents, read exactly: no exponent, no "nan", no text after
// the number and at most two decimals ("10,005" is refused, never rounded); else nullopt.
// `asTyped`: decimals count as a clerk typed them, so "12,500" is refused (an office payment);
// otherwise a program's trailing zeros are not counted ("10.000000" from the till).
std::optional<qint64> cents(const QString &text, bool asTyped = false);
// Why cents() refuses `text`, as a sentence ("Use no máximo 2 casas decimais."); empty when it reads.
QString centsProblem(const QString &text, bool asTyped = false);
// A quantity or percentage read exactly as cents() reads money, at most `decimals` decimals:
// "1,5" -> 1.5; "1e3", "nan", "2 kg" -> nullopt. Blank reads as 0.
std::optional<double> decimal(const QString &text, int decimals = 4);
// A general percentage on top of a line's own: 10 and 5 give 14.5.
double composedDiscount(double linePercent, double generalPercent);
// Whole numbers without decimals, others with up to three: 2 -> "2", 1.5 -> "1.5".
QString quantity(double value);
// A percentage as `quantity` writes it, or with every digit when that would lose some.
QString percent(double value);
// The word of a till payment type as payments are stored and reported: "N" -> "Numerário",
// "M"/"MB" -> "Multibanco", "V" -> "Visa", "C" -> "Cheque"; another code as it is.
QString paymentDescription(const QString &code);
// What `quantity` of a line at `unitCents` is charged under `discount` percent, in cents.
qint64 chargeOf(double quantity, qint64 unitCents, double discount);

// A ticket line as it is charged: what `takenQuantity + quantity` would be charged, less
// `takenCents`. A partial close takes a part of a line for what the point of sale asks
// (PosLineCharge::partCents) and leaves the rest owing what the line was less that part, so
// the parts of a line add up to it to the cent.
struct LineCharge
{
    double quantity = 0;
    qint64 unitCents = 0;
    double discount = 0;
    double takenQuantity = 0;
    qint64 takenCents = 0;
};
qint64 chargeOf(const LineCharge &line);
// The columns of ticket_lines that LineCharge reads, in its order, for a SELECT.
QString lineChargeColumns(const QString &table = QString());
// LineCharge from five values of a query, starting at `first`, as lineChargeColumns lists them.
LineCharge lineChargeAt(const QSqlQuery &query, int first);

// Rows as `Table` elements of a data set, escaped inside MobResult.
SoapReply rows(const QList<Fields> &rows);
// Rows as plain `Table` elements inside MobResult, for readers that walk every element
// (fiscal data, tax summary) and would meet an escaped payload once per enclosing element.
SoapReply plainRows(const QList<Fields> &rows);
// A write's acknowledgement: Status OK, the request's ComId, then `extra`.
SoapReply ack(const HandlerContext &context, const Fields &extra);

// The open ticket of `table`, or nothing.
std::optional<qint64> openTicket(const HandlerContext &context, const QString &table);
// The open ticket of `table`, opened now with the terminal's document type when there is none.
qint64 openOrCreateTicket(const HandlerContext &context, const QString &table);
// The ticket `number` of the session's company (open or closed), or nothing.
std::optional<qint64> ticketOfCompany(const HandlerContext &context, const QString &number);
// The same ticket, or the back end's refusal when there is none or `mustBeOpen` and it is closed.
qint64 requireTicket(const HandlerContext &context, const QString &number, bool mustBeOpen);

// The reference of the article whose reference or barcode is `code`; `code` itself when none.
QString articleReference(const HandlerContext &context, const QString &code);
// Adds `quantity` of the article `reference` (or barcode); `unitCents` overrides its price when set.
void addLine(const HandlerContext &context, qint64 ticket, const QString &reference, double quantity,
             std::optional<qint64> unitCents, double discountPercent);
// Removes `quantity` of the article, from the newest lines first.
void removeQuantity(const HandlerContext &context, qint64 ticket, const QString &reference, double quantity);

// The ticket's header row (Talao, Mesa, Tipo_Documento, Data_Talao, Estado, customer, totals).
Fields ticketRow(const HandlerContext &context, qint64 ticket);
// One row per line, with the ticket number, line numbers, prices and tax.
QList<Fields> lineRows(const HandlerContext &context, qint64 ticket);

struct Totals
{
    qint64 net = 0;
    qint64 tax = 0;
    qint64 total = 0;
    qint64 discount = 0; // what the discounts take off the lines, before tax as `net` is
    QList<FiscalQr::Rate> rates; // the base and VAT of each rate, lowest first
};
Totals ticketTotals(const HandlerContext &context, qint64 ticket);

// A close: what is issued and for whom.
struct Issue
{
    qint64 ticket = 0;
    QString documentType;
    QString series;
    QString paymentType;
    QString taxId;
    QString name;
    QString email;
    QString sourceReference; // credit notes: type, series and number of the source
    QString reason;
};
// Issues the next number of the series for the ticket and returns the document id;
// HandlerError with the back end's close codes when the ticket or series does not allow it.
qint64 issueDocument(const HandlerContext &context, const Issue &issue);

} // namespace PosCommon
