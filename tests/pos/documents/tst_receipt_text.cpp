/*
 * Checks the plain text of receipts, first as whole documents against golden files and then rule
 * by rule: wrapping, bilingual labels, footer, ATCUD line, issuer name and the check made before a
 * fiscal print. Most tests take a complete invoice from ReceiptSamples, change the fields in
 * question and look for exact lines in the formatter's output; the small text rules are called
 * directly. A slot ending in _data supplies the rows that the slot of the same name fetches. Each
 * test builds its own invoice, so they share no state and can run in any order.
 */
#include "deployment.h"
#include "platform/errors/state_error.h"
#include "pos/documents/pos_invoice_labels.h"
#include "pos/documents/receipt/pos_invoice_portugal_text_formatter.h"
#include "pos/documents/receipt/pos_receipt_text_rules.h"

#include "../golden_text.h"
#include "../receipt_samples.h"

#include <QTest>

#include <algorithm>

namespace {

using Formatter = PosInvoicePortugalTextFormatter;
using Rules = PosReceiptTextRules;

// A rule is a line made of dashes alone, six at least: "------" counts, while "-----" or a dash
// inside a text does not.
bool isRuleLine(const QString &line)
{
    return line.size() >= 6 && line.count(QLatin1Char('-')) == line.size();
}

// Lines the layout deliberately leaves unwrapped.
bool mayExceedWidth(const QString &line)
{
    return line.startsWith(QLatin1String("NIF: ")) || line.startsWith(QLatin1String("Qtd. "))
           || line == Formatter::qrCodeMarker;
}

} // namespace


