// Amounts are never cut on paper: in every document language, on the receipt text and on the
// 58 mm and 80 mm ESC/POS tickets, a long line total and tax base print whole; the label
// beside them gives way instead.
#include "core/settings/app_config_enums.h"
#include "pos/documents/pos_document_language.h"
#include "pos/documents/printing/thermal_ticket_builder.h"
#include "pos/documents/receipt/pos_invoice_portugal_text_formatter.h"

#include "../receipt_samples.h"

#include <QRegularExpression>
#include <QTest>


namespace {

const QString lineTotal = QStringLiteral("1234567,89");
const QString taxBase = QStringLiteral("99999,99");

PosInvoice bigSale()
{
    PosInvoice invoice = ReceiptSamples::simplifiedInvoice();
    invoice.items = {{QStringLiteral("SALA"), QStringLiteral("Aluguer da sala"), QStringLiteral("1"), lineTotal,
                      QStringLiteral("23"), lineTotal, QString(), QString()}};
    invoice.taxSummary = {{QStringLiteral("23,00"), QString(), taxBase, QStringLiteral("22999,99")}};
    invoice.total = lineTotal;
    invoice.payment = PosInvoicePayment{QStringLiteral("N"), QStringLiteral("Dinheiro"), lineTotal,
                                        QStringLiteral("Totalmente pago"), {}};
    return invoice;
}

// Every appearance of the amount's whole digits goes on to its decimals; the first text that
// does not tells which.
QString cutAmount(const QString &paper)
{
    for (const QString &amount : {lineTotal, taxBase}) {
        const QString digits = amount.section(u',', 0, 0);
        const QRegularExpression cut(QStringLiteral("(?<![0-9])%1(?!%2)").arg(digits, QRegularExpression::escape(amount.mid(digits.size()))));
        if (cut.match(paper).hasMatch() || !paper.contains(amount)) {
            return amount;
        }
    }
    return QString();
}

} // namespace

class TestPrintedAmounts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void amountsPrintWhole_data()
    {
        QTest::addColumn<PosDocumentLanguage>("language");
        for (const PosDocumentLanguage language : PosDocumentLanguage::values()) {
            QTest::addRow("%d", int(language.value())) << language;
        }
    }
    void amountsPrintWhole()
    {
        QFETCH(PosDocumentLanguage, language);
        const PosInvoice invoice = bigSale();
        const QString text = PosInvoicePortugalTextFormatter::format(invoice, language).join(u'\n');
        QVERIFY2(cutAmount(text).isEmpty(), qPrintable(text));
        for (const QString &line : text.split(u'\n')) {
            QVERIFY2(line.size() <= PosInvoicePortugalTextFormatter::width, qPrintable(line));
        }
        for (const PrinterPaperSize paper : {PrinterPaperSize::mm58, PrinterPaperSize::mm80}) {
            // The printer's bytes: the text stands between the commands as written.
            const QString ticket = QString::fromLatin1(ThermalTicketBuilder::invoiceTicket(invoice, paper, language));
            QVERIFY2(cutAmount(ticket).isEmpty(), qPrintable(ticket));
        }
    }

    // The label shortens, then goes; the value stays whole however narrow the room.
    void labelGivesWay_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("expected");
        QTest::newRow("room for both") << "Valor" << "125,00" << 16 << "Valor 125,00";
        QTest::newRow("label shortened") << "Zenbatekoa" << "125,00" << 16 << "Zenbateko 125,00";
        QTest::newRow("label dropped") << "Zenbatekoa" << "1234567,89" << 11 << "1234567,89";
        QTest::newRow("value wider than the room") << "Valor" << "1234567,89" << 8 << "1234567,89";
        QTest::newRow("no label") << "" << "1,00" << 16 << "1,00";
    }
    void labelGivesWay()
    {
        QFETCH(QString, label);
        QFETCH(QString, value);
        QFETCH(int, width);
        QFETCH(QString, expected);
        QCOMPARE(PosInvoicePortugalTextFormatter::labelled(label, value, width), expected);
    }

    // The Basque line total beside its VAT rate: the whole amount, on the 32 columns.
    void basqueLineTotalKeepsItsDigits()
    {
        const QStringList lines = PosInvoicePortugalTextFormatter::columns(QStringLiteral("BEZ 23%"),
                                                                           QStringLiteral("Zenbatekoa"), QStringLiteral("125,00"));
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().endsWith(QStringLiteral("Zenbatekoa 125,00")), qPrintable(lines.first()));
        QCOMPARE(lines.first().size(), PosInvoicePortugalTextFormatter::width);
    }
};

QTEST_MAIN(TestPrintedAmounts)
#include "tst_printed_amounts.moc"
