/*
 * Builds the tax rows and the import rows listed beside one office document. The VAT rows are not
 * stored: taxes() takes them from OfficeDocumentTotals, then adds the rows of
 * office_document_taxes, worked out on the same discounted net. imports() returns its table's rows
 * as they stand. Both stored reads join office_documents on the signed-in company, so another
 * company's document number brings back none of these rows.
 */
#include "office_document_sections.h"

#include "handler_context.h"
#include "office_document_totals.h"

#include <QSqlQuery>
#include <QVariant>

namespace {
QString sectionKey(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

// `units` in 1/10^places of the currency, written with exactly `places` decimals.
QString sectionAmount(qint64 units, int places)
{
    // Integer arithmetic throughout, so no binary fraction creeps into an amount. The sign is
    // written apart because a whole part of 0 would lose it: -5 with two places gives whole 0,
    // part 5 and "-0.05".
    qint64 scale = 1;
    for (int i = 0; i < places; ++i) {
        scale *= 10;
    }
    const qint64 whole = (units < 0 ? -units : units) / scale;
    const qint64 part = (units < 0 ? -units : units) % scale;
    return (units < 0 ? QStringLiteral("-") : QString()) + QString::number(whole) + QLatin1Char('.')
        + QStringLiteral("%1").arg(part, places, 10, QLatin1Char('0'));
}

// A rate in hundredths of a percent as the back end writes it: "23", "6.5".
QString sectionRate(qint64 hundredths)
{
    QString text = sectionAmount(hundredths, 2);
    // The decimal point ends this loop, so zeros of the whole part survive: 1000 goes "10.00",
    // "10.", "10", and 650 stops at "6.5".
    while (text.endsWith(QLatin1Char('0'))) {
        text.chop(1);
    }
    if (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
    }
    return text;
}
} // namespace

namespace OfficeDocumentSections {

// Both tables hang off office_documents by a cascading foreign key, which SQLite honours only on a
// connection with foreign keys switched on.
QStringList schema()
{
    return {
        // Taxes of a document besides its VAT, whose rate applies to the document's net amount.
        QStringLiteral("CREATE TABLE office_document_taxes (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "document INTEGER NOT NULL REFERENCES office_documents(id) ON DELETE CASCADE, "
                       "description TEXT NOT NULL, rate_basis_points INTEGER NOT NULL, law TEXT NOT NULL, "
                       "internal INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE office_document_imports (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "document INTEGER NOT NULL REFERENCES office_documents(id) ON DELETE CASCADE, "
                       "declaration TEXT NOT NULL, declared_on TEXT NOT NULL, cleared_on TEXT NOT NULL, "
                       "status TEXT NOT NULL, customs_value TEXT NOT NULL)"),
    };
}

// Needs the companies, documents and their line counts in place first: each statement selects from
// them, and would insert or update nothing on empty tables.
void seed(QSqlDatabase &db)
{
    // MIN(id) with GROUP BY company leaves one document per company. Both inserts below reuse the
    // same text, so the withholding and the import record land on the same document.
    const QString invoices = QStringLiteral(
        "SELECT MIN(id) FROM office_documents WHERE side = 'C' AND entity = 'C0001' AND closed = 0 AND annulled = 0 "
        "AND document_type = 'FT' AND pos_document IS NULL AND line_count = 3 GROUP BY company");
    runSql(db, QStringLiteral("INSERT INTO office_document_taxes (document, description, rate_basis_points, law, internal) "
                              "SELECT id, 'Retenção na fonte', 1150, 'Art. 101.º CIRS', 1 FROM office_documents "
                              "WHERE id IN (")
                   + invoices + QStringLiteral(")"));
    runSql(db, QStringLiteral("INSERT INTO office_document_imports (document, declaration, declared_on, cleared_on, status, "
                              "customs_value) SELECT id, '26PT000123456789', issued_on, issued_on, 'Desembaraçado', "
                              "'1250.00' FROM office_documents WHERE id IN (")
                   + invoices + QStringLiteral(")"));
    // Another customer's address that names only its town: no street, so no map.
    runSql(db, QStringLiteral("INSERT OR IGNORE INTO entity_addresses (company, entity, code, street, number, street2, "
                              "locality, country, state, city, postal_code, postal_description, seller, system, mail, "
                              "x, y) SELECT code, 'C0004', 2, '', '', '', 'Cascais', 'PT', '11', 'Cascais', '2750-001', "
                              "'Cascais', '', '0', '0', '', '' FROM companies"));
    // '2' is the code of the address inserted just above, so the two statements have to keep the
    // same code.
    runSql(db, QStringLiteral("UPDATE office_documents SET address_code = '2' WHERE id IN (SELECT MIN(id) FROM "
                              "office_documents WHERE side = 'C' AND entity = 'C0004' AND pos_document IS NULL "
                              "GROUP BY company)"));
}

QList<Fields> taxes(const HandlerContext &context, qint64 number)
{
    QList<Fields> rows;
    // The rates as the header works them out: each base after the general discounts, its VAT
    // rounded once, so the tab and the document's totals carry one figure.
    const OfficeDocumentTotals::Totals totals = OfficeDocumentTotals::ofDocument(context, number);
    // The totals list rates lowest first; walking backwards puts the highest rate at the top of
    // the tab.
    for (auto rate = totals.rates.crbegin(); rate != totals.rates.crend(); ++rate) {
        const QString shown = sectionRate(rate->rateHundredths);
        // base × rate in ten-thousandths of the currency, before rounding to the cent
        const qint64 exact = OfficeDocumentTotals::roundedQuotient(__int128(rate->baseCents) * rate->rateHundredths, 100);
        rows.append({{sectionKey("Impostos"), QStringLiteral("IVA")},
                     {sectionKey("Descricao"), QStringLiteral("IVA %1%").arg(shown)},
                     {sectionKey("Incidencia"), sectionAmount(rate->baseCents, 2)},
                     {sectionKey("Taxa"), shown},
                     {sectionKey("Lei"), QString()},
                     {sectionKey("Valor"), sectionAmount(exact, 4)},
                     {sectionKey("Valor_Arredondado"), sectionAmount(rate->taxCents, 2)},
                     {sectionKey("Interno"), QStringLiteral("0")}});
    }
    const qint64 net = totals.netCents;
    // These taxes are listed only: ofDocument() reads lines and general discounts, so a
    // withholding does not change the document's VAT or total.
    const QList<Fields> others = context.rows(
        QStringLiteral("SELECT t.description, t.rate_basis_points, t.law, t.internal FROM office_document_taxes t "
                       "JOIN office_documents d ON d.id = t.document WHERE d.company = ? AND d.id = ? ORDER BY t.id"),
        {context.company(), number});
    for (const Fields &other : others) {
        // Fields are taken by position, so the order of the SELECT's columns must match the
        // indexes 0 to 3 used in this loop.
        const qint64 basisPoints = other.value(1).second.toLongLong();
        // cents × basis points is in millionths; the value keeps four decimals, the rounded one two.
        const qint64 millionths = net * basisPoints;
        // Adds half a step to the magnitude and restores the sign, so halves go away from zero. A
        // net of 1003 cents at 1150 is 1153450 millionths: a step of 100 gives 11535, "1.1535",
        // and a step of 10000 gives 115, "1.15". Both start from the unrounded product, so no
        // rounding is applied twice.
        const auto roundTo = [millionths](qint64 step) {
            const qint64 half = step / 2;
            return millionths >= 0 ? (millionths + half) / step : -((-millionths + half) / step);
        };
        // The rate keeps both decimals here ("11.50"), unlike the VAT rows, whose rate is trimmed
        // by sectionRate().
        rows.append({{sectionKey("Impostos"), other.value(0).second},
                     {sectionKey("Descricao"), other.value(0).second},
                     {sectionKey("Incidencia"), sectionAmount(net, 2)},
                     {sectionKey("Taxa"), sectionAmount(basisPoints, 2)},
                     {sectionKey("Lei"), other.value(2).second},
                     {sectionKey("Valor"), sectionAmount(roundTo(100), 4)},
                     {sectionKey("Valor_Arredondado"), sectionAmount(roundTo(10000), 2)},
                     {sectionKey("Interno"), other.value(3).second == u"1" ? QStringLiteral("1") : QStringLiteral("0")}});
    }
    return rows;
}

// The customs value is stored as text and goes out unchanged, without passing through
// sectionAmount(). Rows come in the order they were inserted.
QList<Fields> imports(const HandlerContext &context, qint64 number)
{
    return context.rows(
        QStringLiteral("SELECT i.declaration AS DI, i.declared_on AS DI_Data, i.cleared_on AS Data_Desembaraco, "
                       "i.status AS Estado_Desembaraco, i.customs_value AS Valor_Aduaneiro FROM office_document_imports i "
                       "JOIN office_documents d ON d.id = i.document WHERE d.company = ? AND d.id = ? ORDER BY i.id"),
        {context.company(), number});
}

} // namespace OfficeDocumentSections
