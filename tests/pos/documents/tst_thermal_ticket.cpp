/*
 * Checks the ESC/POS bytes built for receipts and text tickets, and the printer settings loaded
 * before printing. The ticket tests decode the bytes into readable transcript lines and compare
 * these with golden files or with single expected lines, so a mismatch shows up as text. The
 * settings tests save an AppConfig through ConfigService and read it back through
 * ThermalPrinterService. Slots ending in _data fill the table for the slot of the same name, which
 * then runs once per row, and init() renews the fake plugins before each of those runs.
 */
#include "core/settings/app_config.h"
#include "core/settings/config_service.h"
#include "platform/errors/state_error.h"
#include "platform/plugins/plugin_registry.h"
#include "pos/documents/printing/esc_pos_encoding_error.h"
#include "pos/documents/printing/thermal_printer_service.h"
#include "pos/documents/printing/thermal_ticket_builder.h"

#include "../golden_text.h"
#include "../receipt_samples.h"
#include "await_task.h"
#include "esc_pos_transcript.h"
#include "fake_plugins.h"

#include <QTest>

#include <functional>

namespace {

QStringList transcriptOf(const PosInvoice &invoice, PrinterPaperSize paper, PosDocumentLanguage language)
{
    // An exception from the builder passes straight through, so a ticket that cannot be encoded
    // ends the calling test instead of giving a partial transcript.
    return EscPosTranscript::decode(ThermalTicketBuilder::invoiceTicket(invoice, paper, language));
}

AppConfig completeSettings()
{
    AppConfig config;
    config.server = QStringLiteral("backend.example:8443");
    config.printerType = PrinterType::ip;
    config.printerIp = QStringLiteral(" 127.0.0.1:9100 ");
    config.printerPaperSize = PrinterPaperSize::mm80;
    return config;
}

using Change = std::function<void(AppConfig &)>;

} // namespace


