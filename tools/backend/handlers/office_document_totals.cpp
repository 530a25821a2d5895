/*
 * Works out a document's net, VAT and total in whole cents, and what it leaves owing on the
 * customer's account. store() is the writing path: ofDocument() reads the stored lines and
 * discounts, compute() does the arithmetic, checkCoversPayments() may refuse the result, and only
 * then is the row updated. One table of document types drives both settlementOf() and the SQL
 * lists of typesSql(), so code and queries classify alike. Names and numbers come from here too: a
 * stored number of 0 marks a draft until numberOnClose() gives it one.
 */
#include "office_document_totals.h"

#include "handler_context.h"
#include "platform/field_rules.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace OfficeDocumentTotals {

namespace {
constexpr qint64 kWhole = 10000; // 100 % in hundredths of a percent

// A percentage with at most two decimals as hundredths, read as the editor's field reads it
// ("12,500", "+5", ",5" alike on both sides); blank reads as 0.
std::optional<qint64> hundredths(const QString &text)
{
    if (text.trimmed().isEmpty()) {
        return 0;
    }
    FieldRules::NumberRule rule;
    // Allows more than 100 because VAT rates share this reader; discountHundredths() applies the
    // tighter limit itself.
    rule.maximum = QStringLiteral("999.99");
    rule.decimals = 2;
    const FieldRules::Checked read = FieldRules::number(text, rule);
    if (!read.ok()) {
        return std::nullopt;
    }
    const qsizetype point = read.value.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? read.value : read.value.left(point);
    const QString fraction = point < 0 ? QString() : read.value.mid(point + 1);
    // The fraction is padded on the right before it is read: "6.5" becomes 6 and "50", so 650.
    // Unpadded it would count as 5 hundredths and give 605. A value without a point gets "00".
    return whole.toLongLong() * 100 + fraction.leftJustified(2, QLatin1Char('0')).toLongLong();
}

// Read in both directions, from type to settlement and from settlement to types, so a new type
// needs just one row here.
struct TypeSettlement
{
    QStringView type;
    Settlement settlement;
};

// Every type not listed opens no debt of its own.
constexpr TypeSettlement kTypeSettlements[] = {
    {u"FT", Settlement::Owed},        {u"ND", Settlement::Owed},        {u"FS", Settlement::PaidAtIssue},
    {u"FR", Settlement::PaidAtIssue}, {u"VB", Settlement::PaidAtIssue}, {u"NC", Settlement::Credit},
};

// The `plain` key wins, and `typed` is used when it is absent or blank. A JSON number also reads
// as blank, since toString() yields text only for string values.
QString recordValue(const QJsonObject &record, const char *plain, const char *typed)
{
    const QString stored = record.value(QString::fromLatin1(plain)).toString().trimmed();
    return stored.isEmpty() ? record.value(QString::fromLatin1(typed)).toString().trimmed() : stored;
}
} // namespace

// numerator / denominator to the nearest whole number, halves away from zero.
qint64 roundedQuotient(__int128 numerator, __int128 denominator)
{
    const bool negative = (numerator < 0) != (denominator < 0);
    const __int128 n = numerator < 0 ? -numerator : numerator;
    const __int128 d = denominator < 0 ? -denominator : denominator;
    // Adds half the denominator before dividing, doubled so that an odd denominator loses nothing:
    // 5/2 becomes (10 + 2) / 4 = 3. Works on magnitudes because integer division truncates towards
    // zero, so -5/2 gives -3. The denominator must not be 0.
    const __int128 q = (n * 2 + d) / (d * 2);
    return qint64(negative ? -q : q);
}

std::optional<qint64> discountHundredths(const QString &text)
{
    const std::optional<qint64> value = hundredths(text);
    // Exactly 100 % is accepted and brings the net to 0; beyond it compute() would keep a negative
    // share.
    if (!value || *value > kWhole) {
        return std::nullopt;
    }
    return value;
}

std::optional<qint64> rateHundredths(const QString &text)
{
    return hundredths(text);
}

