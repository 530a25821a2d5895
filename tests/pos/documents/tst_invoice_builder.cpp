/*
 * Checks how one invoice is put together from a sale's own figures, the fiscal reply, the VAT
 * summaries and the caller's options. Tests that build an invoice start from the same small sale,
 * change the fields a rule depends on, run PosInvoiceBuilder::fromPedido and compare the result;
 * others call the builder's static helpers directly. The rules pinned are mainly those of
 * precedence: which source wins, when a blank or zero falls through to the next, and how amounts
 * are rounded and written. The last test takes its input from stored replies instead of that sale.
 */
#include "deployment.h"
#include "platform/seams.h"
#include "pos/documents/pos_invoice_builder.h"
#include "pos/models/pos_numbers.h"
#include "pos/protocol/pos_document_reference.h"
#include "pos/protocol/pos_temporary_result.h"
#include "pos/protocol/readers/classic_pos_rows.h"
#include "pos/protocol/readers/pos_fiscal_parser.h"
#include "pos/protocol/readers/pos_iva_parser.h"

#include "../pos_reply_fixtures.h"

#include <QTest>

#include <optional>

namespace {

using Lines = QList<LinhaPos>;
using Summaries = QList<PosIvaSummary>;
using Parts = QList<PosInvoicePaymentPart>;
using TaxRows = QList<PosInvoiceTaxSummary>;
using OptText = std::optional<QString>;
using OptPayment = std::optional<PosInvoicePayment>;

// Builds a line whose description, flavours and law carry underscores, so that tests can tell
// cleaned text from raw: Bica_curta has to come out as Bica curta, M07_ as M07. Without a fourth
// argument the line has no VAT rate of its own, which is what lets a summary's rate reach it.
LinhaPos line(const QString &quantity, const QString &unit, const QString &total, const QString &vat = QString())
{
    LinhaPos l;
    l.referencia = QStringLiteral("REF");
    l.descricao = QStringLiteral("Bica_curta");
    l.quantidade = quantity;
    l.valor = unit;
    l.valorLinhaTotal = total;
    l.percentagemImposto = vat;
    l.flavours = QStringLiteral("sem_acucar");
    l.lei = QStringLiteral("M07_");
    return l;
}

// The struct puts the law before the amount, while this helper takes the law last so that it can
// be left out; keep the two orders apart when editing either.
PosIvaSummary ivaSummary(const QString &base, const QString &rate, const QString &amount, const QString &law = QString())
{
    return PosIvaSummary{QStringLiteral("IVA"), base, rate, law, amount};
}

// A plain sale of 10,00 + 2,30 at 23 %, no fiscal amounts: each row changes what it tests.
PosInvoiceInput sale()
{
    PosInvoiceInput input;
    input.session.empresa = QStringLiteral("x");
    input.session.descricao = QStringLiteral("Casa Lima");
    input.documentType = QStringLiteral("FS");
    input.discounts = QStringLiteral("0");
    input.taxes = QStringLiteral("2.30");
    input.netSubtotal = QStringLiteral("10.00");
    input.total = QStringLiteral("12.30");
    input.serviceCharge = QStringLiteral("0");
    input.lines = {line(QStringLiteral("2"), QStringLiteral("5.00"), QStringLiteral("10.00"), QStringLiteral("23"))};
    return input;
}

PosInvoiceCompany companyOf(const PosInvoice &invoice)
{
    return invoice.company;
}

} // namespace


