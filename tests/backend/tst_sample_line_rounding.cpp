// A document's VAT read in four places — the editor's own working, the back end's lines, its
// tax summary and its header — agrees to the cent: a line's VAT is worked out on its rounded
// net, a rate's VAT on its base after the general discounts, and the summary carries the
// header's figures. The seeded documents follow the same rule, so their printed page agrees
// with itself.
#include "office/documents/editor/document_form_values.h"
#include "pdftotext_reader.h"
#include "sample_office_client.h"

#include <QDate>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

#include <map>
#include <set>

namespace {

// A line as the clerk types it, held as text because the way a number is written is part of the
// test: some use a comma and some a point, and the same text goes to the editor's working and to
// the back end.
struct RoundingLine
{
    QString quantity;
    QString price;
    QString discount;
    // NOR, INT or RED. The back end gets the code itself, the editor the rate that roundingRate()
    // finds for it.
    QString vatCode;
};
using RoundingLines = QList<RoundingLine>;

// "1.37", "1,37", "-0,05" as cents; amounts here never carry more than two decimals.
qint64 roundingCents(const QString &text)
{
    // Traced for -0,05: it is marked negative, loses its sign, splits into 0 and 05, and gives -(0
    // × 100 + 5) = -5. The sign is taken first because the whole part here is 0 and could not
    // carry it.
    QString plain = text.trimmed();
    const bool negative = plain.startsWith(QLatin1Char('-'));
    plain.remove(QLatin1Char('-'));
    const QStringList parts = plain.split(QRegularExpression(QStringLiteral("[.,]")));
    const qint64 whole = parts.value(0).toLongLong();
    // Decimals are filled up to two places on the right, so 12,5 gives 50 and in all 1250, not
    // 1205. Further decimals are cut off, not rounded, and empty text comes to 0.
    const qint64 part = parts.value(1).leftJustified(2, QLatin1Char('0')).left(2).toLongLong();
    return (negative ? -1 : 1) * (whole * 100 + part);
}

// A code that is not in the map gives an empty rate.
QString roundingRate(const QString &vatCode)
{
    static const QMap<QString, QString> rates{{QStringLiteral("NOR"), QStringLiteral("23")},
                                              {QStringLiteral("INT"), QStringLiteral("13")},
                                              {QStringLiteral("RED"), QStringLiteral("6")}};
    return rates.value(vatCode);
}

// One document's figures as each place shows them.
struct RoundingFigures
{
    // Amounts are whole cents, so comparing them is exact. A line total includes the line's own
    // VAT: a net of 1,11 with VAT of 0,26 is 137.
    QList<qint64> lineTotals;
    qint64 net = 0;
    qint64 tax = 0;
    qint64 total = 0;
    std::map<qint64, std::pair<qint64, qint64>> rates; // rate → base, VAT
    // Compares member by member, the line totals in their order. editorFigures() and backEnd()
    // leave `rates` empty, so it has no effect between those two.
    bool operator==(const RoundingFigures &other) const = default;
};

// Puts the figures into one line of text, so that a failed comparison prints them all. The first
// data row below reads: lines [137] net 111 tax 26 total 137 rates [].
QString describeFigures(const RoundingFigures &f)
{
    QStringList lines;
    for (qint64 line : f.lineTotals) {
        lines << QString::number(line);
    }
    QStringList rates;
    for (const auto &[rate, amounts] : f.rates) {
        rates << QStringLiteral("%1:%2/%3").arg(rate).arg(amounts.first).arg(amounts.second);
    }
    return QStringLiteral("lines [%1] net %2 tax %3 total %4 rates [%5]")
        .arg(lines.join(QLatin1Char(' ')))
        .arg(f.net)
        .arg(f.tax)
        .arg(f.total)
        .arg(rates.join(QLatin1Char(' ')));
}

// What the editor shows for the lines as the clerk typed them, before any save.
RoundingFigures editorFigures(const RoundingLines &lines, const QString &discount1, const QString &discount2)
{
    // The editor's calculation runs here on values built by hand, with no back end: typed lines go
    // in as rows, the two general discounts as fields, and the results are read back from the same
    // object.
    DocumentFormValues values;
    for (const RoundingLine &line : lines) {
        Row row;
        row.insert(QStringLiteral("Quantidade"), line.quantity);
        row.insert(QStringLiteral("Preco"), line.price);
        row.insert(QStringLiteral("Desconto"), line.discount);
        // The editor's row takes the percentage, 23 for NOR, and not the code.
        row.insert(QStringLiteral("Taxa_IVA"), roundingRate(line.vatCode));
        values.lines.append(row);
    }
    values.setField(QStringLiteral("DescontoGeral1"), discount1);
    values.setField(QStringLiteral("DescontoGeral2"), discount2);
    // This works in place: it fills Total_Linha in the rows and the totals in the fields, so both
    // have to be read after this call.
    DocumentForm::recalculateTotals(values);
    RoundingFigures out;
    for (const Row &line : values.lines) {
        out.lineTotals << roundingCents(line.value(QStringLiteral("Total_Linha")));
    }
    out.net = roundingCents(values.field(QStringLiteral("Sub_Total")));
    out.tax = roundingCents(values.field(QStringLiteral("IVA_Total")));
    out.total = roundingCents(values.field(QStringLiteral("Total")));
    return out;
}

// A client on one database file that creates documents and reads them back by separate routes:
// lines and header, tax summary, printed page. The reading methods take a document's number,
// either one that create() returned or that of a seeded document.
class RoundingDesk
{
public:
    explicit RoundingDesk(const QString &path)
        : office(path)
    {
    }

