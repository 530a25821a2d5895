#pragma once

// The money of one office document, worked out in one place for every reader: the editor's
// read, the lists, the current account, the open debts and the printed page.
//
// A line's net is quantity × price × (1 − line discount), in whole cents. The general
// discounts 1 and 2 apply in turn to the lines' net of each VAT rate; the discounted base of
// a rate is rounded to the cent, and its VAT is that base × rate, rounded to the cent once
// per rate. The total is the discounted net plus the VAT of every rate. Halves round away
// from zero.

#include "soap_reply.h"

#include <QList>
#include <QString>

#include <optional>

class HandlerContext;

namespace OfficeDocumentTotals {

// One line as the totals need it: its net in cents and its VAT rate in hundredths of a
// percent (23 % is 2300).
struct LineAmount
{
    qint64 netCents = 0;
    qint64 rateHundredths = 0;
};

// The base and VAT of one rate, after the general discounts.
struct RateTotal
{
    qint64 rateHundredths = 0;
    qint64 baseCents = 0;
    qint64 taxCents = 0;
};

struct Totals
{
    qint64 linesNetCents = 0; // the lines' net before the general discounts
    qint64 discountCents = 0; // what the general discounts take off
    qint64 netCents = 0;      // linesNet − discount
    qint64 taxCents = 0;
    qint64 totalCents = 0;
    QList<RateTotal> rates; // by rate, lowest first
};

// A general discount in percent ("10", "12,5", blank for none) as hundredths of a percent;
// nothing when it does not read or lies outside 0 to 100.
std::optional<qint64> discountHundredths(const QString &text);
// A VAT rate in percent ("23", "6.00") as hundredths; nothing when it does not read.
std::optional<qint64> rateHundredths(const QString &text);

Totals compute(const QList<LineAmount> &lines, qint64 discount1Hundredths, qint64 discount2Hundredths);

// Refuses, with the reason, a general discount of the request that does not read or lies
// outside 0 to 100. Call before anything is written.
void checkRequestDiscounts(const HandlerContext &context);

// Document `id`'s totals from its stored lines and general discounts.
Totals ofDocument(const HandlerContext &context, qint64 id);
// Works out document `id`'s totals and stores them where every reader finds them; refuses,
// with the reason, totals of an open document below what is paid on it (so the request that
// changed its lines or discounts changes nothing).
void store(const HandlerContext &context, qint64 id);
// Refuses a total of `totalCents` for open document `id` below what is paid on it.
void checkCoversPayments(const HandlerContext &context, qint64 id, qint64 totalCents);

// How issuing a document of `type` moves the customer's account. One table says it for every
// place a document is issued (the editor's close, a repair's document, the receipts).
enum class Settlement {
    Owed,        // an invoice or debit note: opens a debt of its total
    PaidAtIssue, // a simplified invoice, an invoice-receipt, a cash sale: paid as it is issued
    Credit,      // a credit note: a debt of minus its total
    None,        // a table preview, a receipt, an opening balance: no debt of its own
};
Settlement settlementOf(const QString &type);
// The types that settle as `settlement`, quoted for an SQL list: "'FS', 'FR', 'VB'".
QString typesSql(Settlement settlement);
// What a document of `type` and `total` still asks of the customer once `paid` is recorded on
// it: the signed amount it owes (a credit note's is negative), nothing for a document paid as
// it is issued or one that opens no debt.
qint64 owedOn(const QString &type, qint64 total, qint64 paid);

// One closed document's row in the current account.
struct Movement
{
    qint64 debit = 0;
    qint64 credit = 0;
};
// A document of `type` with its stored debit and credit, its open `debt` and what receipts
// took off it (`byReceipts`): its own amount on its side, and on the other side what was paid
// on it other than by a receipt, whose own row carries that. A receipt credits what it got.
// So the balance of a customer's rows is the sum of their open debts.
Movement movementOf(const QString &type, qint64 debit, qint64 credit, qint64 debt, qint64 byReceipts);
// The SQL of what receipts took off document `d.id` (a document row aliased "d").
QString byReceiptsSql();

// The sum of the payments recorded on document `id` in the editor.
qint64 paymentsOf(const HandlerContext &context, qint64 id);
// "FT A/12": how a user names document `id`; its internal id when there is no such document.
// A draft takes its number in its series only when it is closed, so deleting drafts leaves
// no gap; until then it is named by its internal id: "FT A (rascunho 57)".
QString visibleNumber(const HandlerContext &context, qint64 id);
// The SQL of that name for a document row aliased `alias`.
QString visibleNumberSql(QStringView alias);
// The SQL of the number in its series for a row aliased `alias`, empty for a draft.
QString seriesNumberSql(QStringView alias);
// Gives open document `id` the next number of its series when it has none yet.
void numberOnClose(const HandlerContext &context, qint64 id);
// Cents as a user reads them in Portuguese: "1 234,56" (a no-break space), "-5,18".
QString userMoney(qint64 cents);

// numerator / denominator to the nearest whole number, halves away from zero.
qint64 roundedQuotient(__int128 numerator, __int128 denominator);

} // namespace OfficeDocumentTotals
