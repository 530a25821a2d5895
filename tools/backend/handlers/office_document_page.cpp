/*
 * Builds the printed page of one office document as a list of text lines, with the text of its QR
 * code beside it. The helpers append to one shared list, so the order of the calls in page is the
 * layout on paper. The body takes one of three shapes: what a receipt settled, the office's own
 * lines with their VAT by rate, or the lines of the till ticket behind the document. Amounts stay
 * whole cents until money turns them into text, and the final totals come from the stored
 * document.
 */
#include "office_document_page.h"

#include "debt_receipt_writes.h"
#include "fiscal_qr.h"
#include "handler_context.h"
#include "office_document_totals.h"
#include "office_payment_methods.h"

#include <QCryptographicHash>
#include <QDate>
#include <QHash>

namespace OfficeDocumentPage {

namespace {
using Record = QHash<QString, QString>;

// Keys the first row by column name. No row gives an empty record, so a fallback passed to value()
// applies when the row is missing, not when its column is blank.
Record firstRow(const HandlerContext &context, const QString &sql, const QVariantList &values)
{
    Record out;
    const QList<Fields> found = context.rows(sql, values);
    if (!found.isEmpty()) {
        for (const auto &[name, value] : found.constFirst()) {
            out.insert(name, value);
        }
    }
    return out;
}

// A stored decimal ("-2", "22.50") as it is read in Portuguese, sign kept.
QString decimalText(const QString &stored)
{
    // Swaps the separator and leaves the decimals as stored: "22.50" becomes "22,50". Blank text
    // becomes "0", so a column on the page is not left empty.
    QString text = stored.trimmed();
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text.isEmpty() ? QStringLiteral("0") : text;
}

// Takes hundredths of a percent: 2300 gives "23%", 650 gives "6,50%" and 605 gives "6,05%".
// Without the padding the last would read "6,5%". It expects a value of 0 or more, since the
// remainder of a negative one has a sign of its own.
QString percentText(qint64 hundredths)
{
    if (hundredths % 100 == 0) {
        return QStringLiteral("%1%").arg(hundredths / 100);
    }
    return QStringLiteral("%1,%2%").arg(hundredths / 100).arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

// The fiscal QR code's text of an office document, in the fields a tax authority's reader
// expects; the sample signs with a digest of the document, as its till does. The base and VAT
// of each rate come from its lines; a document stored without lines (the seeded history)
// states its whole base at the rate its VAT works out to.
QString qrText(const HandlerContext &context, const Record &d, const Record &seller, const QString &buyerTaxId,
               const QString &number, const QString &atcud)
{
    // The first ten characters are the ISO date; a time stored after it would make the parse fail.
    const QDate issuedOn = QDate::fromString(d.value(QStringLiteral("issued_on")).left(10), Qt::ISODate);
    const QString issued = issuedOn.toString(QStringLiteral("yyyyMMdd"));
    FiscalQr::Document qr;
    qr.sellerTaxId = seller.value(QStringLiteral("tax_id"));
    qr.buyerTaxId = buyerTaxId;
    qr.type = d.value(QStringLiteral("document_type"));
    qr.annulled = d.value(QStringLiteral("annulled")) == u"1";
    qr.issued = issuedOn;
    qr.number = number;
    qr.atcud = atcud;
    // Tax and total are the stored ones, so the code states the same amounts as the foot of the
    // page.
    qr.taxCents = d.value(QStringLiteral("tax_cents")).toLongLong();
    qr.totalCents = d.value(QStringLiteral("total_cents")).toLongLong();
    const OfficeDocumentTotals::Totals totals = OfficeDocumentTotals::ofDocument(context, d.value(QStringLiteral("id")).toLongLong());
    // The split by rate is used when the lines add up to exactly the stored tax and total.
    // Otherwise the rates in the code would contradict its own total, so a single rate is stated
    // instead.
    if (totals.totalCents == qr.totalCents && totals.taxCents == qr.taxCents && !totals.rates.isEmpty()) {
        for (const OfficeDocumentTotals::RateTotal &rate : totals.rates) {
            qr.rates.append({rate.rateHundredths, rate.baseCents, rate.taxCents});
        }
    } else {
        const qint64 base = qr.totalCents - qr.taxCents;
        // A total of 1230 with 230 of tax leaves a base of 1000 and a rate of 230 * 10000 / 1000 =
        // 2300, that is 23 %. The division drops the rest, so 77 on 333 gives 2312. A base of 0
        // states rate 0 and avoids dividing by it.
        qr.rates.append({base != 0 ? qr.taxCents * 10000 / base : 0, base, qr.taxCents});
    }
    const QString total = FiscalQr::amount(qr.totalCents);
    // The digest depends on date, number and total alone, so printing an unchanged document again
    // gives the same characters. Changing the separator or the amount's format would change them.
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash((issued + u';' + number + u';' + total).toUtf8(), QCryptographicHash::Sha256).toBase64());
    // A SHA-256 digest is 32 bytes, which is 44 characters in Base64, so position 30 exists.
    qr.hashChars = QString(hash.at(0)) + hash.at(10) + hash.at(20) + hash.at(30);
    return FiscalQr::text(qr);
}

// "Rua A, 1000-001 Lisboa", the blank parts left out.
QString addressText(const Record &r)
{
    // Trimmed after joining, so a missing postal code or city leaves no stray space, and with both
    // missing the place is empty and is skipped below.
    const QString place = QStringList{r.value(QStringLiteral("postal_code")), r.value(QStringLiteral("city"))}
                              .join(QLatin1Char(' '))
                              .trimmed();
    QStringList parts;
    for (const QString &part : {r.value(QStringLiteral("address")).trimmed(), place}) {
        if (!part.isEmpty()) {
            parts << part;
        }
    }
    return parts.join(QStringLiteral(", "));
}

// A blank address takes no line, while a blank tax number still prints, as "NIF: -".
void appendParty(QList<PdfTextLine> &out, const QString &label, const QString &name, const QString &address,
                 const QString &taxId)
{
    out.append({QStringLiteral("%1: %2").arg(label, name), true});
    if (!address.isEmpty()) {
        out.append({address});
    }
    out.append({QStringLiteral("NIF: %1").arg(taxId.isEmpty() ? QStringLiteral("-") : taxId)});
}

void appendOfficeLines(QList<PdfTextLine> &out, const HandlerContext &context, const QString &id, const QString &currency)
{
    // The values are read by position below, so the column order here must match the indexes.
    const QList<Fields> stored = context.rows(
        QStringLiteral("SELECT reference, description, quantity, price, discount, vat_rate, base_cents "
                       "FROM office_document_lines WHERE document = ? ORDER BY line_no"),
        {id});
    // Returns before the heading, so a document without lines does not show an empty table.
    if (stored.isEmpty()) {
        return;
    }
    out.append({QStringLiteral("Ref.  Descrição  |  Qtd.  x  Preço  |  Desc.  |  IVA  |  Valor"), true});
    for (const Fields &line : stored) {
        // A rate that cannot be read as a number prints as 0%.
        const qint64 rate = OfficeDocumentTotals::rateHundredths(line[5].second).value_or(0);
        // The texts go into one arg call, which fills the markers in a single pass. With chained
        // calls a description containing "%3" would have a later value put into it. The last
        // column is the net amount, without VAT.
        out.append({QStringLiteral("%1  %2  |  %3  x  %4  |  %5%  |  %6  |  %7")
                        .arg(line[0].second, line[1].second, decimalText(line[2].second), decimalText(line[3].second),
                             decimalText(line[4].second), percentText(rate),
                             money(line[6].second.toLongLong(), currency))});
    }
    out.append({QString()});
}

void appendPosLines(QList<PdfTextLine> &out, const HandlerContext &context, const QString &posDocument,
                    const QString &currency)
{
    // Goes from the till document to its ticket and on to the ticket's lines; the id settles the
    // order when two lines share a number.
    const QList<Fields> sold = context.rows(
        QStringLiteral("SELECT l.reference, l.description, l.quantity, l.unit_cents FROM ticket_lines l "
                       "JOIN documents p ON p.ticket = l.ticket WHERE p.id = ? ORDER BY l.line_no, l.id"),
        {posDocument});
    if (sold.isEmpty()) {
        return;
    }
    out.append({QStringLiteral("Ref.  Descrição  |  Qtd.  x  Preço"), true});
    for (const Fields &line : sold) {
        // The unit price here is whole cents, so it goes through money, unlike the quantity, which
        // is stored as a decimal.
        out.append({QStringLiteral("%1  %2  |  %3  x  %4")
                        .arg(line[0].second, line[1].second, decimalText(line[2].second),
                             money(line[3].second.toLongLong(), currency))});
    }
    out.append({QString()});
}
} // namespace

namespace {
// What a receipt settled, each document named as the clerk knows it, and how it was paid;
// false for a document that settled nothing.
bool appendSettlements(QList<PdfTextLine> &out, const HandlerContext &context, const QString &id, const QString &currency)
{
    // Whether there are settlements is also how page tells a receipt from other documents, so
    // nothing may be appended before the answer is known.
    const QList<Fields> settled = context.rows(
        QStringLiteral("SELECT d.description || ' ' || ") + OfficeDocumentTotals::visibleNumberSql(u"d")
            + QStringLiteral(", s.amount_cents FROM debt_receipt_settlements s JOIN office_documents d ON d.id = s.document "
                       "WHERE s.receipt = ? ORDER BY s.rowid"),
        {id});
    if (settled.isEmpty()) {
        return false;
    }
    out.append({QStringLiteral("Documentos liquidados"), true});
    for (const Fields &row : settled) {
        out.append({QStringLiteral("%1  %2").arg(row[0].second, money(row[1].second.toLongLong(), currency))});
    }
    // A receipt's payments have a table of their own, apart from the one page reads near its end.
    const QList<Fields> payments = context.rows(
        QStringLiteral("SELECT paid_on, payment_type, amount_cents FROM debt_receipt_payments WHERE receipt = ? ORDER BY id"),
        {id});
    if (!payments.isEmpty()) {
        out.append({QString()});
        out.append({QStringLiteral("Pagamentos"), true});
        const QList<std::pair<QString, QString>> types = DebtReceiptWrites::paymentTypes();
        for (const Fields &payment : payments) {
            // Starts as the stored code, so a payment type that is not in the list still prints as
            // it was stored.
            QString method = payment[1].second;
            for (const auto &[code, label] : types) {
                if (code == method) {
                    method = label;
                }
            }
            out.append({QStringLiteral("%1  %2  %3").arg(payment[0].second, method,
                                                         money(payment[2].second.toLongLong(), currency))});
        }
    }
    out.append({QString()});
    return true;
}
} // namespace

// The helpers above use this too, so its declaration has to come from the header.
QString money(qint64 cents, const QString &currency)
{
    return QStringLiteral("%1 %2").arg(OfficeDocumentTotals::userMoney(cents), currency);
}

Page page(const HandlerContext &context, const QString &company, const QString &number, const QString &heading)
{
    // Looks in the company passed in, not in the context's own, so the caller decides which
    // company's document is printed.
    const Record d = firstRow(context,
                              QStringLiteral("SELECT id, description, document_type, series, number, entity, entity_name, "
                                             "currency, issued_on, due_on, tax_cents, total_cents, debt_cents, closed, "
                                             "annulled, reason, pos_document, side FROM office_documents "
                                             "WHERE company = ? AND id = ?"),
                              {company, number});
    // An unknown number, or one of another company, gives a page without lines or code; the caller
    // can tell it by that.
    if (d.isEmpty()) {
        return {};
    }
    const QString id = d.value(QStringLiteral("id"));
    const QString currency = d.value(QStringLiteral("currency"));
    const Record seller = firstRow(context, QStringLiteral("SELECT description, tax_id, address FROM companies WHERE code = ?"),
                                   {company});
    const Record buyer = firstRow(context,
                                  QStringLiteral("SELECT name, tax_id, address, postal_code, city FROM entities "
                                                 "WHERE company = ? AND code = ?"),
                                  {company, d.value(QStringLiteral("entity"))});
    // Stays empty when the company has no such series for this type, and the document then prints
    // neither ATCUD nor QR code.
    const QString atcud = context
                              .scalar(QStringLiteral("SELECT validation_code FROM series WHERE company = ? "
                                                     "AND document_type = ? AND series = ?"),
                                      {company, d.value(QStringLiteral("document_type")), d.value(QStringLiteral("series"))})
                              .toString();
    const bool annulled = d.value(QStringLiteral("annulled")) == u"1";

    Page printed;
    QList<PdfTextLine> &out = printed.lines;
    out.append({heading, true});
    if (annulled) {
        out.append({QStringLiteral("*** ANULADO ***  Motivo: %1").arg(d.value(QStringLiteral("reason"))), true});
    }
    // The company's code stands in for its name when its row is not found.
    appendParty(out, QStringLiteral("Empresa"), seller.value(QStringLiteral("description"), company),
                seller.value(QStringLiteral("address")).trimmed(), seller.value(QStringLiteral("tax_id")));
    out.append({QString()});
    // The entity's present name comes first, so a rename shows on later prints. The name stored
    // with the document is used when the entity's row is missing.
    const QString name = buyer.value(QStringLiteral("name"), d.value(QStringLiteral("entity_name")));
    appendParty(out, QStringLiteral("Cliente"), QStringLiteral("%1 (%2)").arg(name, d.value(QStringLiteral("entity"))),
                addressText(buyer), buyer.value(QStringLiteral("tax_id")));
    out.append({QString()});
    // A draft has no number in its series yet: it is named as everywhere else ("FT A (rascunho 57)").
    const QString visible = context
                                .scalar(QStringLiteral("SELECT ") + OfficeDocumentTotals::visibleNumberSql(u"d")
                                            + QStringLiteral(" FROM office_documents d WHERE d.company = ? AND d.id = ?"),
                                        {company, id})
                                .toString();
    out.append({QStringLiteral("%1 %2").arg(d.value(QStringLiteral("description")), visible), true});
    out.append({QStringLiteral("Data: %1   Vencimento: %2")
                    .arg(d.value(QStringLiteral("issued_on")), d.value(QStringLiteral("due_on")))});
    // A purchase is the supplier's document: it carries no code of the company's series.
    const bool fiscal = !atcud.isEmpty() && d.value(QStringLiteral("closed")) == u"1" && d.value(QStringLiteral("side")) != u"F";
    // The code and the plain number in the series: "ABC" and 12 would give "ABC-12".
    const QString fullAtcud = QStringLiteral("%1-%2").arg(atcud, d.value(QStringLiteral("number")));
    // A draft fails the closed test and gets no ATCUD. Annulment is not tested, so a document
    // closed and then annulled keeps its ATCUD and its QR code.
    if (fiscal) {
        out.append({QStringLiteral("ATCUD: %1").arg(fullAtcud)});
    }
    out.append({QString()});

    const QString posDocument = d.value(QStringLiteral("pos_document"));
    // The order of the operands matters, because appendSettlements writes to the page as it
    // answers. A till document stops at the first test and goes on to its ticket lines.
    const bool receipt = posDocument.isEmpty() && appendSettlements(out, context, id, currency);
    if (receipt) {
        // A receipt carries no lines and no tax of its own: what it settled says its total.
    } else if (posDocument.isEmpty()) {
        appendOfficeLines(out, context, id, currency);
        // Summed from the lines, to show the steps between them and the total: the net sum, the
        // general discount and the base and tax of each rate.
        const OfficeDocumentTotals::Totals totals = OfficeDocumentTotals::ofDocument(context, id.toLongLong());
        out.append({QStringLiteral("Soma das linhas: %1").arg(money(totals.linesNetCents, currency))});
        if (totals.discountCents != 0) {
            out.append({QStringLiteral("Desconto geral: -%1").arg(money(totals.discountCents, currency))});
        }
        for (const OfficeDocumentTotals::RateTotal &rate : totals.rates) {
            out.append({QStringLiteral("IVA %1: base %2  imposto %3")
                            .arg(percentText(rate.rateHundredths), money(rate.baseCents, currency),
                                 money(rate.taxCents, currency))});
        }
    } else {
        appendPosLines(out, context, posDocument, currency);
    }
    // Read from the document, so a till document or a receipt, which goes through no sum of lines
    // here, prints its total in the same way.
    const qint64 total = d.value(QStringLiteral("total_cents")).toLongLong();
    const qint64 tax = d.value(QStringLiteral("tax_cents")).toLongLong();
    // Left out for a receipt, whose stored tax would say nothing about what it settled.
    if (!receipt) {
        out.append({QStringLiteral("Total sem IVA: %1").arg(money(total - tax, currency))});
        out.append({QStringLiteral("IVA: %1").arg(money(tax, currency))});
    }
    out.append({QStringLiteral("Total: %1").arg(money(total, currency)), true});

    // Asked for whatever shape the body took, and the heading appears when there is at least one
    // payment.
    const QList<Fields> payments = context.rows(
        QStringLiteral("SELECT paid_on, method, amount_cents FROM office_document_payments WHERE company = ? "
                       "AND document = ? ORDER BY id"),
        {company, id});
    if (!payments.isEmpty()) {
        out.append({QString()});
        out.append({QStringLiteral("Pagamentos"), true});
        // The method is stored as a code and turned into its printed word here.
        for (const Fields &payment : payments) {
            out.append({QStringLiteral("%1  %2  %3")
                            .arg(payment[0].second, OfficePaymentMethods::word(payment[1].second),
                                 money(payment[2].second.toLongLong(), currency))});
        }
    }
    // Shown for closed documents that still stand and have a debt other than 0. A draft owes
    // nothing yet, and an annulled document no longer does.
    if (!annulled && d.value(QStringLiteral("closed")) == u"1" && d.value(QStringLiteral("debt_cents")).toLongLong() != 0) {
        out.append({QStringLiteral("Em dívida: %1").arg(money(d.value(QStringLiteral("debt_cents")).toLongLong(), currency)),
                    true});
    }
    // Said again at the foot, so the annulment shows at both ends of the text.
    if (annulled) {
        out.append({QString()});
        out.append({QStringLiteral("*** DOCUMENTO ANULADO ***"), true});
    }
    // Where the type carries an ATCUD, the QR code a reader checks it by; a till's document
    // keeps the code it was issued with.
    if (fiscal) {
        QString qr = posDocument.isEmpty()
                         ? QString()
                         : context.scalar(QStringLiteral("SELECT qr FROM documents WHERE id = ?"), {posDocument}).toString();
        // Covers office documents and till documents stored without a code. When a code was
        // stored, it is used unchanged and nothing is worked out again.
        if (qr.isEmpty()) {
            // Type, series and number, as in "FT E/12". The same text goes into the code and into
            // the digest, so its form must not differ between the two.
            const QString number = QStringLiteral("%1 %2/%3").arg(d.value(QStringLiteral("document_type")),
                                                                 d.value(QStringLiteral("series")),
                                                                 d.value(QStringLiteral("number")));
            qr = qrText(context, d, seller, buyer.value(QStringLiteral("tax_id")), number, fullAtcud);
        }
        printed.qrCode = qr;
    }
    return printed;
}

} // namespace OfficeDocumentPage