    // Returns the new document's number. If the back end refuses, the refusal's text is printed as
    // a warning and the result is empty, which the callers test before they go on.
    QString create(const RoundingLines &lines, const QString &discount1, const QString &discount2)
    {
        // Total_Linhas says how many numbered groups of fields follow. It is taken from the same
        // list as the groups, so the two agree.
        SampleFieldList fields{{QStringLiteral("Tipo_Documento"), QStringLiteral("FT")},
                               {QStringLiteral("Serie"), QStringLiteral("A")},
                               {QStringLiteral("Entidade"), QStringLiteral("C0001")},
                               {QStringLiteral("Data"), QDate::currentDate().toString(Qt::ISODate)},
                               {QStringLiteral("Desconto_Geral1"), discount1},
                               {QStringLiteral("Desconto_Geral2"), discount2},
                               {QStringLiteral("Total_Linhas"), QString::number(lines.size())}};
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // The suffixes start at 1: the first line goes out as Referencia_1 with ART1,
            // Quantidade_1 and so on.
            const QString n = QString::number(i + 1);
            fields << std::pair{QStringLiteral("Referencia_") + n, QStringLiteral("ART%1").arg(n)}
                   << std::pair{QStringLiteral("Descricao_") + n, QStringLiteral("Artigo %1").arg(n)}
                   << std::pair{QStringLiteral("Quantidade_") + n, lines[i].quantity}
                   << std::pair{QStringLiteral("Preco_") + n, lines[i].price}
                   << std::pair{QStringLiteral("Desconto_") + n, lines[i].discount}
                   << std::pair{QStringLiteral("IVA_") + n, lines[i].vatCode};
        }
        const SoapNode created = office.rows(QStringLiteral("Document.Create"), QString(), fields).value(0);
        if (created.field(QStringLiteral("Documento")).isEmpty()) {
            qWarning("%s", qPrintable(created.field(QStringLiteral("Erro_Texto"))));
        }
        return created.field(QStringLiteral("Documento"));
    }