Totals compute(const QList<LineAmount> &lines, qint64 discount1Hundredths, qint64 discount2Hundredths)
{
    // Lines of one rate are added up before any rounding, so cents are not lost line by line. The
    // map's key order is also what puts out.rates lowest rate first.
    QMap<qint64, qint64> netByRate;
    Totals out;
    for (const LineAmount &line : lines) {
        netByRate[line.rateHundredths] += line.netCents;
        out.linesNetCents += line.netCents;
    }
    // The discounts chain rather than add: 10 % and 5 % keep 9000 × 9500 = 85,500,000 of
    // 100,000,000, or 85.5 %, not 85 %. The product is carried in 128 bits because a net
    // multiplied by up to 100,000,000 would overflow 64 bits from about 92 billion cents.
    const __int128 kept = __int128(kWhole - discount1Hundredths) * (kWhole - discount2Hundredths);
    for (auto it = netByRate.cbegin(); it != netByRate.cend(); ++it) {
        RateTotal rate;
        rate.rateHundredths = it.key();
        // One rounding covers both discounts: 10001 cents with 85.5 % kept is 8550.855, so 8551.
        // VAT is then taken on that rounded base: at 2300 it is 1966.73, so 1967.
        rate.baseCents = roundedQuotient(__int128(it.value()) * kept, __int128(kWhole) * kWhole);
        rate.taxCents = roundedQuotient(__int128(rate.baseCents) * it.key(), kWhole);
        out.netCents += rate.baseCents;
        out.taxCents += rate.taxCents;
        out.rates.append(rate);
    }
    // Taken as a difference rather than computed from the percentages, so net plus discount
    // matches the lines' net to the cent, whatever each rate's rounding did: 10001 - 8551 = 1450.
    out.discountCents = out.linesNetCents - out.netCents;
    out.totalCents = out.netCents + out.taxCents;
    return out;
}

void checkRequestDiscounts(const HandlerContext &context)
{
    // Each discount may arrive under either spelling, and ofDocument() reads either one from the
    // stored record, so both are checked. A blank one passes as no discount.
    const QList<std::pair<QStringList, int>> fields{
        {{QStringLiteral("Desconto_Geral1"), QStringLiteral("DescontoGeral1")}, 1},
        {{QStringLiteral("Desconto_Geral2"), QStringLiteral("DescontoGeral2")}, 2}};
    for (const auto &[names, which] : fields) {
        for (const QString &name : names) {
            const QString text = context.field(name).trimmed();
            if (!discountHundredths(text)) {
                throw HandlerError(QStringLiteral("Erro_Desconto"),
                                   QStringLiteral("O desconto geral %1 não é válido: %2. Indique uma percentagem de 0 a 100, "
                                                  "com duas casas decimais no máximo.")
                                       .arg(which)
                                       .arg(text));
            }
        }
    }
}

Totals ofDocument(const HandlerContext &context, qint64 id)
{
    QList<LineAmount> lines;
    for (const Fields &line :
         context.rows(QStringLiteral("SELECT base_cents, vat_rate FROM office_document_lines WHERE document = ?"), {id})) {
        // A rate that does not read counts as 0, so the line still enters the net but carries no
        // VAT.
        lines.append({line[0].second.toLongLong(), rateHundredths(line[1].second).value_or(0)});
    }
    // A missing or malformed record parses to an empty object, which means no general discounts.
    const QJsonObject record =
        QJsonDocument::fromJson(
            context.scalar(QStringLiteral("SELECT record FROM office_documents WHERE id = ?"), {id}).toString().toUtf8())
            .object();
    // A discount stored before it was checked counts as none rather than as a wrong amount.
    const qint64 first = discountHundredths(recordValue(record, "Desconto_Geral1", "DescontoGeral1")).value_or(0);
    const qint64 second = discountHundredths(recordValue(record, "Desconto_Geral2", "DescontoGeral2")).value_or(0);
    return compute(lines, first, second);
}

void checkCoversPayments(const HandlerContext &context, qint64 id, qint64 totalCents)
{
    const QList<Fields> found = context.rows(
        QStringLiteral("SELECT document_type, closed FROM office_documents WHERE id = ?"), {id});
    // A closed document, or one that is not found, is let through unchecked.
    if (found.isEmpty() || found[0][1].second == u"1") {
        return;
    }
    // Measured in the document's own direction: a credit note's payments give money back.
    const qint64 sign = settlementOf(found[0][0].second) == Settlement::Credit ? -1 : 1;
    // For a credit note with payments of -500 cents recorded, `paid` is 500, so a new total of 400
    // is refused and one of 500 passes.
    const qint64 paid = sign * paymentsOf(context, id);
    // With nothing paid on balance no total is refused, not even zero or a negative one.
    if (paid > 0 && totalCents < paid) {
        throw HandlerError(QStringLiteral("Erro_Total_Abaixo_Pago"),
                           QStringLiteral("O total do documento %1 ficaria em %2, abaixo do que já foi pago (%3). "
                                          "Devolva primeiro o pagamento (um pagamento negativo).")
                               .arg(visibleNumber(context, id), userMoney(totalCents), userMoney(paid)));
    }
}