class TestThermalTicket : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and each data row. Without new plugins the "nothing stored"
    // row of printerSettings() could find the settings saved by the row before it.
    void init() { m_plugins = FakePlugins(); m_plugins.install(); }

    // Crosses every document with both paper sizes, so five documents give ten rows. The file name
    // comes from the same two values: "simplified" on 58 mm reads ticket_simplified_58.txt. A new
    // document therefore needs two golden files.
    void golden_data()
    {
        QTest::addColumn<PosInvoice>("invoice");
        QTest::addColumn<PrinterPaperSize>("paper");
        QTest::addColumn<PosDocumentLanguage>("language");
        QTest::addColumn<QString>("file");
        const struct
        {
            const char *name;
            PosInvoice invoice;
            PosDocumentLanguage language;
        } documents[] = {
            {"simplified", ReceiptSamples::simplifiedInvoice(), PosDocumentLanguage()},
            {"delivery", ReceiptSamples::deliveryNote(), PosDocumentLanguage()},
            {"credit", ReceiptSamples::creditNote(), PosDocumentLanguage()},
            {"table", ReceiptSamples::tablePreview(), PosDocumentLanguage()},
            {"simplified_de", ReceiptSamples::simplifiedWithGeneralDiscount(), PosDocumentLanguage::deDe},
        };
        for (const auto &document : documents) {
            for (const PrinterPaperSize paper : {PrinterPaperSize::mm58, PrinterPaperSize::mm80}) {
                const QString size = paper == PrinterPaperSize::mm58 ? QStringLiteral("58") : QStringLiteral("80");
                QTest::addRow("%s on %s mm", document.name, qPrintable(size))
                    << document.invoice << paper << document.language
                    << QStringLiteral("ticket_%1_%2.txt").arg(QString::fromLatin1(document.name), size);
            }
        }
    }
    void golden()
    {
        QFETCH(PosInvoice, invoice);
        QFETCH(PrinterPaperSize, paper);
        QFETCH(PosDocumentLanguage, language);
        QFETCH(QString, file);
        const QStringList transcript = transcriptOf(invoice, paper, language);
        QVERIFY(matchesGolden(file, transcript));
        // These two checks also hold when matchesGolden() is writing files, since it then returns
        // true without comparing anything: a ticket has to start with a reset and end with a cut.
        QCOMPARE(transcript.first(), QStringLiteral("[reset]"));
        QCOMPARE(transcript.last(), QStringLiteral("[cut]"));
    }

    // On 80 mm paper a rule is 48 dashes in font A and would be 64 in font B. The preview has one
    // small line, and the rules on both sides of it must keep the font A width.
    void tablePreviewRulesFollowTheFont()
    {
        const QStringList lines = transcriptOf(ReceiptSamples::tablePreview(), PrinterPaperSize::mm80, PosDocumentLanguage());
        const QString fontA = QStringLiteral("<@0 left>") + QString(48, QLatin1Char('-'));
        const QString fontB = QStringLiteral("<@0 left fontB>") + QString(64, QLatin1Char('-'));
        // indexOf() matches a whole transcript line and gives -1 when there is none, so "> 0"
        // means that the mark exists and is not the first line.
        const qsizetype notFiscal = lines.indexOf(QStringLiteral("<@0 center fontB>NAO E DOCUMENTO FISCAL"));
        QVERIFY(notFiscal > 0);
        QVERIFY(lines.indexOf(fontA) >= 0 && lines.indexOf(fontA) < notFiscal);
        // The small mark does not make what follows small: the next rule is font A's again.
        QVERIFY(lines.indexOf(fontA, notFiscal) > notFiscal);
        QVERIFY(!lines.contains(fontB));
        QVERIFY(lines.contains(QStringLiteral("[qr size=6 ec=L] MESA 7")));
    }

    void qrSize_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("size");
        // Lower case with blanks around it, so the document type has to be recognised after
        // trimming and without regard to case.
        QTest::newRow("table preview") << " vm " << 6;
        QTest::newRow("simplified invoice") << "FS" << 8;
    }
    void qrSize()
    {
        QFETCH(QString, type);
        QFETCH(int, size);
        // Both rows start from the same invoice and change its type alone, so the QR content stays
        // the same and a different size can come from nothing but the type.
        PosInvoice invoice = ReceiptSamples::simplifiedInvoice();
        invoice.documentType = type;
        for (const PrinterPaperSize paper : {PrinterPaperSize::mm58, PrinterPaperSize::mm80}) {
            const QStringList lines = transcriptOf(invoice, paper, PosDocumentLanguage());
            QCOMPARE(lines.filter(QStringLiteral("[qr size=%1 ec=L] A:501234567").arg(size)).size(), 1);
        }
        // An invoice without a QR code still gives a ticket, just with no QR line in it.
        invoice.qrCode.reset();
        QVERIFY(transcriptOf(invoice, PrinterPaperSize::mm58, PosDocumentLanguage()).filter(QStringLiteral("[qr")).isEmpty());
    }

    void onlyTheLayoutsTotalIsEnlarged()
    {
        PosInvoice invoice = ReceiptSamples::simplifiedInvoice();
        // Two header lines that begin like the total line, one of them with a number in it, to
        // catch a layout that picks the enlarged line by its text.
        invoice.company.headerHtml = QStringLiteral("<p>TOTAL MODAS</p><p>TOTAL 5 LOJAS</p>");
        const QStringList lines = transcriptOf(invoice, PrinterPaperSize::mm58, PosDocumentLanguage());
        QCOMPARE(lines.filter(QStringLiteral("TOTAL 5 LOJAS")).size(), 1);
        QCOMPARE(lines.filter(QStringLiteral("x2>6,10 EUR")).size(), 1);
        // One match means that the layout's own label is double size and neither header line is.
        // The amount is a separate enlarged entry, checked above.
        QCOMPARE(lines.filter(QStringLiteral("x2>TOTAL")).size(), 1);
    }

    void textTicket_data()
    {
        QTest::addColumn<PrinterPaperSize>("paper");
        QTest::addColumn<QString>("tag");
        QTest::newRow("58 mm in font B") << PrinterPaperSize::mm58 << "<@0 left fontB>";
        QTest::newRow("80 mm in font A") << PrinterPaperSize::mm80 << "<@0 left>";
    }
    void textTicket()
    {
        QFETCH(PrinterPaperSize, paper);
        QFETCH(QString, tag);
        // 13 letters padded with dots to 36, plus the 6 characters of the amount, make 42. The
        // line must come out unbroken on both papers, which is why the narrow one is expected in
        // font B.
        const QString wide = QStringLiteral("Vendas do dia").leftJustified(36, QLatin1Char('.')) + QStringLiteral("12,50€");
        const QByteArray bytes = ThermalTicketBuilder::textTicket({wide, QString()}, paper);
        QVERIFY(bytes.contains(QByteArray::fromHex("1b7410"))); // CP1252 selected, so "€" prints
        QCOMPARE(EscPosTranscript::decode(bytes),
                 (QStringList{"[reset]", tag + wide, "", "[feed 3]", "", "", "", "", "", "[cut]"}));
    }

    void unprintableTextFailsWholeTicket()
    {
        PosInvoice invoice = ReceiptSamples::simplifiedInvoice();
        // The check mark does not exist in CP1252. The builder must throw rather than drop or
        // replace it, on either paper.
        invoice.items[0].description = QStringLiteral("Chá ✓");
        for (const PrinterPaperSize paper : {PrinterPaperSize::mm58, PrinterPaperSize::mm80}) {
            QVERIFY_THROWS_EXCEPTION(EscPosEncodingError, ThermalTicketBuilder::invoiceTicket(invoice, paper, PosDocumentLanguage()));
        }
        // The curly apostrophe is expected back as a plain one, while the accents and the euro
        // sign stay as written.
        invoice.items[0].description = QStringLiteral("Chá d’avó 2€");
        QVERIFY(transcriptOf(invoice, PrinterPaperSize::mm80, PosDocumentLanguage()).contains(QStringLiteral("<@0 left bold>BICA - Chá d'avó 2€")));
    }

    void numberTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // A point before a comma is a thousands mark and is dropped, but a point alone, as in
        // "3.5", is the decimal mark. Results have two decimals, so "-2,345" rounds to "-2,35",
        // and text that is no number gives "0,00".
        QTest::newRow("thousands") << "1.234,56" << "1234,56";
        QTest::newRow("one decimal") << "12,5" << "12,50";
        QTest::newRow("decimal point") << "3.5" << "3,50";
        QTest::newRow("negative") << "-2,345" << "-2,35";
        QTest::newRow("not a number") << "doze" << "0,00";
        QTest::newRow("blank") << " " << "0,00";
    }
    void numberTexts()
    {
        QFETCH(QString, text);
        QTEST(ThermalTicketBuilder::decimalText(text), "expected");
    }

    void printerSettings_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("usable");
        QTest::newRow("network printer") << true << Change([](AppConfig &) {}) << true;
        QTest::newRow("nothing stored") << false << Change([](AppConfig &) {}) << false;
        QTest::newRow("network printer without address") << true << Change([](AppConfig &c) { c.printerIp = QStringLiteral("  "); }) << false;
        // completeSettings() sets no MAC, so switching the type is enough to make the settings
        // incomplete.
        QTest::newRow("bluetooth without MAC") << true << Change([](AppConfig &c) { c.printerType = PrinterType::bluetooth; }) << false;
    }
    void printerSettings()
    {
        QFETCH(bool, stored);
        QFETCH(Change, change);
        QFETCH(bool, usable);
        if (stored) {
            AppConfig config = completeSettings();
            change(config);
            QVERIFY(awaitTask(ConfigService::save(config)).ok());
        }
        const auto outcome = awaitTask(ThermalPrinterService::loadPrinterConfig());
        QCOMPARE(outcome.ok(), usable);
        if (usable) {
            // The printer name was not set, so "Bluetooth" is the name given when there is none.
            QCOMPARE(*outcome.value, (ThermalPrinterService::PrinterConfig{QStringLiteral("127.0.0.1:9100"), PrinterType::ip,
                                                                          QStringLiteral("Bluetooth"), QString(),
                                                                          PrinterPaperSize::mm80}));
        } else {
            // Each unusable row gives the same message, whichever setting is missing.
            QCOMPARE(outcome.errorAs<StateError>()->message(), QStringLiteral("Configure a impressora antes de imprimir."));
        }
    }

    void bluetoothSettingsAreTrimmed()
    {
        AppConfig config = completeSettings();
        config.printerType = PrinterType::bluetooth;
        config.bluetoothPrinterMac = QStringLiteral(" aa:bb:cc:dd:ee:ff ");
        config.bluetoothPrinterName = QStringLiteral(" Balcão ");
        QVERIFY(awaitTask(ConfigService::save(config)).ok());
        const auto outcome = awaitTask(ThermalPrinterService::loadPrinterConfig());
        QVERIFY(outcome.ok());
        QCOMPARE(outcome.value->bluetoothMac, QStringLiteral("aa:bb:cc:dd:ee:ff"));
        QCOMPARE(outcome.value->printerName, QStringLiteral("Balcão"));
    }

private:
    // A member rather than a local of init(), so the installed fakes stay alive while the test
    // runs.
    FakePlugins m_plugins;
};

QTEST_MAIN(TestThermalTicket)
#include "tst_thermal_ticket.moc"