    // The back end's lines with the header's totals.
    RoundingFigures backEnd(const QString &number)
    {
        RoundingFigures out;
        // The lines come from one operation and the totals from another, so a difference between
        // what the two report can show up.
        for (const SoapNode &line : office.rows(QStringLiteral("Document.Line.Query"), number)) {
            out.lineTotals << roundingCents(line.field(QStringLiteral("Total_Linha")));
        }
        const SoapNode header = office.rows(QStringLiteral("Document.Read"), number).value(0);
        // Valor_Debito is set against the editor's Sub_Total: for these documents both are the net
        // after the general discounts.
        out.net = roundingCents(header.field(QStringLiteral("Valor_Debito")));
        out.tax = roundingCents(header.field(QStringLiteral("Valor_Impostos")));
        out.total = roundingCents(header.field(QStringLiteral("Valor_Total")));
        return out;
    }

    // The "Impostos" tab's VAT rows: rate → base, VAT.
    std::map<qint64, std::pair<qint64, qint64>> summary(const QString &number)
    {
        std::map<qint64, std::pair<qint64, qint64>> out;
        for (const SoapNode &row : office.rows(QStringLiteral("Document.Tax.Query"), number)) {
            // Rows for another tax are passed over, so sums made from the result are VAT sums.
            if (row.field(QStringLiteral("Impostos")) == u"IVA") {
                // The rate is read as a whole number and serves as the key. A second row at the
                // same rate would replace the first and not add to it.
                const qint64 rate = row.field(QStringLiteral("Taxa")).toLongLong();
                out[rate] = {roundingCents(row.field(QStringLiteral("Incidencia"))),
                             roundingCents(row.field(QStringLiteral("Valor_Arredondado")))};
            }
        }
        return out;
    }

    QString page(const QString &number)
    {
        SoapRequest request;
        request.method = "GET";
        // The page is asked for by GET, so the print token and the document's number travel in the
        // address.
        request.path = "/print?s=" + office.printToken() + "&e=x&d=" + number.toUtf8();
        const SoapReply reply = office.backend().handle(request);
        // A refusal comes back as its own text instead of a page, so a test that then misses an
        // amount prints the reason.
        return reply.status == 200 ? pdfToText(reply.body) : QString::fromUtf8(reply.body);
    }

    SampleOfficeClient office;
};

// Every place against the others; empty when they agree, else what each one showed. Counts
// the lines whose total the editor and the back end show differently.
QString roundingDisagreement(RoundingDesk &desk, const RoundingLines &lines, const QString &discount1,
                             const QString &discount2, int &differingLines)
{
    // The document is created first, since the stored figures and the summary are read by its
    // number. One that could not be made is reported as a disagreement, so it cannot pass
    // unnoticed.
    const QString number = desk.create(lines, discount1, discount2);
    if (number.isEmpty()) {
        return QStringLiteral("not created");
    }
    const RoundingFigures editor = editorFigures(lines, discount1, discount2);
    const RoundingFigures stored = desk.backEnd(number);
    for (qsizetype i = 0; i < editor.lineTotals.size(); ++i) {
        // Adds to the caller's running count. A line that the back end does not return is taken as
        // -1, which differs from any total of zero or more.
        differingLines += editor.lineTotals.at(i) != stored.lineTotals.value(i, -1) ? 1 : 0;
    }
    const auto summary = desk.summary(number);
    qint64 summaryNet = 0;
    qint64 summaryTax = 0;
    // Added up over the rates, the bases have to give the header's net and the amounts its VAT.
    for (const auto &[rate, amounts] : summary) {
        summaryNet += amounts.first;
        summaryTax += amounts.second;
    }
    if (editor == stored && summaryNet == stored.net && summaryTax == stored.tax) {
        return {};
    }
    // The summary is put into otherwise empty figures just to print it: its net, tax and total
    // read as 0 in the message, and the rates hold what was found.
    RoundingFigures shownSummary;
    shownSummary.rates = summary;
    return QStringLiteral("editor %1 | back end %2 | summary %3").arg(describeFigures(editor), describeFigures(stored),
                                                                      describeFigures(shownSummary));
}

} // namespace