void store(const HandlerContext &context, qint64 id)
{
    const Totals totals = ofDocument(context, id);
    // Must come before the update: it throws, and the stored totals then stay as they were.
    checkCoversPayments(context, id, totals.totalCents);
    // A credit document carries its total on the credit side, every other one on the debit side.
    const QString credit = QStringLiteral("document_type IN (%1) OR (debit_cents = 0 AND credit_cents <> 0)")
                               .arg(typesSql(Settlement::Credit));
    // A type outside the credit list stays on the credit side if its row held only a credit
    // amount. Both CASEs agree because SQL evaluates an UPDATE's right-hand sides on the old row,
    // so setting credit_cents does not sway the test for debit_cents.
    context.exec(QStringLiteral("UPDATE office_documents SET credit_cents = CASE WHEN %1 THEN ? ELSE 0 END, "
                                "debit_cents = CASE WHEN %1 THEN 0 ELSE ? END, tax_cents = ?, total_cents = ? WHERE id = ?")
                     .arg(credit),
                 {totals.totalCents, totals.totalCents, totals.taxCents, totals.totalCents, id});
}

Settlement settlementOf(const QString &type)
{
    // Spaces and case are ignored, so " nc " settles as "NC".
    const QString code = type.trimmed().toUpper();
    for (const TypeSettlement &entry : kTypeSettlements) {
        if (entry.type == code) {
            return entry.settlement;
        }
    }
    return Settlement::None;
}

QString typesSql(Settlement settlement)
{
    QStringList quoted;
    for (const TypeSettlement &entry : kTypeSettlements) {
        if (entry.settlement == settlement) {
            quoted.append(QLatin1Char('\'') + entry.type.toString() + QLatin1Char('\''));
        }
    }
    // Settlement::None has no rows in the table; the empty literal keeps `IN (...)` well formed
    // for it.
    return quoted.isEmpty() ? QStringLiteral("''") : quoted.join(QStringLiteral(", "));
}

qint64 owedOn(const QString &type, qint64 total, qint64 paid)
{
    // `paid` is signed as recorded. An invoice of 1000 with 400 paid leaves 600; a credit note of
    // 1000 with -400 given back leaves -1000 + 400 = -600.
    switch (settlementOf(type)) {
    case Settlement::Owed:
        return total - paid;
    case Settlement::Credit:
        return -total - paid;
    case Settlement::PaidAtIssue:
    case Settlement::None:
        break;
    }
    return 0;
}

Movement movementOf(const QString &type, qint64 debit, qint64 credit, qint64 debt, qint64 byReceipts)
{
    if (type.compare(QStringLiteral("RC"), Qt::CaseInsensitive) == 0) {
        // A receipt's whole amount goes to the credit side, whichever column it was stored in.
        return {0, debit + credit};
    }
    // An invoice of 10000 with 3000 open and 2000 taken by receipts leaves 5000 paid otherwise.
    // Its row shows debit 10000 and credit 5000, the receipts' own rows credit 2000, and the
    // balance is the 3000 still open.
    const qint64 paidOtherwise = debit - credit - debt - byReceipts;
    Movement out{debit, credit};
    if (paidOtherwise >= 0) {
        out.credit += paidOtherwise;
    } else {
        // Reached by credit notes partly paid back: credit 1000 with a debt of -600 gives -400, so
        // the debit becomes 400 and the row balances to -600.
        out.debit -= paidOtherwise;
    }
    return out;
}

QString byReceiptsSql()
{
    // COALESCE turns the NULL sum of a document without settlements into 0, which would otherwise
    // spread through any arithmetic around it.
    return QStringLiteral("(SELECT COALESCE(SUM(s.amount_cents), 0) FROM debt_receipt_settlements s WHERE s.document = d.id)");
}