class TestInvoiceBuilder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest runs this after each test function and data row, even when a comparison has failed and
    // returned early, so the clock fixed in datesAndFooters cannot leak into a later test.
    void cleanup() { Clock::setForTesting({}); }

    // A stated total is returned as the text it came in; quantity x unit is used only when it is
    // blank.
    void lineTotal_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("stated");
        QTest::addColumn<QString>("expected");
        QTest::newRow("stated within a cent kept") << "2" << "3,00" << "5,99" << "5,99";
        // The back end's total holds even far from quantity x unit: it carries the discount.
        QTest::newRow("discounted line keeps the back end's total") << "1" << "10,00" << "9,00" << "9,00";
        QTest::newRow("stated above quantity x unit kept") << "2" << "3,00" << "7,00" << "7,00";
        QTest::newRow("unit zero keeps the stated total") << "2" << "0" << "4,00" << "4,00";
        // 1,5 x 3,33 = 4,995, which rounds to 5,00; the single space counts as blank.
        QTest::newRow("blank stated computed") << "1,5" << "3,33" << " " << "5,00";
        QTest::newRow("nothing to compute keeps text") << "0" << "3,00" << "4,00" << "4,00";
        // 1,5 x 0,33 = 0,495; cutting it off, or losing a little in binary floating point, would
        // give 0,49.
        QTest::newRow("half cent rounds away from zero") << "1,5" << "0,33" << "" << "0,50";
        QTest::newRow("thousands in the stated total") << "1" << "1234,50" << "1.234,50" << "1.234,50";
    }
    void lineTotal()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, unit);
        QFETCH(QString, stated);
        QFETCH(QString, expected);
        QCOMPARE(PosInvoiceBuilder::lineTotal(line(quantity, unit, stated)), expected);
    }

    // The amount off is quantity x unit less the stated total, and its percentage is worked out
    // from that unless one was typed. An empty result means no discount is printed. Whole
    // percentages show no decimals, others show two: 4 x 2,50 = 10,00 less 8,75 is 1,25, or 12,50
    // %.
    void lineDiscount_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("stated");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ten percent") << "1" << "10,00" << "9,00" << "" << "-10% (-1,00)";
        QTest::newRow("a share of a percent") << "4" << "2,50" << "8,75" << "" << "-12,50% (-1,25)";
        QTest::newRow("no discount") << "2" << "3,00" << "6,00" << "" << "";
        QTest::newRow("a cent of rounding") << "2" << "3,00" << "5,99" << "" << "";
        QTest::newRow("above quantity x unit") << "2" << "3,00" << "7,00" << "" << "";
        QTest::newRow("no stated total") << "2" << "3,00" << "" << "" << "";
        // A stated 0,00 is a real total, unlike the blank in the row above, so all of 3 x 1,20 =
        // 3,60 is off.
        QTest::newRow("whole line given away") << "3" << "1,20" << "0,00" << "" << "-100% (-3,60)";
        // The percentage typed at the till, read either way the back end writes it.
        QTest::newRow("typed with a point") << "1" << "2,80" << "2,39" << "14.5" << "-14,50% (-0,41)";
        QTest::newRow("typed with a comma") << "1" << "2,80" << "2,39" << "14,5" << "-14,50% (-0,41)";
        // The typed 5 % turns a one-cent gap into a discount, since 5 % of 0,20 is 0,01; with
        // nothing typed it would pass for rounding.
        QTest::newRow("a typed discount of one cent") << "1" << "0,20" << "0,19" << "5" << "-5% (-0,01)";
        QTest::newRow("a cent with nothing typed") << "1" << "0,20" << "0,19" << "0" << "";
        // The parts of 2 x 1,13 under 10 %, closed apart: the line's 0,23 off is 0,11 and 0,12.
        QTest::newRow("first part of a split line") << "1" << "1,13" << "1,02" << "10" << "-10% (-0,11)";
        // 10 % of 1,13 is 0,113, rounded 0,11, but 1,13 - 1,01 takes off 0,12; the text spells out
        // the extra cent.
        QTest::newRow("rest of a split line says its cent")
            << "1" << "1,13" << "1,01" << "10" << "-10% (-0,12) = 0,11 + 0,01 arred.";
        // Here only 1,13 - 1,03 = 0,10 came off, a cent under the 0,11 the percentage gives, hence
        // the minus.
        QTest::newRow("a part a cent short says so") << "1" << "1,13" << "1,03" << "10" << "-10% (-0,10) = 0,11 - 0,01 arred.";
        // 10 % of 10,00 is 1,00 and 2,00 came off. A gap of 1,00 is too large to be called
        // rounding, so percentage and amount are printed as they are, with no split.
        QTest::newRow("more than rounding is not explained away") << "1" << "10,00" << "8,00" << "10" << "-10% (-2,00)";
    }
    void lineDiscount()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, unit);
        QFETCH(QString, stated);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        LinhaPos discounted = line(quantity, unit, stated);
        discounted.desconto = typed;
        QCOMPARE(PosInvoiceBuilder::lineDiscount(discounted), expected);
    }

    // A discounted sale: the printed lines, with their discounts under them, add up to the total.
    void discountedLinesAddUpToTheTotal()
    {
        PosInvoiceInput input = sale();
        // Both lines lose 10 %: 10,00 to 9,00, and 2 x 2,80 = 5,60 to 5,04. Together they give
        // 14,04, set as the fiscal total because that takes precedence over the sale's 12.30.
        input.lines = {line(QStringLiteral("1"), QStringLiteral("10,00"), QStringLiteral("9,00")),
                       line(QStringLiteral("2"), QStringLiteral("2,80"), QStringLiteral("5,04"))};
        input.fiscal.total = QStringLiteral("14,04");
        const PosInvoice invoice = PosInvoiceBuilder::fromPedido(input);
        QCOMPARE(invoice.items.size(), 2);
        // Summed in whole cents, so that binary fractions cannot make two equal totals differ.
        qint64 sum = 0;
        for (const PosInvoiceItem &item : invoice.items) {
            sum += PosNumbers::moneyCents(item.lineTotal);
        }
        QCOMPARE(sum, PosNumbers::moneyCents(invoice.total));
        QCOMPARE(invoice.items.at(0).details, QStringLiteral("sem acucar\n-10% (-1,00)"));
        QCOMPARE(invoice.items.at(1).details, QStringLiteral("sem acucar\n-10% (-0,56)"));
    }

    // Lines with a zero or negative quantity are left out of the items, so one of three remains.
    // Its unit price and total gain two decimals and a comma, whereas the VAT rate 13.5 becomes
    // 13.50 and keeps its point.
    void itemsKeepPositiveQuantitiesCleaned()
    {
        PosInvoiceInput input = sale();
        input.lines = {line(QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("1")),
                       line(QStringLiteral("-1"), QStringLiteral("1"), QStringLiteral("-1")),
                       line(QStringLiteral("1,5"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("13.5"))};
        const PosInvoice invoice = PosInvoiceBuilder::fromPedido(input);
        QCOMPARE(invoice.items.size(), 1);
        const PosInvoiceItem &item = invoice.items.first();
        QCOMPARE(item.reference, QStringLiteral("REF"));
        QCOMPARE(item.description, QStringLiteral("Bica curta"));
        QCOMPARE(item.quantity, QStringLiteral("1,5"));
        QCOMPARE(item.unitPrice, QStringLiteral("2,00"));
        QCOMPARE(item.vatRate, QStringLiteral("13.50"));
        QCOMPARE(item.lineTotal, QStringLiteral("3,00"));
        QCOMPARE(item.details, QStringLiteral("sem acucar"));
        QCOMPARE(item.law, QStringLiteral("M07"));
    }

    // The stated base holds while base plus taxes comes within two cents of the total; past that,
    // total less taxes replaces it. 10,02 + 2,30 = 12,32 is two cents over and stays; 10,03 gives
    // 12,33 and falls back to 12,30 - 2,30 = 10,00.
    void netSubtotal_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("taxes");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("expected");
        QTest::newRow("consistent base") << "10,00" << "2,30" << "12,30" << "10,00";
        QTest::newRow("within two cents kept") << "10,02" << "2,30" << "12,30" << "10,02";
        QTest::newRow("three cents off from total") << "10,03" << "2,30" << "12,30" << "10,00";
        QTest::newRow("beyond two cents from total") << "10,10" << "2,30" << "12,30" << "10,00";
        QTest::newRow("no base from total") << "0" << "2,30" << "12,30" << "10,00";
        QTest::newRow("no total keeps base") << "10,10" << "2,30" << "0" << "10,10";
        // 12,30 - 20,00 would make the net negative, so the base stays although the figures do not
        // agree.
        QTest::newRow("taxes above total keep base") << "10,10" << "20,00" << "12,30" << "10,10";
    }
    void netSubtotal()
    {
        QFETCH(QString, base);
        QFETCH(QString, taxes);
        QFETCH(QString, total);
        QFETCH(QString, expected);
        QCOMPARE(PosInvoiceBuilder::netSubtotal(base, taxes, total), expected);
    }

    void amounts_data()
    {
        QTest::addColumn<PosInvoiceInput>("input");
        QTest::addColumn<QString>("net");
        QTest::addColumn<QString>("taxes");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("gross");
        QTest::addColumn<QString>("discounts");

        QTest::newRow("inputs alone") << sale() << "10,00" << "2,30" << "12,30" << "10,00" << "0,00";
        PosInvoiceInput zeroFiscal = sale();
        zeroFiscal.fiscal.total = QStringLiteral("0,00");
        QTest::newRow("zero fiscal total falls through") << zeroFiscal << "10,00" << "2,30" << "12,30" << "10,00"
                                                         << "0,00";
        PosInvoiceInput sum = sale();
        sum.total = QString();
        QTest::newRow("no total anywhere sums net and taxes") << sum << "10,00" << "2,30" << "12,30" << "10,00"
                                                              << "0,00";
        PosInvoiceInput fiscal = sale();
        fiscal.fiscal.total = QStringLiteral("24,60");
        fiscal.fiscal.taxAmount = QStringLiteral("4,60");
        // Zero is treated differently here than for the total: a fiscal discount of 0,00 is an
        // answer, and beats the sale's 5.
        fiscal.fiscal.discounts = QStringLiteral("0,00");
        fiscal.discounts = QStringLiteral("5");
        // The sale's net is blanked so that it has to come from the fiscal side; the net amount
        // there and 24,60 - 4,60 both give 20,00.
        fiscal.netSubtotal.clear();
        fiscal.fiscal.netAmount = QStringLiteral("20,00");
        QTest::newRow("fiscal amounts fill in, even a zero discount")
            << fiscal << "20,00" << "4,60" << "24,60" << "20,00" << "0,00";
        PosInvoiceInput discounted = sale();
        // The net is already after the discount, so the discount is added back for the gross:
        // 10,00 + 1,50.
        discounted.discounts = QStringLiteral("1,50");
        QTest::newRow("discount raises gross") << discounted << "10,00" << "2,30" << "12,30" << "11,50" << "1,50";
        PosInvoiceInput official = sale();
        official.taxSummaries = {ivaSummary(QStringLiteral("4,00"), QStringLiteral("23"), QStringLiteral("0,92")),
                                 ivaSummary(QStringLiteral("6.00"), QStringLiteral("23"), QStringLiteral("1,38"))};
        // The false 99 shows which source is used: the bases 4,00 + 6,00 replace it, and with no
        // total given 10,00 + 2,30 makes 12,30 rather than 101,30.
        official.netSubtotal = QStringLiteral("99");
        official.total = QString();
        QTest::newRow("summaries' bases are the official net")
            << official << "10,00" << "2,30" << "12,30" << "10,00" << "0,00";
    }
    void amounts()
    {
        QFETCH(PosInvoiceInput, input);
        const PosInvoice invoice = PosInvoiceBuilder::fromPedido(input);
        QTEST(invoice.netSubtotal, "net");
        QTEST(invoice.taxes, "taxes");
        QTEST(invoice.total, "total");
        QTEST(invoice.grossSubtotal, "gross");
        QTEST(invoice.discounts, "discounts");
        QCOMPARE(invoice.serviceCharge, QStringLiteral("0,00"));
    }

    // Given summaries become one row each, in their order, with the rate written to two decimals
    // and the law trimmed. Without summaries a single row is made from the invoice's net and
    // taxes.
    void taxSummary_data()
    {
        QTest::addColumn<Summaries>("summaries");
        QTest::addColumn<Lines>("lines");
        QTest::addColumn<TaxRows>("expected");
        QTest::newRow("two summaries in order")
            << Summaries{ivaSummary(QStringLiteral("8,13"), QStringLiteral("23"), QStringLiteral("1.87")),
                         ivaSummary(QStringLiteral("1,87"), QStringLiteral("6"), QStringLiteral("0,11"), QStringLiteral(" M07 "))}
            << Lines{} << TaxRows{{"23,00", "", "8,13", "1,87"}, {"6,00", "M07", "1,87", "0,11"}};
        // 23 and 23,00 count as the same rate here. Neither line states a tax amount, so the 2,30
        // comes from sale().
        QTest::newRow("synthetic row from one item rate")
            << Summaries{} << Lines{line("1", "5", "5", "23"), line("1", "5", "5", "23,00")}
            << TaxRows{{"23", "", "10,00", "2,30"}};
        // Two rates cannot be named in one row, so the rate is left blank while base and tax still
        // cover the whole sale.
        QTest::newRow("mixed item rates leave the rate empty")
            << Summaries{} << Lines{line("1", "5", "5", "23"), line("1", "5", "5", "13.50")}
            << TaxRows{{"", "", "10,00", "2,30"}};
    }
    void taxSummary()
    {
        QFETCH(Summaries, summaries);
        QFETCH(Lines, lines);
        QFETCH(TaxRows, expected);
        PosInvoiceInput input = sale();
        input.taxSummaries = summaries;
        // An empty list means the row does not depend on lines, and the one from sale() stays.
        if (!lines.isEmpty()) {
            input.lines = lines;
        }
        QCOMPARE(PosInvoiceBuilder::fromPedido(input).taxSummary, expected);
    }

    // The row made up for a sale without summaries depends on there being tax. The total drops to
    // 10 as well, to agree with 10.00 + 0.
    void noTaxRowWithoutTaxes()
    {
        PosInvoiceInput input = sale();
        input.taxes = QStringLiteral("0");
        input.total = QStringLiteral("10");
        QVERIFY(PosInvoiceBuilder::fromPedido(input).taxSummary.isEmpty());
    }

    // A line without a rate takes the one from the summaries, provided they all name the same.
    // They are compared as trimmed text, so 23 and " 23 " agree, while 23.00 makes a second rate
    // and the item's stays empty. The item rates in taxSummary are more lenient: there 23 and
    // 23,00 agree.
    void itemRateFromTheOneSummaryRate()
    {
        PosInvoiceInput input = sale();
        input.lines = {line("1", "5", "5")};
        input.taxSummaries = {ivaSummary("4,07", "23", "0,93"), ivaSummary("1,00", " 23 ", "0,23")};
        QCOMPARE(PosInvoiceBuilder::fromPedido(input).items.first().vatRate, QStringLiteral("23"));
        input.taxSummaries.append(ivaSummary("1,00", "23.00", "0,23")); // another text: another rate
        QCOMPARE(PosInvoiceBuilder::fromPedido(input).items.first().vatRate, QString());
    }

    // The session's header is HTML: its paragraphs or line breaks become lines, the tax number is
    // picked out of them, and the address is what remains once the company name and the tax line
    // are taken away, joined with commas. The expected name is the session's Casa Lima throughout,
    // not something read from the header.
    void company_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<OptText>("fiscalAddress");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("vat");
        QTest::addColumn<QString>("address");
        const QString threeParagraphs =
            QStringLiteral("<p>Casa Lima</p><P class=\"x\">Rua&nbsp;do Sol, 12</p><p>NIF: 501 234 567</p>");
        QTest::newRow("tax id with spaces and the street line")
            << threeParagraphs << OptText() << "Casa Lima" << "501234567" << "Rua do Sol, 12";
        // The fiscal address is trimmed, then measured against the 14 characters of "Rua do Sol,
        // 12" from the header.
        QTest::newRow("longer fiscal address wins")
            << threeParagraphs << OptText(" Rua do Sol, 12, 1000-001 Lisboa ") << "Casa Lima" << "501234567"
            << "Rua do Sol, 12, 1000-001 Lisboa";
        QTest::newRow("equal length keeps the fiscal address")
            << threeParagraphs << OptText("Rua do Sol, 99") << "Casa Lima" << "501234567" << "Rua do Sol, 99";
        // Nothing labels this number, so its 14 digits identify it once the punctuation is
        // dropped. Loja Norte is not the company's name, and so stays in the address.
        QTest::newRow("unlabelled 14-digit number")
            << "Loja Norte<br>Av. Central 5<br/>12.345.678/0001-90" << OptText() << "Casa Lima" << "12345678000190"
            << "Loja Norte, Av. Central 5";
        QTest::newRow("contribuinte label, address lines joined")
            << "Casa Lima<br />Rua A<br>Porto<br>Contribuinte n. 50123456" << OptText() << "Casa Lima" << "50123456"
            << "Rua A, Porto";
        QTest::newRow("no header") << "" << OptText() << "Casa Lima" << "" << "";
    }
    void company()
    {
        QFETCH(QString, header);
        QFETCH(OptText, fiscalAddress);
        PosInvoiceInput input = sale();
        input.session.cabecalho = header;
        input.fiscal.companyAddress = fiscalAddress;
        const PosInvoiceCompany company = companyOf(PosInvoiceBuilder::fromPedido(input));
        QTEST(company.name, "name");
        QTEST(company.vat, "vat");
        QTEST(company.address, "address");
        QCOMPARE(company.headerHtml, header.trimmed());
    }

    // Header, name and tax number each have a competing value in the session, and the fiscal one
    // wins.
    void companyPrefersFiscalData()
    {
        PosInvoiceInput input = sale();
        input.session.cabecalho = QStringLiteral("Outra<br>NIF 999888777");
        input.fiscal.companyHeader = QStringLiteral("<p>Casa Lima<br/>Rua 1</p>");
        input.fiscal.companyName = QStringLiteral("Casa Lima, Lda");
        input.fiscal.companyVat = QStringLiteral("501234567");
        const PosInvoiceCompany company = PosInvoiceBuilder::fromPedido(input).company;
        QCOMPARE(company.headerHtml, QStringLiteral("<p>Casa Lima<br/>Rua 1</p>"));
        QCOMPARE(company.name, QStringLiteral("Casa Lima, Lda"));
        QCOMPARE(company.vat, QStringLiteral("501234567"));
        QCOMPARE(company.address, QStringLiteral("Casa Lima, Rua 1")); // keys differ from the name's
        // With the fiscal name and the session's description both gone, the session's empresa, x,
        // is what remains.
        input.session.descricao.clear();
        input.fiscal.companyName.reset();
        QCOMPARE(PosInvoiceBuilder::fromPedido(input).company.name, QStringLiteral("x"));
    }

    // Three sources compete for the name: the caller's option, the fiscal reply's name and
    // name-like keys in the reply's field map. A name from the field map comes first unless the
    // map also shows a registered entity, in which case the fiscal name does. The tax id of a
    // final consumer, 999999990, is dropped rather than printed.
    void customer_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("fiscalName");
        QTest::addColumn<Row>("fields");
        QTest::addColumn<QString>("taxId");
        QTest::addColumn<QString>("fiscalVat");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("vat");
        QTest::newRow("default name, final consumer") << "CONSUMIDOR FINAL" << "" << Row() << "999999990" << ""
                                                      << "CONSUMIDOR FINAL" << "";
        // A run-together default name is thrown away and the fallback text takes its place, while
        // the spaced upper-case form above is kept as given.
        QTest::newRow("run-together name counts as none")
            << "Consumidorfinal" << "" << Row() << "" << "" << "Consumidor final" << "";
        QTest::newRow("none counts as none") << "none" << " " << Row() << "" << "" << "Consumidor final" << "";
        // The PT prefix and the spaces are ignored when looking for the final consumer's number.
        QTest::newRow("final consumer written with spaces")
            << "Ana" << "" << Row() << "PT 999 999 990" << "" << "Ana" << "";
        QTest::newRow("other tax id unchanged") << "Ana" << "" << Row() << " PT 501 234 567" << "" << "Ana"
                                                << "PT 501 234 567";
        QTest::newRow("fiscal vat first") << "Ana" << "" << Row() << "501234567" << "509999999" << "Ana"
                                          << "509999999";
        const Row named{{QStringLiteral("Nome_Cliente"), QStringLiteral("Bruno")}};
        QTest::newRow("name key beats fiscal name without entity")
            << "Ana" << "Carla" << named << "" << "" << "Bruno" << "";
        Row entityZero = named;
        entityZero.insert(QStringLiteral("Entidade"), QStringLiteral("0"));
        QTest::newRow("entity zero: name key wins") << "Ana" << "Carla" << entityZero << "" << "" << "Bruno" << "";
        Row entity = named;
        // A different key from Entidade, read as an entity all the same; with C-42 present Carla
        // wins.
        entity.insert(QStringLiteral("CustomerId"), QStringLiteral("C-42"));
        QTest::newRow("registered entity: fiscal name wins") << "Ana" << "Carla" << entity << "" << "" << "Carla"
                                                             << "";
        const Row blankFirst{{QStringLiteral("xNome"), QStringLiteral(" ")}, {QStringLiteral("NomeTalao"), QStringLiteral("Dora")}};
        QTest::newRow("blank name key skipped") << "Ana" << "" << blankFirst << "" << "" << "Dora" << "";
    }
    void customer()
    {
        QFETCH(QString, given);
        QFETCH(QString, fiscalName);
        QFETCH(Row, fields);
        QFETCH(QString, taxId);
        QFETCH(QString, fiscalVat);
        PosInvoiceInput input = sale();
        input.customerTaxId = taxId;
        input.fiscal.customerName = fiscalName;
        input.fiscal.customerVat = fiscalVat;
        input.fiscal.fields = fields;
        PosInvoiceOptions options;
        options.clienteNome = given;
        const PosInvoiceCustomer customer = PosInvoiceBuilder::fromPedido(input, options).customer;
        QTEST(customer.name, "name");
        QTEST(customer.vat, "vat");
    }

    // The total to reach is the sale's 12,30. Parts, when given, replace the type and paid amount
    // of the input; otherwise those are used, and the field map where they are blank. The payment
    // is left unset when the amount is unknown, and when there is no code and nothing was paid.
    void payment_data()
    {
        QTest::addColumn<Parts>("parts");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<Row>("fields");
        QTest::addColumn<OptPayment>("expected");
        const PosInvoicePaymentPart cash20{QStringLiteral("N"), QStringLiteral("Dinheiro"), QStringLiteral("20.00")};
        const PosInvoicePaymentPart card{QStringLiteral("MB"), QStringLiteral("Multibanco"), QStringLiteral("5.00")};
        const PosInvoicePaymentPart short1{QStringLiteral("N"), QString(), QStringLiteral("12.29")};
        // 0,004 short of 12,30, less than half a cent; it also prints as 12,30, so calling it
        // partial would contradict the printed figure.
        const PosInvoicePaymentPart nearly{QStringLiteral("N"), QString(), QStringLiteral("12,296")};
        QTest::newRow("one part") << Parts{cash20} << "MB" << "1" << Row()
                                  << OptPayment(PosInvoicePayment{"N", "Dinheiro", "20,00", "Totalmente pago", {cash20}});
        // Several parts get the code X and the sum 5,00 + 20,00; the parts themselves stay in the
        // order given.
        QTest::newRow("two parts") << Parts{card, cash20} << "" << "" << Row()
                                   << OptPayment(PosInvoicePayment{"X", "Multiplos", "25,00", "Totalmente pago",
                                                                   {card, cash20}});
        QTest::newRow("one part a cent short") << Parts{short1} << "" << "" << Row()
                                               << OptPayment(PosInvoicePayment{"N", "", "12,29", "Pagamento parcial",
                                                                               {short1}});
        QTest::newRow("part within half a cent") << Parts{nearly} << "" << "" << Row()
                                                 << OptPayment(PosInvoicePayment{"N", "", "12,30", "Totalmente pago",
                                                                                 {nearly}});
        // An amount nobody knows prints no payment at all, never "0,00" / "Pagamento parcial".
        QTest::newRow("MB, paid amount unknown") << Parts{} << " MB " << "" << Row() << OptPayment();
        QTest::newRow("cash from the history row, paid amount unknown")
            << Parts{} << "N" << " " << Row{{QStringLiteral("Tipo_Pagamento"), QStringLiteral("N")}} << OptPayment();
        QTest::newRow("MB with zero paid") << Parts{} << "MB" << "0" << Row()
                                           << OptPayment(PosInvoicePayment{"MB", "Multibanco", "0,00",
                                                                           "Pagamento parcial", {}});
        // The name is matched despite case and the missing "de"; the code keeps the text as given.
        QTest::newRow("accented card name in lower case")
            << Parts{} << "cartão débito" << "12,30" << Row()
            << OptPayment(PosInvoicePayment{"cartão débito", "Cartão de débito", "12,30", "Totalmente pago", {}});
        QTest::newRow("unknown code kept") << Parts{} << "Vale" << "5" << Row()
                                           << OptPayment(PosInvoicePayment{"Vale", "Vale", "5,00", "Pagamento parcial", {}});
        QTest::newRow("code and paid from the field map")
            << Parts{} << "" << ""
            << Row{{QStringLiteral("Tipo_Pagamento"), QStringLiteral("V")}, {QStringLiteral("ValorPago"), QStringLiteral("12,30")}}
            << OptPayment(PosInvoicePayment{"V", "Visa", "12,30", "Totalmente pago", {}});
        QTest::newRow("no code, paid zero") << Parts{} << "" << "0" << Row() << OptPayment();
        QTest::newRow("nothing at all") << Parts{} << " " << "" << Row() << OptPayment();
    }
    void payment()
    {
        QFETCH(Parts, parts);
        QFETCH(QString, type);
        QFETCH(QString, paid);
        QFETCH(Row, fields);
        QFETCH(OptPayment, expected);
        PosInvoiceInput input = sale();
        input.paymentType = type;
        input.paidAmount = paid;
        input.fiscal.fields = fields;
        PosInvoiceOptions options;
        options.paymentParts = parts;
        QCOMPARE(PosInvoiceBuilder::fromPedido(input, options).payment, expected);
    }

    // Three behaviours hang on the type. A sale shows everything; a table preview, VM, shows the
    // amounts but neither payment nor QR data, as nothing is settled yet; a delivery note, TL,
    // shows goods without prices. A fiscal type goes before the input's unless it is blank.
    void documentKinds_data()
    {
        QTest::addColumn<OptText>("fiscalType");
        QTest::addColumn<QString>("inputType");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("sale");   // amounts, tax rows and item prices
        QTest::addColumn<bool>("settled"); // payment and QR data
        QTest::newRow("fiscal type wins") << OptText("FR") << "FS" << "FR" << "FATURA-RECIBO" << true << true;
        // The type is trimmed but keeps its case, while the title lookup ignores case.
        QTest::newRow("delivery note in lower case") << OptText() << " tl " << "tl" << "TALÃO DE ENTREGA" << false
                                                     << false;
        QTest::newRow("table preview") << OptText(" ") << "VM" << "VM" << "VISUALIZAÇÃO DE MESA" << true << false;
        QTest::newRow("blank everywhere") << OptText() << "" << "" << "FATURA SIMPLIFICADA" << true << true;
    }
    void documentKinds()
    {
        QFETCH(OptText, fiscalType);
        QFETCH(QString, inputType);
        QFETCH(bool, sale);
        QFETCH(bool, settled);
        // The colons are needed: the fetched bool named sale hides the function of that name.
        PosInvoiceInput input = ::sale();
        input.fiscal.documentType = fiscalType;
        input.documentType = inputType;
        // QR data, payment, discount and service charge are all supplied, so a field missing from
        // the invoice was held back by its type and not for want of input.
        input.fiscal.qrCode = QStringLiteral("A:1*B:2");
        input.paymentType = QStringLiteral("N");
        input.paidAmount = QStringLiteral("20");
        input.discounts = QStringLiteral("1,00");
        input.serviceCharge = QStringLiteral("0,50");
        const PosInvoice invoice = PosInvoiceBuilder::fromPedido(input);
        QTEST(invoice.documentType, "type");
        QTEST(invoice.documentTitle, "title");
        QCOMPARE(invoice.qrCode.has_value(), settled);
        QCOMPARE(invoice.payment.has_value(), settled);
        QCOMPARE(invoice.taxSummary.isEmpty(), !sale);
        QCOMPARE(invoice.total, sale ? QStringLiteral("12,30") : QStringLiteral("0,00"));
        QCOMPARE(invoice.netSubtotal, sale ? QStringLiteral("10,00") : QStringLiteral("0,00"));
        QCOMPARE(invoice.taxes, sale ? QStringLiteral("2,30") : QStringLiteral("0,00"));
        QCOMPARE(invoice.serviceCharge, sale ? QStringLiteral("0,50") : QStringLiteral("0,00"));
        QCOMPARE(invoice.discounts, sale ? QStringLiteral("1,00") : QStringLiteral("0,00"));
        QCOMPARE(invoice.grossSubtotal, sale ? QStringLiteral("11,00") : QStringLiteral("1,00"));
        const PosInvoiceItem &item = invoice.items.first();
        // Joined with &&, this asks for all four to be empty on a delivery note; on a sale one
        // filled field is enough to pass.
        QCOMPARE(item.unitPrice.isEmpty() && item.vatRate.isEmpty() && item.lineTotal.isEmpty() && item.law.isEmpty(),
                 !sale);
        QCOMPARE(item.description, QStringLiteral("Bica curta"));
    }

    // Several codes share a title, and surrounding spaces and case do not matter. An unknown code
    // gets the simplified invoice's title, so a new type needs an entry of its own to be told
    // apart from FS.
    void documentTitle_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("title");
        QTest::newRow("credit note") << "nc" << "DEVOLUÇÃO BALCÃO";
        QTest::newRow("debit return") << " DB" << "DEVOLUÇÃO BALCÃO";
        QTest::newRow("invoice-receipt VR") << "VR" << "FATURA-RECIBO";
        QTest::newRow("invoice-receipt of the payment page") << "RC" << "FATURA-RECIBO";
        QTest::newRow("transport guide") << "gt" << "GUIA DE TRANSPORTE";
        QTest::newRow("entry guide") << "GE" << "GUIA DE ENTRADA";
        QTest::newRow("simplified") << "FS" << "FATURA SIMPLIFICADA";
        QTest::newRow("unknown code") << "ZZ" << "FATURA SIMPLIFICADA";
    }
    void documentTitle()
    {
        QFETCH(QString, type);
        QTEST(PosInvoiceBuilder::documentTitle(type), "title");
    }

    // Runs three rounds on the same input, each building on the fields left by the one before:
    // values from the reply, then values that override them, then one with too little to compose
    // an id.
    void identifiersAndCreditFields()
    {
        PosInvoiceInput input = sale();
        input.fiscal.documentType = QStringLiteral("nc");
        input.fiscal.series = QStringLiteral(" A ");
        input.fiscal.documentNumber = QStringLiteral("7");
        input.fiscal.documentId = QStringLiteral("0099");
        input.fiscal.fields = Row{{QStringLiteral("DocumentoOrigem"), QStringLiteral("VB A/3")},
                                  {QStringLiteral("Raison"), QStringLiteral("Avariado")}};
        PosInvoice invoice = PosInvoiceBuilder::fromPedido(input);
        QCOMPARE(invoice.uniqueId, QStringLiteral("NC A/7"));
        QCOMPARE(invoice.internalId, QStringLiteral("99"));
        QCOMPARE(invoice.originReference, QStringLiteral("VB A/3"));
        QCOMPARE(invoice.reason, QStringLiteral("Avariado"));

        input.fiscal.uniqueId = QStringLiteral(" U-1 ");
        input.internalId = QStringLiteral("15");
        PosInvoiceOptions options;
        options.creditReference = QStringLiteral("RC B/9");
        options.creditReason = QStringLiteral("Troca");
        invoice = PosInvoiceBuilder::fromPedido(input, options);
        QCOMPARE(invoice.uniqueId, QStringLiteral("U-1"));
        QCOMPARE(invoice.internalId, QStringLiteral("15"));
        QCOMPARE(invoice.originReference, QStringLiteral("RC B/9"));
        QCOMPARE(invoice.reason, QStringLiteral("Troca"));

        input.fiscal.uniqueId.reset();
        input.fiscal.series.reset();
        // Type and number are still there, but without a series no id is composed.
        QCOMPARE(PosInvoiceBuilder::fromPedido(input).uniqueId, QString());
    }

    // The number may come alone or with type and series already in it; a prefix matching both is
    // not added twice.
    void uniqueIdFromTypeSeriesAndNumber_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("series");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("expected");
        QTest::newRow("bare number") << "fs" << "A" << "1" << "FS A/1";
        QTest::newRow("number already with type and series") << "FS" << "A" << "FS A/1" << "FS A/1";
        QTest::newRow("same, other case") << "fs" << "a" << "fs a/12" << "FS a/12";
        // "FS B/" is not this document's prefix, so the whole text is taken as the number.
        QTest::newRow("another series in the number is kept") << "FS" << "A" << "FS B/1" << "FS A/FS B/1";
        QTest::newRow("series 2025") << "FR" << "2025" << "FR 2025/4" << "FR 2025/4";
    }

    void uniqueIdFromTypeSeriesAndNumber()
    {
        QFETCH(QString, type);
        QFETCH(QString, series);
        QFETCH(QString, number);
        QFETCH(QString, expected);
        PosInvoiceInput input = sale();
        input.fiscal.documentType = type;
        input.fiscal.series = series;
        input.fiscal.documentNumber = number;
        QCOMPARE(PosInvoiceBuilder::fromPedido(input).uniqueId, expected);
    }

    void datesAndFooters()
    {
        const QDateTime fixed(QDate(2026, 1, 2), QTime(3, 4, 5));
        // The clock counts in microseconds, hence the factor of 1000 on the milliseconds.
        Clock::setForTesting([fixed] { return fixed.toMSecsSinceEpoch() * 1000; });
        PosInvoiceInput input = sale();
        input.fiscal.notes = QStringLiteral("  nota ");
        PosInvoice invoice = PosInvoiceBuilder::fromPedido(input);
        QCOMPARE(invoice.date, fixed);
        QCOMPARE(invoice.notes, QStringLiteral("nota"));
        // With no fiscal date there is no moment of submission to name; the clock's time is not
        // used in its place.
        QCOMPARE(invoice.submissionText, QString());
        QCOMPARE(invoice.footer, QStringLiteral("Obrigado pela sua visita"));
        QCOMPARE(invoice.certificationText, QStringLiteral("Processado por programa certificado n.º ")
                                                + QString::fromUtf8(Deployment::certificateNumber));

        // A year below 1000 shows that the date is printed without zero padding: 987, not 0987.
        input.fiscal.date = QDateTime(QDate(987, 3, 1), QTime(14, 5, 9));
        invoice = PosInvoiceBuilder::fromPedido(input);
        QCOMPARE(invoice.date, *input.fiscal.date);
        QCOMPARE(invoice.submissionText, QStringLiteral("Enviado para a AT às 987-03-01 14:05:09."));

        input.fiscal.submissionText = QStringLiteral(" Comunicado ");
        input.fiscal.certificationText = QStringLiteral("Cert 1");
        invoice = PosInvoiceBuilder::fromPedido(input);
        QCOMPARE(invoice.submissionText, QStringLiteral("Comunicado"));
        QCOMPARE(invoice.certificationText, QStringLiteral("Cert 1"));
    }

    // An id is digits only, trimmed and freed of leading zeros, and one that is all zeros counts
    // as none. The given id is tried first and the fiscal one second.
    void internalIds_data()
    {
        QTest::addColumn<OptText>("fiscal");
        QTest::addColumn<QString>("given");
        QTest::addColumn<OptText>("expected");
        QTest::newRow("leading zeros and spaces") << OptText() << " 00042 " << OptText("42");
        QTest::newRow("zero is none") << OptText() << "0" << OptText();
        // Too long for a 64-bit integer, so the id has to be handled as text.
        QTest::newRow("23 digits kept") << OptText() << "12345678901234567890123" << OptText("12345678901234567890123");
        QTest::newRow("sign refused") << OptText() << "+5" << OptText();
        QTest::newRow("inner space refused") << OptText() << "1 2" << OptText();
        // "abc" is not an id, so it counts as absent instead of failing, and 007 is used.
        QTest::newRow("invalid own id falls back") << OptText("007") << "abc" << OptText("7");
        QTest::newRow("own id wins") << OptText("8") << "9" << OptText("9");
        QTest::newRow("neither") << OptText("000") << "" << OptText();
    }
    void internalIds()
    {
        QFETCH(OptText, fiscal);
        QFETCH(QString, given);
        QFETCH(OptText, expected);
        QCOMPARE(PosDocumentReference::resolveInternalId(fiscal, given), expected);
        // With no fiscal id to fall back on, resolving and normalising the given one have to
        // agree.
        if (!fiscal) {
            QCOMPARE(PosDocumentReference::normalizeInternalId(given), expected);
        }
    }

    // The landed replies of a closed sale, read by the real parsers.
    void buildsFromRepliesAsSent()
    {
        PosInvoiceInput input;
        input.session.empresa = QStringLiteral("x");
        input.fiscal = PosFiscalParser::parse(fixture(QStringLiteral("fiscal_reply_escaped.xml")));
        input.taxSummaries = PosIvaParser::parse(fixture(QStringLiteral("iva_reply_escaped.xml")));
        // The ticket rows reach lines() through a PosTemporaryResult, so the mapping of raw rows
        // to lines is under test as well.
        input.lines = PosTemporaryResult{QStringLiteral("Read"), classicPosRows(fixture(QStringLiteral("ticket_reply_escaped.xml")))}.lines();
        // VB and the tax id two lines down lose to the reply, which says FS and gives 501234567.
        input.documentType = QStringLiteral("VB");
        input.table = QStringLiteral("12");
        input.customerTaxId = QStringLiteral("999999990");
        PosInvoiceOptions options;
        options.paymentParts = {{QStringLiteral("N"), QStringLiteral("Dinheiro"), QStringLiteral("20.00")}};

        const PosInvoice invoice = PosInvoiceBuilder::fromPedido(input, options);
        QCOMPARE(invoice.company.name, QStringLiteral("Casa Lima, Lda"));
        QCOMPARE(invoice.company.vat, QStringLiteral("501234567"));
        QCOMPARE(invoice.company.address, QStringLiteral("Casa Lima, Rua 1"));
        QCOMPARE(invoice.company.headerHtml, QStringLiteral("<p>Casa Lima<br/>Rua 1</p>"));
        // The reply's plain "NIF" is read as the customer's too.
        QCOMPARE(invoice.customer, (PosInvoiceCustomer{QStringLiteral("CONSUMIDOR FINAL"), QStringLiteral("501234567")}));
        QCOMPARE(invoice.items.size(), 2);
        // The back end's line totals hold although the reply gives no unit value.
        QCOMPARE(invoice.items[0], (PosInvoiceItem{"ABC_1", "Café & nata", "2", "0,00", "23", "1234,50", "", ""}));
        // A unit value of 0,00 leaves no product to compare the total with, so neither item shows
        // a discount in its details.
        QCOMPARE(invoice.items[1], (PosInvoiceItem{"AGUA", "Água <0,5L>", "1", "0,00", "23", "0,90", "", ""}));
        QCOMPARE(invoice.taxSummary, (TaxRows{{"23,00", "", "10,00", "2,30"}, {"0,00", "M07", "5,00", "0,00"}}));
        QCOMPARE(invoice.documentTitle, QStringLiteral("FATURA SIMPLIFICADA"));
        QCOMPARE(invoice.documentType, QStringLiteral("FS"));
        QCOMPARE(invoice.documentNumber, OptText("FS A/123"));
        QCOMPARE(invoice.uniqueId, QStringLiteral("FS A/123"));
        QCOMPARE(invoice.internalId, QString());
        QCOMPARE(invoice.table, QStringLiteral("12"));
        QCOMPARE(invoice.date, QDateTime(QDate(2025, 3, 1), QTime(14, 5, 9)));
        // The bases (15,00) exceed total less taxes by more than two cents: that difference wins.
        QCOMPARE(invoice.netSubtotal, QStringLiteral("10,16"));
        // 12,50 - 2,34 = 10,16; with no discount the gross is the same.
        QCOMPARE(invoice.grossSubtotal, QStringLiteral("10,16"));
        QCOMPARE(invoice.discounts, QStringLiteral("0,00"));
        QCOMPARE(invoice.taxes, QStringLiteral("2,34"));
        QCOMPARE(invoice.total, QStringLiteral("12,50"));
        QCOMPARE(invoice.atcud, OptText("JJ3K7PLM-123"));
        QCOMPARE(invoice.qrCode, OptText("A:501234567*B:999999990*C:PT"));
        QCOMPARE(invoice.payment, OptPayment(PosInvoicePayment{"N", "Dinheiro", "20,00", "Totalmente pago", options.paymentParts}));
        // 20,00 handed over less the total of 12,50.
        QCOMPARE(invoice.cashChange(), OptText("7,50"));
        QCOMPARE(invoice.submissionText, QStringLiteral("Enviado para a AT às 2025-03-01 14:05:09."));
    }
};

QTEST_GUILESS_MAIN(TestInvoiceBuilder)
#include "tst_invoice_builder.moc"