// The tests share one database file, and documents made by one test stay in it for the next. The
// check of the seeded documents therefore stops at m_lastSeeded.
class TestSampleLineRounding : public QObject
{
    Q_OBJECT

private:
    // Declared before m_desk and so destroyed after the desk that works on its file.
    SeededSampleFile m_seeded;
    std::unique_ptr<RoundingDesk> m_desk;
    QString m_lastSeeded; // the newest document the seeding made

private Q_SLOTS:
    void initTestCase()
    {
        m_seeded.seed();
        m_desk = std::make_unique<RoundingDesk>(m_seeded.fresh());
        // Has to be read before a test creates a document, or the tests' own documents would count
        // as seeded.
        m_lastSeeded = m_desk->office.scalar(QStringLiteral("SELECT MAX(id) FROM office_documents"));
    }

    void everyPlaceShowsOneVat_data()
    {
        // The expected amounts are in cents, so 137 stands for 1,37. The line total includes VAT,
        // the net does not.
        QTest::addColumn<RoundingLines>("lines");
        QTest::addColumn<QString>("discount1");
        QTest::addColumn<QString>("discount2");
        QTest::addColumn<qint64>("lineTotal"); // the first line's total
        QTest::addColumn<qint64>("net");
        QTest::addColumn<qint64>("tax");

        // 1,23 less 10 % is 1,107, a net of 1,11; its VAT 0,2553 is 0,26 on the line and on the document.
        QTest::newRow("1 × 1,23 at -10 %") << RoundingLines{{"1", "1,23", "10", "NOR"}} << "" << "" << qint64(137)
                                           << qint64(111) << qint64(26);
        // Each 0,10 line carries 0,02 of VAT (0,023); the rate's base of 0,30 carries 0,07 (0,069).
        QTest::newRow("three lines of 0,10") << RoundingLines{{"1", "0.10", "0", "NOR"}, {"1", "0.10", "0", "NOR"},
                                                              {"1", "0.10", "0", "NOR"}}
                                             << "" << "" << qint64(12) << qint64(30) << qint64(7);
        // Bases after 10 %: 90,00 at 23 % (20,70) and 0,90 at 6 % (3 × 0,35 less 5 % is 1,00; 0,054).
        QTest::newRow("two rates, general discount") << RoundingLines{{"1", "100", "0", "NOR"}, {"3", "0,35", "5", "RED"}}
                                                     << "10" << "" << qint64(12300) << qint64(9090) << qint64(2075);
        // 7 × 2,99 less 12,5 % is 18,31 (18,31375); 85,5 % kept of it is 15,66 (15,65505), VAT at 13 % 2,04 (2,0358).
        QTest::newRow("two general discounts") << RoundingLines{{"7", "2.99", "12,5", "INT"}} << "10" << "5" << qint64(2069)
                                               << qint64(1566) << qint64(204);
        // 4 lines at 23 %: 0,33 + 0,37 + 0,29 + 0,42 = 1,41 net; per line 0,08 + 0,09 + 0,07 + 0,10 = 0,34, per rate 0,32.
        QTest::newRow("four small lines at one rate")
            << RoundingLines{{"1", "0.33", "0", "NOR"}, {"1", "0.37", "0", "NOR"}, {"1", "0.29", "0", "NOR"},
                             {"1", "0.42", "0", "NOR"}}
            << "" << "" << qint64(41) << qint64(141) << qint64(32);
    }