// Refunds are stored as negative amounts and lower the sum; a document without payments gives 0.
qint64 paymentsOf(const HandlerContext &context, qint64 id)
{
    return context
        .scalar(QStringLiteral("SELECT COALESCE(SUM(amount_cents), 0) FROM office_document_payments WHERE company = ? "
                               "AND document = ?"),
                {context.company(), id})
        .toLongLong();
}

QString visibleNumber(const HandlerContext &context, qint64 id)
{
    const QVariant name = context.scalar(QStringLiteral("SELECT ") + visibleNumberSql(u"d")
                                             + QStringLiteral(" FROM office_documents d WHERE d.company = ? AND d.id = ?"),
                                         {context.company(), id});
    // An invalid value means that no row matched in the signed-in company.
    return name.isValid() ? name.toString() : QString::number(id);
}

QString visibleNumberSql(QStringView alias)
{
    // The single arg() call fills every %1, so the alias needs to be given just once.
    return QStringLiteral("CASE WHEN %1.number > 0 THEN %1.document_type || ' ' || %1.series || '/' || %1.number "
                          "ELSE %1.document_type || ' ' || %1.series || ' (rascunho ' || %1.id || ')' END")
        .arg(alias);
}

QString seriesNumberSql(QStringView alias)
{
    // The cast keeps both branches text, so a reader gets one type for drafts and numbered
    // documents alike.
    return QStringLiteral("CASE WHEN %1.number > 0 THEN CAST(%1.number AS TEXT) ELSE '' END").arg(alias);
}

void numberOnClose(const HandlerContext &context, qint64 id)
{
    // The filter on number 0 makes a repeated call harmless: a document that already has its
    // number keeps it, and the series does not advance.
    const QList<Fields> found = context.rows(
        QStringLiteral("SELECT d.document_type, d.series, d.side FROM office_documents d WHERE d.company = ? AND d.id = ? "
                       "AND d.number = 0"),
        {context.company(), id});
    if (found.isEmpty()) {
        return;
    }
    const QString type = found[0][0].second;
    const QString series = found[0][1].second;
    // Past every number already given, so a series seeded or numbered by an older version
    // never hands out a number twice.
    const qint64 used = context
                            .scalar(QStringLiteral("SELECT COALESCE(MAX(number), 0) FROM office_documents WHERE company = ? "
                                                   "AND side = ? AND document_type = ? AND series = ?"),
                                    {context.company(), found[0][2].second, type, series})
                            .toLongLong();
    // A purchase is numbered among the purchases: the sales series' own count is left alone.
    const bool purchase = found[0][2].second == u"F";
    // The invalid value left for a purchase also skips the update of the series below; its number
    // then rests on the highest one used.
    const QVariant next = purchase ? QVariant()
                                   : context.scalar(QStringLiteral("SELECT next_number FROM series WHERE company = ? "
                                                                   "AND document_type = ? AND series = ?"),
                                                    {context.company(), type, series});
    // With 11 the highest used and 15 next in the series, the document gets 15 and the series
    // moves to 16. With 20 used it gets 21 and the series catches up at 22. Without a series row
    // numbering simply follows the highest used, starting at 1.
    const qint64 number = std::max(used + 1, next.isValid() ? next.toLongLong() : 0);
    if (next.isValid()) {
        context.exec(QStringLiteral("UPDATE series SET next_number = ? WHERE company = ? AND document_type = ? AND series = ?"),
                     {number + 1, context.company(), type, series});
    }
    context.exec(QStringLiteral("UPDATE office_documents SET number = ? WHERE id = ?"), {number, id});
}

QString userMoney(qint64 cents)
{
    // Kept apart from the digits so that -5 cents reads "-0,05", and so that grouping counts
    // digits alone.
    const QString sign = cents < 0 ? QStringLiteral("-") : QString();
    const qint64 a = qAbs(cents);
    // Thousands grouped by a no-break space, as the office's screens write them.
    const QString whole = QString::number(a / 100);
    QString grouped;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // Places a separator wherever a multiple of three digits remains: "1234567" is split
        // before positions 1 and 4, giving 1 234 567. The test on i avoids a leading one for
        // "123".
        if (i > 0 && (whole.size() - i) % 3 == 0) {
            grouped.append(QChar(0x00A0));
        }
        grouped.append(whole.at(i));
    }
    return sign + QStringLiteral("%1,%2").arg(grouped).arg(a % 100, 2, 10, QLatin1Char('0'));
}

} // namespace OfficeDocumentTotals