class TestReceiptText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A default PosDocumentLanguage prints Portuguese alone; the German row adds the second
    // language. The file column names the golden text each document is held against.
    void golden_data()
    {
        QTest::addColumn<PosInvoice>("invoice");
        QTest::addColumn<PosDocumentLanguage>("language");
        QTest::addColumn<QString>("file");
        QTest::newRow("simplified invoice, two parts and change")
            << ReceiptSamples::simplifiedInvoice() << PosDocumentLanguage() << "simplified_58.txt";
        QTest::newRow("delivery note") << ReceiptSamples::deliveryNote() << PosDocumentLanguage() << "delivery_58.txt";
        QTest::newRow("credit note") << ReceiptSamples::creditNote() << PosDocumentLanguage() << "credit_58.txt";
        QTest::newRow("table preview") << ReceiptSamples::tablePreview() << PosDocumentLanguage() << "table_58.txt";
        QTest::newRow("German bilingual") << ReceiptSamples::simplifiedInvoice()
                                          << PosDocumentLanguage(PosDocumentLanguage::deDe) << "simplified_58_de.txt";
    }
    // Beside the golden comparison, every line is held to the paper width and to the ban on
    // adjacent rules, so these two layout rules are checked apart from what the golden file
    // contains.
    void golden()
    {
        QFETCH(PosInvoice, invoice);
        QFETCH(PosDocumentLanguage, language);
        QFETCH(QString, file);
        const QStringList lines = Formatter::format(invoice, language);
        QVERIFY(matchesGolden(file, lines));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QVERIFY2(lines[i].size() <= Formatter::width || mayExceedWidth(lines[i]), qPrintable(lines[i]));
            // The first line has no line before it, so i == 0 must be tested before lines[i - 1]
            // is read.
            QVERIFY2(i == 0 || !(isRuleLine(lines[i]) && isRuleLine(lines[i - 1])), "two rules in a row");
        }
        // receipt() must give the same lines as format() and adds the index of the total line,
        // negative when the document has none. A caller that uses the index relies on it pointing
        // at the line that starts with "TOTAL " and ends with the amount and "EUR".
        const Formatter::Receipt receipt = Formatter::receipt(invoice, language);
        QCOMPARE(receipt.lines, lines);
        if (receipt.totalLine >= 0) {
            QVERIFY(lines[receipt.totalLine].startsWith(QLatin1String("TOTAL ")));
            QVERIFY(lines[receipt.totalLine].endsWith(invoice.total + QStringLiteral(" EUR")));
        }
        // Holds in both directions: a delivery note has no total line, and each other kind of
        // document here must have one.
        QCOMPARE(receipt.totalLine < 0, Rules::isDeliveryNote(invoice));
        QCOMPARE(lines.last().trimmed(), QString::fromUtf8(Deployment::receiptBrandLine));
    }

    // A word longer than the 32 columns is cut hard, as it has no blank to break at. The 40
    // characters, one x and 39 y, become a full line of 32 and a second line of 8.
    void longWordsAndColumnsAreCut()
    {
        PosInvoice invoice = ReceiptSamples::simplifiedInvoice();
        // The code and the VAT rate are left empty: without a code the description starts its
        // line, and without a rate the left column of the amount line is blank.
        invoice.items = {{QString(), QStringLiteral("x") + QString(39, QLatin1Char('y')), QStringLiteral("123456789012"),
                          QStringLiteral("0,80"), QString(), QStringLiteral("1,60"), QString(), QString()}};
        const QStringList lines = Formatter::format(invoice, PosDocumentLanguage());
        const qsizetype at = lines.indexOf(QStringLiteral("x") + QString(31, QLatin1Char('y')));
        QVERIFY(at > 0);
        QCOMPARE(lines[at + 1], QString(8, QLatin1Char('y')));
        // "Qtd. " and twelve digits is 17: the number stays whole and its column gives way; no rate
        // gives an empty column.
        QCOMPARE(lines[at + 2], QStringLiteral("Qtd. 123456789012") + QString(5, QLatin1Char(' ')) + QStringLiteral("Preco 0,80"));
        // Both rows fill the 32 columns with the right-hand part flush to the edge: 17 + 5 + 10
        // for the quantity and price, 22 + 10 for the amount.
        QCOMPARE(lines[at + 3], QString(22, QLatin1Char(' ')) + QStringLiteral("Valor 1,60"));
    }

    // A bilingual label that has to split leaves its Portuguese half beside the amount and puts
    // the other half on the next line, starting with the slash.
    void amountLabelsSplitOrCut()
    {
        const QStringList german = Formatter::format(ReceiptSamples::simplifiedInvoice(), PosDocumentLanguage::deDe);
        // "Subtotal / Zwischensumme" has 24 characters, over the limit of 18. The Portuguese half
        // and its amount still fill the line: 8 + 20 + 4 = 32.
        const qsizetype at = german.indexOf(QStringLiteral("Subtotal") + QString(20, QLatin1Char(' ')) + QStringLiteral("5,26"));
        QVERIFY(at > 0);
        QCOMPARE(german[at + 1], QStringLiteral("/ Zwischensumme"));
        // "TOTAL / GESAMT" has only 14 characters and would pass the limit, yet the total line
        // splits whatever its length. The row is again 5 + 19 + 8 = 32.
        const qsizetype total = german.indexOf(QStringLiteral("TOTAL") + QString(19, QLatin1Char(' ')) + QStringLiteral("6,10 EUR"));
        QVERIFY(total > 0);
        QCOMPARE(german[total + 1], QStringLiteral("/ GESAMT"));
        // Longer than 18 even without a split asked for: split all the same.
        const QStringList irish = Formatter::format(ReceiptSamples::simplifiedInvoice(), PosDocumentLanguage::gaIe);
        // "Valor pago / Íoctha" has 19 characters, just one over the limit, which makes it a close
        // test of where splitting begins.
        const qsizetype paid = irish.indexOf(QStringLiteral("Valor pago") + QString(17, QLatin1Char(' ')) + QStringLiteral("10,00"));
        QVERIFY(paid > 0);
        QCOMPARE(irish[paid + 1], QStringLiteral("/ Íoctha"));
    }

    // A one-line sale (10 x 12,50 = 125,00 at 13 %) on the 58 mm receipt in every document
    // language: the second-language labels of the item and tax lines print whole, and the line
    // total keeps all its digits.
    void noLabelOrAmountIsCutInAnyLanguage_data()
    {
        QTest::addColumn<PosDocumentLanguage>("language");
        // A language without a locale key is skipped as well: the key both decides whether there
        // is a second language and names the test row.
        for (const PosDocumentLanguage &language : PosDocumentLanguage::values()) {
            // Portuguese documents print one language: nothing to translate there.
            if (language.localeKey() && !language.localeKey()->startsWith(QLatin1String("pt"))) {
                QTest::addRow("%s", qPrintable(*language.localeKey())) << language;
            }
        }
    }
    void noLabelOrAmountIsCutInAnyLanguage()
    {
        QFETCH(PosDocumentLanguage, language);
        PosInvoice invoice = ReceiptSamples::simplifiedInvoice();
        invoice.items = {{QStringLiteral("VINHO"), QStringLiteral("Vinho da casa"), QStringLiteral("10"), QStringLiteral("12,50"),
                          QStringLiteral("13"), QStringLiteral("125,00"), QString(), QString()}};
        // The tax line agrees with the item: 110,62 + 14,38 = 125,00. The sample's own total stays
        // 6,10, so the amounts of 125,00 counted below come from the item lines.
        invoice.taxSummary = {{QStringLiteral("13,00"), QString(), QStringLiteral("110,62"), QStringLiteral("14,38")}};
        const QStringList lines = Formatter::format(invoice, language);
        // The expected labels come from the label table itself, so a changed translation needs no
        // change here; what is tested is that it fits.
        const PosInvoiceLabels labels(language);
        for (const QString &key : {QStringLiteral("invoiceQty"), QStringLiteral("invoicePrice"), QStringLiteral("invoiceVat"),
                                   QStringLiteral("invoiceAmount"), QStringLiteral("invoiceTaxable"), QStringLiteral("invoiceRate")}) {
            const QString label = labels.invoice(key).value_or(QString());
            // Must come before the search: each line contains the empty string, so a missing label
            // would otherwise pass as printed whole.
            QVERIFY2(!label.isEmpty(), qPrintable(key));
            const bool whole = std::any_of(lines.cbegin(), lines.cend(), [&label](const QString &line) {
                return line.contains(label);
            });
            QVERIFY2(whole, qPrintable(key + QStringLiteral(": ") + label));
        }
        // The blank before the amount is part of the match, so an amount that merely ends in the
        // same digits, such as 1125,00, does not count.
        const qsizetype totals = std::count_if(lines.cbegin(), lines.cend(), [](const QString &line) {
            return line.endsWith(QStringLiteral(" 125,00"));
        });
        QVERIFY2(totals >= 2, qPrintable(lines.join(QLatin1Char('\n')))); // the Portuguese line and the translated one
    }

    // The discount is a text in Portuguese notation: the point in 1.234,50 groups thousands, and a
    // text that is no number counts as no discount.
    void noDiscountLinesWithoutDiscount_data()
    {
        QTest::addColumn<QString>("discounts");
        QTest::addColumn<bool>("shown");
        QTest::newRow("zero") << "0,00" << false;
        QTest::newRow("thousands") << "1.234,50" << true;
        QTest::newRow("not a number") << "abc" << false;
    }
    void noDiscountLinesWithoutDiscount()
    {
        QFETCH(QString, discounts);
        QFETCH(bool, shown);
        PosInvoice invoice = ReceiptSamples::simplifiedInvoice();
        invoice.discounts = discounts;
        const QStringList lines = Formatter::format(invoice, PosDocumentLanguage());
        // "Descontos" has 9 characters, and 9 + (23 - n) + n = 32 for an amount of n characters;
        // 1.234,50 has 8 and so gets 15 blanks.
        QCOMPARE(lines.contains(QStringLiteral("Descontos") + QString(23 - discounts.size(), QLatin1Char(' ')) + discounts),
                 shown);
        // The gross total says something only beside a discount, so the two lines appear and
        // vanish together.
        QCOMPARE(std::any_of(lines.cbegin(), lines.cend(), [](const QString &l) { return l.startsWith(QLatin1String("Total bruto")); }),
                 shown);
    }

    void tableLineAndCustomer()
    {
        PosInvoice invoice = ReceiptSamples::simplifiedInvoice();
        // Table "0" means no table, and a customer name of "null" is treated as empty, so neither
        // text may reach the paper.
        invoice.table = QStringLiteral("0");
        invoice.customer = {QStringLiteral("null"), QString()};
        QStringList lines = Formatter::format(invoice, PosDocumentLanguage());
        QVERIFY(std::none_of(lines.cbegin(), lines.cend(), [](const QString &l) { return l.startsWith(QLatin1String("Mesa")); }));
        const qsizetype heading = lines.indexOf(QStringLiteral("CLIENTE"));
        QCOMPARE(lines[heading + 1], QString()); // a name that normalises to nothing
        // "Mesa/Comanda: Esplanada 12 junto" is exactly 32 characters, so the break falls at the
        // last column and the rest of the name moves down whole.
        invoice.table = QStringLiteral("Esplanada 12 junto ao jardim grande");
        lines = Formatter::format(invoice, PosDocumentLanguage());
        // A long table name breaks between words like every other row.
        const qsizetype table = lines.indexOf(QStringLiteral("Mesa/Comanda: Esplanada 12 junto"));
        QVERIFY2(table >= 0, qPrintable(lines.join(u'\n')));
        QCOMPARE(lines.value(table + 1), QStringLiteral("ao jardim grande"));
    }

    // Each half is centred on 32 columns by blanks in front only: the prefix has 20 characters and
    // gets (32 - 20) / 2 = 6, the 19 of a date and time also get 6, the odd blank being dropped.
    // The closing full stop is not printed.
    void footerAtSubmissionLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("singleLine");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("ISO date and time")
            << "Enviado para a AT às 2025-03-07 09:15:02." << false
            << QStringList{"      Enviado para a AT às", "      2025-03-07 09:15:02"};
        // The two escaped characters are the UTF-8 bytes of "à" read as Latin-1; the prefix must
        // be recognised in spite of them.
        QTest::newRow("mangled accents repaired")
            << QStringLiteral("Enviado para a AT \u00C3\u00A0s 07/03/2025 09:15:02") << false
            << QStringList{"      Enviado para a AT às", "      07/03/2025 09:15:02"};
        // The prefix is found whatever its case, doubled blanks or missing accent, and is then
        // printed in its standard spelling.
        QTest::newRow("no date keeps the rest") << "enviado  para a at as  lote 7" << false
                                                << QStringList{"      Enviado para a AT às", "             lote 7"};
        QTest::newRow("prefix alone") << "Enviado para a AT às" << false << QStringList{"      Enviado para a AT às"};
        // On a single line the text is not centred but cut at 32 characters, which keeps the date
        // and the blank after it and loses the time.
        QTest::newRow("one line") << "Enviado para a AT às 2025-03-07 09:15:02." << true
                                  << QStringList{"Enviado para a AT às 2025-03-07 "};
    }
    void footerAtSubmissionLines()
    {
        QFETCH(QString, text);
        QFETCH(bool, singleLine);
        QTEST(Formatter::footerAtSubmissionLines(text, 32, singleLine), "expected");
    }

    // The same centring on 48 columns: the first line has 23 characters, so (48 - 23) / 2 gives 12
    // blanks. The second is computed because the certificate number comes from the deployment.
    void footerCertificationLines()
    {
        const QStringList lines = Formatter::footerCertificationLines(48);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QStringLiteral("            Processado por programa"));
        const QString second = QStringLiteral("Certificado n.º ") + QString::fromUtf8(Deployment::certificateNumber);
        QCOMPARE(lines[1], QString((48 - second.size()) / 2, QLatin1Char(' ')) + second);
    }

    // However the prefix is spelled, or if there is none, the line gets one "ATCUD: " in front of
    // the code and never a doubled prefix.
    void atcudLine_data()
    {
        QTest::addColumn<QString>("atcud");
        QTest::newRow("prefix with colon") << "ATCUD:ABCD1234-5";
        QTest::newRow("lower-case prefix with space") << " atcud abcd1234-5";
        QTest::newRow("bare code") << "ABCD1234-5";
        QTest::newRow("prefix, spaces, colon") << "Atcud : ABCD1234-5 ";
    }
    void atcudLine()
    {
        QFETCH(QString, atcud);
        const QString line = Rules::atcudLine(atcud);
        // Upper case is applied here only to compare all rows with one text; the next check, on
        // the last 10 characters, proves that a lower-case code keeps its case.
        QCOMPARE(line.toUpper(), QStringLiteral("ATCUD: ABCD1234-5"));
        QVERIFY(line.endsWith(atcud.trimmed().right(10))); // the code as written
    }

    // cleanDetail strips blanks and punctuation from both ends and leaves inner blanks alone. A
    // company code has at most four characters, and the rows show digits, plain capitals,
    // underscore and dash accepted, an accented letter refused.
    void textRules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("clean");
        QTest::addColumn<bool>("companyCode");
        QTest::newRow("edge punctuation") << " ;, sem sal ,;" << "sem sal" << false;
        QTest::newRow("dashes only") << " - – — . " << "" << false;
        QTest::newRow("code") << "01" << "01" << true;
        QTest::newRow("code with dash") << "A_-9" << "A_-9" << true;
        QTest::newRow("five characters") << "ABCDE" << "ABCDE" << false;
        QTest::newRow("accented letter") << "Sé" << "Sé" << false;
    }
    void textRules()
    {
        QFETCH(QString, text);
        QFETCH(QString, clean);
        QCOMPARE(Rules::cleanDetail(text), clean);
        // hasValue and cleanDetail must agree: a text made only of dashes, stops and blanks has no
        // value.
        QCOMPARE(Rules::hasValue(text), !clean.isEmpty());
        QTEST(Rules::looksLikeCompanyCode(text), "companyCode");
    }

    // A real name wins over the header. A name that looks like a code gives way to the first
    // usable header line: the one with the tax id is passed over, " - " cleans to nothing, and
    // "Loja Norte" remains. If no line is usable, the code itself is kept.
    void emitterName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain name") << " Casa Lima " << "<p>Outra</p>" << "Casa Lima";
        QTest::newRow("code takes the first header line") << "01" << "<p>NIF: 501</p><p> - </p><p>Loja Norte</p>"
                                                          << "Loja Norte";
        QTest::newRow("empty name, no header") << "" << "" << "";
        QTest::newRow("code without usable header") << "X1" << "<p>Contribuinte 5</p>" << "X1";
    }
    void emitterName()
    {
        QFETCH(QString, name);
        QFETCH(QString, header);
        PosInvoice invoice;
        invoice.company.name = name;
        invoice.company.headerHtml = header;
        QTEST(Rules::emitterName(invoice), "expected");
    }

    void validateFiscalPrint_data()
    {
        QTest::addColumn<PosInvoice>("invoice");
        QTest::addColumn<QString>("message"); // empty: printing allowed
        QTest::newRow("complete") << ReceiptSamples::simplifiedInvoice() << "";
        // The company's header, name, address and tax id are all cleared, because the tax id alone
        // is enough to count as a header. The id " - " is not empty but has no value once cleaned.
        PosInvoice bare = ReceiptSamples::simplifiedInvoice();
        bare.uniqueId = QStringLiteral(" - ");
        bare.company.headerHtml.clear();
        bare.company.name.clear();
        bare.company.address.clear();
        bare.company.vat.clear();
        QTest::newRow("no id, header or issuer tax id")
            << bare
            << "Impressao fiscal bloqueada: faltam uNike, cabecalho da empresa, NIF do emitente. Atualize os dados pelo "
               "VazODA 2.0 antes de imprimir.";
        // "none" counts as a missing customer name, even with a tax id beside it.
        PosInvoice anonymous = ReceiptSamples::simplifiedInvoice();
        anonymous.customer = {QStringLiteral("none"), QStringLiteral("501234567")};
        QTest::newRow("no customer name")
            << anonymous
            << "Impressao fiscal bloqueada: faltam nome do cliente. Atualize os dados pelo VazODA 2.0 antes de imprimir.";
        // Has the same gaps as the blocked invoice, so the document type alone makes the
        // difference.
        PosInvoice preview = bare;
        preview.documentType = QStringLiteral("VM");
        QTest::newRow("table preview never blocked") << preview << "";
        PosInvoice foreign = bare;
        foreign.qrCode = QStringLiteral(" B:1");
        QTest::newRow("other QR data never blocked") << foreign << "";
        // The prefix of the QR data is matched after trimming and without regard to case, so "
        // a:5" still marks a fiscal document, while " B:1" above does not.
        PosInvoice lowerQr = bare;
        lowerQr.qrCode = QStringLiteral(" a:5");
        lowerQr.company.vat = QStringLiteral("501234567");
        // The issuer tax id alone makes a header line.
        QTest::newRow("lower-case QR prefix still fiscal")
            << lowerQr
            << "Impressao fiscal bloqueada: faltam uNike. Atualize os dados pelo VazODA 2.0 antes de imprimir.";
    }
    void validateFiscalPrint()
    {
        QFETCH(PosInvoice, invoice);
        QFETCH(QString, message);
        try {
            Formatter::validateFiscalPrint(invoice);
            // Reached only when the check let the invoice pass; a row that expects a message then
            // fails here instead of passing unnoticed.
            QCOMPARE(QString(), message);
        } catch (const StateError &error) {
            QCOMPARE(error.message(), message);
        }
    }
};

QTEST_GUILESS_MAIN(TestReceiptText)
#include "tst_receipt_text.moc"