    void everyPlaceShowsOneVat()
    {
        QFETCH(RoundingLines, lines);
        QFETCH(QString, discount1);
        QFETCH(QString, discount2);
        QFETCH(qint64, lineTotal);
        QFETCH(qint64, net);
        QFETCH(qint64, tax);
        const QString number = m_desk->create(lines, discount1, discount2);
        QVERIFY(!number.isEmpty());
        const RoundingFigures stored = m_desk->backEnd(number);
        const RoundingFigures editor = editorFigures(lines, discount1, discount2);
        // Compared as text, so a mismatch shows both sets of figures in full. The fixed amounts
        // below are needed as well, since the two could agree on a wrong result.
        QCOMPARE(describeFigures(editor), describeFigures(stored));
        QCOMPARE(stored.lineTotals.value(0), lineTotal);
        QCOMPARE(stored.net, net);
        QCOMPARE(stored.tax, tax);
        // The total is net plus VAT and not the sum of the line totals: three lines of 12 cents
        // add up to 36, while their document comes to 30 + 7 = 37.
        QCOMPARE(stored.total, net + tax);
        // The tab's VAT rows are the header's, rate by rate.
        const auto summary = m_desk->summary(number);
        // The codes used here have a different rate each, so the number of different codes is the
        // number of VAT rows to expect.
        std::set<QString> codes;
        for (const RoundingLine &line : lines) {
            codes.insert(line.vatCode);
        }
        QCOMPARE(summary.size(), codes.size());
        qint64 summaryNet = 0;
        qint64 summaryTax = 0;
        for (const auto &[rate, amounts] : summary) {
            summaryNet += amounts.first;
            summaryTax += amounts.second;
        }
        QCOMPARE(summaryNet, net);
        QCOMPARE(summaryTax, tax);
    }

    // Ordinary lines: 1 to 12 units, prices from 0,01 to 10,00, the usual discounts and rates,
    // with and without a general discount.
    void ordinaryLinesAgreeEverywhere()
    {
        // Five discounts and three codes give 15 lines in each document, one for each pairing.
        const QStringList discounts{QStringLiteral("0"), QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("12,5"),
                                    QStringLiteral("15")};
        const QStringList codes{QStringLiteral("NOR"), QStringLiteral("INT"), QStringLiteral("RED")};
        const QStringList general{QString(), QStringLiteral("10"), QStringLiteral("2,5")};
        int documents = 0;
        int lineCount = 0;
        int differingLines = 0;
        // Disagreements are collected and do not end the test, so the message can say how many
        // there are and show the first.
        QStringList differing;
        // Five quantities by 24 steps make 120 documents and 1800 lines, the same ones in every
        // run.
        for (int quantity : {1, 2, 3, 7, 12}) {
            for (int step = 0; step < 24; ++step) {
                RoundingLines lines;
                for (int k = 0; k < discounts.size() * codes.size(); ++k) {
                    // Spreads the prices without random numbers. The remainder is 0 to 999, so the
                    // price is 1 to 1000 cents: quantity 1, step 0 and k 0 give 1 + 13 = 14, typed
                    // as 0,14.
                    const int cents = 1 + (step * 41 + k * 67 + quantity * 13) % 1000;
                    // The cents are padded to two digits, as 105 must read 1,05. The discount
                    // changes with each k and the code after five of them: k 7 takes the third
                    // discount, 10, and the second code, INT.
                    lines.append({QString::number(quantity), QStringLiteral("%1,%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0')),
                                  discounts.at(k % discounts.size()), codes.at(k / discounts.size())});
                }
                // Takes no discount, 10 and 2,5 in turn, so each serves eight of the 24 steps.
                const QString discount1 = general.at(step % general.size());
                ++documents;
                lineCount += int(lines.size());
                const QString disagreement = roundingDisagreement(*m_desk, lines, discount1, QString(), differingLines);
                if (!disagreement.isEmpty()) {
                    differing << disagreement;
                }
            }
        }
        QVERIFY2(differing.isEmpty(), qPrintable(QStringLiteral("%1 of %2 documents, %3 of %4 lines differ; first: %5")
                                                     .arg(differing.size())
                                                     .arg(documents)
                                                     .arg(differingLines)
                                                     .arg(lineCount)
                                                     .arg(differing.value(0))));
    }

    // Every seeded document, open or closed, stores what its lines give, to the cent: each line's
    // net is quantity × price less its discount and its VAT is on that net; the document's VAT is
    // on the net of each rate, its total the net and that VAT on its one side, and its line count
    // its lines. A document without lines totals nothing. (The point of sale's documents keep their
    // lines with their tickets.)
    void seededDocumentsFollowTheRule()
    {
        // Reads the tables directly, past the back end's operations, so the stored cents
        // themselves are compared.
        QSqlQuery query(m_desk->office.backend().database());
        // The left join matters: a document without lines still gives one row, with nulls in the
        // line columns. Columns 0 to 6 are the document's and repeat for each of its lines; 7 to
        // 12 are the line's.
        QVERIFY(query.exec(QStringLiteral(
            "SELECT d.id, d.closed, d.tax_cents, d.total_cents, d.debit_cents + d.credit_cents, "
            "d.debit_cents <> 0 AND d.credit_cents <> 0, d.line_count, l.base_cents, l.tax_cents, l.vat_rate, "
            "l.quantity, l.price, l.discount FROM office_documents d "
            "LEFT JOIN office_document_lines l ON l.document = d.id "
            "WHERE d.pos_document IS NULL AND d.id <= %1 ORDER BY d.id")
                                   .arg(m_lastSeeded.toLongLong())));
        // Divides to the nearest whole, halves away from zero, in integers so that no binary
        // fraction can tip a half. For 111 × 23 over 100 it works out (2553 × 2 + 100) / 200 = 26.
        // The denominator must be positive. The 128-bit type leaves room for the product of
        // quantity, price and discount.
        const auto rounded = [](__int128 numerator, __int128 denominator) {
            const __int128 twice = (numerator < 0 ? -numerator : numerator) * 2 + denominator;
            const qint64 whole = qint64(twice / (denominator * 2));
            return numerator < 0 ? -whole : whole;
        };
        // What a document says of itself, beside what its lines give: claimedLines is the count
        // stored with the document, lines the number of rows found.
        struct Seen
        {
            bool closed = false;
            bool rightSides = true;
            qint64 tax = 0;
            qint64 total = 0;
            qint64 claimedLines = 0;
            qint64 lines = 0;
            std::map<qint64, qint64> netByRate;
        };
        std::map<qint64, Seen> documents;
        int lines = 0;
        int wrongLines = 0;
        while (query.next()) {
            // The first row of a document makes its entry. Later rows set the same document values
            // again and add their own line to it.
            Seen &seen = documents[query.value(0).toLongLong()];
            seen.closed = query.value(1).toBool();
            seen.tax = query.value(2).toLongLong();
            seen.total = query.value(3).toLongLong();
            // The total must stand on one side: debit and credit together equal it, and they are
            // not both non-zero.
            seen.rightSides = query.value(4).toLongLong() == seen.total && !query.value(5).toBool();
            seen.claimedLines = query.value(6).toLongLong();
            // This row has no line. The document has already been entered, with zero lines, so it
            // is still checked below.
            if (query.value(7).isNull()) {
                continue;
            }
            // The stored net, set against one worked out from quantity, price and discount. For 7
            // × 2,99 less 12,5 % that is 700 × 299 × 8750 / 1000000 = 1831,375, so 1831 cents; the
            // divisor takes out 100 for the quantity and 10000 for the discount.
            const qint64 base = query.value(7).toLongLong();
            const qint64 rate = query.value(9).toLongLong();
            seen.netByRate[rate] += base;
            ++seen.lines;
            ++lines;
            // Quantity and discount in hundredths, the price in cents.
            const qint64 worked = rounded(__int128(roundingCents(query.value(10).toString()))
                                              * roundingCents(query.value(11).toString())
                                              * (10000 - roundingCents(query.value(12).toString())),
                                          1000000);
            // A line counts as wrong once, whether its net, its VAT or both differ.
            wrongLines += base != worked || query.value(8).toLongLong() != rounded(__int128(base) * rate, 100) ? 1 : 0;
        }
        int open = 0;
        int wrongOpen = 0;
        int wrongClosed = 0;
        int empty = 0;
        QString firstWrong;
        // A second pass is needed because a rate's VAT is rounded once, on its full base, which is
        // known only after all the lines have been read.
        for (const auto &[id, seen] : documents) {
            qint64 net = 0;
            qint64 tax = 0;
            for (const auto &[rate, base] : seen.netByRate) {
                net += base;
                tax += rounded(__int128(base) * rate, 100);
            }
            // For a document without lines the sums stay 0, so its stored VAT, total and line
            // count have to be 0 as well.
            const bool wrong = seen.tax != tax || seen.total != net + tax || !seen.rightSides
                || seen.claimedLines != seen.lines;
            open += seen.closed ? 0 : 1;
            empty += seen.lines == 0 ? 1 : 0;
            (seen.closed ? wrongClosed : wrongOpen) += wrong ? 1 : 0;
            // The map is walked by rising id, so the message names the lowest wrong document.
            if (wrong && firstWrong.isEmpty()) {
                firstWrong = QStringLiteral(" (first: document %1, %2 and %3 stored, %4 and %5 from %6 of %7 lines)")
                                 .arg(id)
                                 .arg(seen.tax)
                                 .arg(seen.total)
                                 .arg(tax)
                                 .arg(net + tax)
                                 .arg(seen.lines)
                                 .arg(seen.claimedLines);
            }
        }
        const int closed = int(documents.size()) - open;
        // These three checks keep the comparison below from passing on nothing: without documents
        // it would find 0 wrong of 0.
        QVERIFY(closed > 1000);
        QVERIFY(open > 20);
        QVERIFY(empty > 0);
        // Compares two sentences, so a failure shows the counts for lines, open and closed
        // documents together. firstWrong is empty when all documents are right and then adds
        // nothing.
        QCOMPARE(QStringLiteral("%1 of %2 lines, %3 of %4 open and %5 of %6 closed documents%7")
                     .arg(wrongLines)
                     .arg(lines)
                     .arg(wrongOpen)
                     .arg(open)
                     .arg(wrongClosed)
                     .arg(closed)
                     .arg(firstWrong),
                 QStringLiteral("0 of %1 lines, 0 of %2 open and 0 of %3 closed documents")
                     .arg(lines)
                     .arg(open)
                     .arg(closed));
    }

    // A seeded invoice whose net at 23 % ends in half a cent or more: its page's rate line and
    // its "IVA" say one amount.
    void seededPageAgreesWithItself()
    {
        // A missing tool fails the test and does not skip it, so the check cannot drop out
        // unnoticed.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
            QFAIL("pdftotext (poppler-utils) is missing: scripts/deps installs it");
        }
        // Total less tax is the net, and the remainder picks one whose VAT rounds up: 111 × 23 =
        // 2553 leaves 53, so 25,53 cents become 26, where cutting off would give 25. Ordering by
        // id makes the choice repeatable.
        const QString id = m_desk->office.scalar(QStringLiteral(
            "SELECT id FROM office_documents WHERE company = 'x' AND side = 'C' AND document_type = 'FT' "
            "AND pos_document IS NULL AND line_count > 1 AND ((total_cents - tax_cents) * 23) % 100 >= 50 ORDER BY id LIMIT 1"));
        // An empty result converts to 0 and fails here, before a page is asked for.
        QVERIFY(id.toLongLong() > 0);
        const QString page = m_desk->page(id);
        // The first capture is the base and the second the VAT, both kept as printed, so the
        // checks below compare the amounts just as the page writes them.
        const QRegularExpressionMatch rate =
            QRegularExpression(QStringLiteral("IVA 23%: base (\\S+) EUR imposto (\\S+) EUR")).match(page);
        QVERIFY2(rate.hasMatch(), qPrintable(page));
        // The amount on the 23 % line has to appear again as the document's VAT, and in the next
        // check its base as the net without VAT.
        QVERIFY2(page.contains(QStringLiteral("IVA: %1 EUR").arg(rate.captured(2))), qPrintable(page));
        QVERIFY2(page.contains(QStringLiteral("Total sem IVA: %1 EUR").arg(rate.captured(1))), qPrintable(page));
    }
};

// The generated main() runs initTestCase() before the tests, which rely on the desk it sets up.
QTEST_MAIN(TestSampleLineRounding)
#include "tst_sample_line_rounding.moc"
