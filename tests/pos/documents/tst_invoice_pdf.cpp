/*
 * Builds invoice PDFs for both roll widths and reads them back, checking text, margins, embedded
 * fonts and the QR code, and also tests the text rules that format amounts, tax ids, titles and
 * file names. The PDF tests pass a sample invoice through buildPdf and hand the bytes to ReadBack,
 * which returns either trimmed text lines or a grayscale picture. Text checks then go through
 * inOrder or wordsNotWhole, while margin and QR checks work on pixels. The define has to stand
 * before the ZXing include, since it makes the result's text() a UTF-8 std::string, which the QR
 * test converts to a QString.
 */
#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include "pos/documents/paper/document_paper.h"
#include "pos/documents/paper/invoice_pdf_builder.h"
#include "pos/documents/paper/pos_invoice_pdf.h"
#include "pos/documents/pos_invoice_labels.h"
#include "pos/documents/pos_payment_words.h"

#include "../receipt_samples.h"
#include "await_task.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QRegularExpression>
#include <QTest>


namespace {

// Waits for the asynchronous builder and unwraps its outcome. A failed build ends the whole test
// program through qFatal, so callers can use the bytes without checking for an error.
QByteArray buildPdf(const PosInvoice &invoice, PosInvoicePdfPaperSize size,
                    PosDocumentLanguage language = PosDocumentLanguage::none)
{
    auto outcome = awaitTask(buildPosInvoicePdf(invoice, size, language));
    if (!outcome.ok()) {
        qFatal("PDF not built: %s", outcome.what().c_str());
    }
    return *outcome.value;
}

// A loaded PDF read back with Qt PDF.
struct ReadBack
{
    // Declared before the document because members are destroyed in reverse order: the document
    // goes first, while the buffer it reads from still exists.
    QBuffer buffer;
    QPdfDocument document;

    // The order matters: QBuffer refuses new data once it is open, and the document needs a device
    // that is already readable.
    explicit ReadBack(const QByteArray &bytes)
    {
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        document.load(&buffer);
    }

    // Reads the first page only and splits at runs of line breaks, so "\r\n" counts as one break.
    // Lines are trimmed and blank ones dropped, which lets the tests compare text without regard
    // to spacing at the edges.
    QStringList lines()
    {
        QStringList out;
        for (const QString &line : document.getAllText(0).text().split(QRegularExpression(QStringLiteral("[\r\n]+")))) {
            if (!line.trimmed().isEmpty()) {
                out.append(line.trimmed());
            }
        }
        return out;
    }

    // Draws the first page at the given resolution. PDF sizes are in points of 1/72 inch, so a
    // page 227 points wide at 288 dpi becomes 227 * 288 / 72 = 908 pixels wide.
    QImage render(int dpi)
    {
        const QSizeF points = document.pagePointSize(0);
        const QImage page = document.render(0, QSize(int(points.width() * dpi / 72), int(points.height() * dpi / 72)));
        // The page renders on a transparent background: put it on white paper.
        QImage paper(page.size(), QImage::Format_RGB32);
        paper.fill(Qt::white);
        QPainter painter(&paper);
        painter.drawImage(0, 0, page);
        // The painter must let go of the image before it is converted, so that all drawing has
        // landed in it.
        painter.end();
        // One byte per pixel, 0 for black and 255 for white: the margin test compares these bytes
        // directly and the QR test passes them on as luminance.
        return paper.convertToFormat(QImage::Format_Grayscale8);
    }
};

// Lines must hold `wanted` in this order, each found inside one line.
bool inOrder(const QStringList &lines, const QStringList &wanted, QString *missing)
{
    qsizetype at = 0;
    for (const QString &text : wanted) {
        while (at < lines.size() && !lines.at(at).contains(text)) {
            ++at;
        }
        if (at == lines.size()) {
            *missing = text;
            return false;
        }
        // Steps past the matched line, so two wanted texts can't both be satisfied by the same
        // line.
        ++at;
    }
    return true;
}

// The tax id is nine bare digits, so the paper has to add the country itself: the content test
// expects "NIF: PT 123456789".
PosInvoice withUniqueId(const QString &id)
{
    PosInvoice invoice = ReceiptSamples::simplifiedInvoice();
    invoice.uniqueId = id;
    invoice.customer.vat = QStringLiteral("123456789");
    return invoice;
}

// A ticket whose labelled rows are long in every language: discounts with a general one, a
// payment in parts, and the status the builder gave it.
PosInvoice longLabelsTicket(const QString &generalDiscount, const QString &status)
{
    PosInvoice invoice = ReceiptSamples::simplifiedWithGeneralDiscount();
    invoice.generalDiscount = generalDiscount;
    invoice.grossSubtotal = QStringLiteral("1.234,56");
    invoice.discounts = QStringLiteral("1.000,00");
    invoice.payment->status = status;
    return invoice;
}

// The words of `text` that no line of `lines` holds whole: each found between blanks, the
// line's ends or the marks around a label (":", "/", brackets).
QStringList wordsNotWhole(const QString &text, const QStringList &lines)
{
    QStringList broken;
    const QString paper = lines.join(u'\n');
    // A text such as "5 %" is looked for as two words, "5" and "%", which may stand on different
    // lines. Only a break inside a word counts as broken.
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts)) {
        // The word is escaped because labels can hold characters with a meaning in patterns, such
        // as brackets or a point. The multiline option makes ^ and $ match at the ends of each
        // line and not just at the ends of the joined text.
        const QRegularExpression whole(QStringLiteral("(^|[\\s:/(])%1($|[\\s:/),])").arg(QRegularExpression::escape(word)),
                                       QRegularExpression::MultilineOption);
        if (!whole.match(paper).hasMatch()) {
            broken.append(word);
        }
    }
    return broken;
}

} // namespace

// Qt Test runs a slot once for each row its "_data" partner adds, and QFETCH picks the columns up
// by name and type. A column's name and type therefore have to stay the same in both slots.
class TestInvoicePdf : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The first column names the rule and textRules turns it into a call. A new rule needs its own
    // branch there, because an unknown name ends up in cleanDetail.
    void textRules_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");

        QTest::newRow("money with thousands points") << "money" << "1.234,50" << "1234,50";
        QTest::newRow("money with a decimal point") << "money" << "12.5" << "12,50";
        QTest::newRow("money unreadable") << "money" << "abc" << "0,00";
        QTest::newRow("money with spaces and a short comma") << "money" << " 1 234,5 " << "1234,50";
        QTest::newRow("money negative") << "money" << "-3,2" << "-3,20";
        // Read as the till reads amounts, in cents: the last mark is the decimal one, and a half
        // cent goes away from zero where a binary fraction would fall short of it.
        QTest::newRow("money grouped by commas") << "money" << "1,234.50" << "1234,50";
        QTest::newRow("money grouped twice") << "money" << "1.234.567,8" << "1234567,80";
        QTest::newRow("money half cent") << "money" << "0,805" << "0,81";
        // As a binary fraction 1,005 is slightly less than written, so rounding a double would
        // give 1,00. Counted in decimal it is 100,5 cents, and the half goes up to 101.
        QTest::newRow("money half cent below a binary fraction") << "money" << "1,005" << "1,01";
        QTest::newRow("money negative half cent") << "money" << "-2,675" << "-2,68";
        QTest::newRow("money grouped by no-break spaces") << "money" << QString::fromUtf8("12\u00a0345,67") << "12345,67";
        // In cents this is 9007199254740993, which is 2^53 + 1, the first whole number a double
        // can't represent. Going through a double would change the last cent.
        QTest::newRow("money too many decimals for a double") << "money" << "90071992547409,93" << "90071992547409,93";
        QTest::newRow("money with an exponent is unreadable") << "money" << "1e3" << "0,00";
        // Rates read their marks as amounts do: the comma comes first and groups, the point comes
        // last and is the decimal mark.
        QTest::newRow("rate grouped by commas") << "rate" << "1,000.5" << "1000,50%";
        QTest::newRow("rate with a value") << "rate" << "23" << "23,00%";
        // A blank rate stays empty, unlike unreadable money, which becomes "0,00".
        QTest::newRow("rate blank") << "rate" << "  " << "";
        QTest::newRow("tax id of digits gets PT") << "countryPrefix" << " 123456789 " << "PT 123456789";
        // The prefix is recognised in either case and the id keeps the case it was stored with.
        QTest::newRow("tax id already prefixed with a space") << "countryPrefix" << "pt 123456789" << "pt 123456789";
        QTest::newRow("tax id already prefixed without space") << "countryPrefix" << "PT123456789" << "PT123456789";
        QTest::newRow("foreign tax id stays as stored") << "countryPrefix" << "ES12345678Z" << "ES12345678Z";
        QTest::newRow("atcud without label") << "atcud" << " JJ37-12 " << "ATCUD: JJ37-12";
        // A value that already has the label comes back as it is, without a space being added
        // after the colon.
        QTest::newRow("atcud with label") << "atcud" << "ATCUD:JJ37-12" << "ATCUD:JJ37-12";
        QTest::newRow("details of fillers only") << "cleanDetail" << ", ; - -- ;" << "";
        QTest::newRow("details trimmed of commas") << "cleanDetail" << " ;sem gelo, " << "sem gelo";
    }

    void textRules()
    {
        QFETCH(QString, rule);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QString actual;
        if (rule == u"money") {
            actual = DocumentPaper::money(input);
        } else if (rule == u"rate") {
            actual = DocumentPaper::rate(input);
        } else if (rule == u"countryPrefix") {
            actual = DocumentPaper::countryPrefix(input);
        } else if (rule == u"atcud") {
            actual = DocumentPaper::atcud(input);
        } else {
            actual = DocumentPaper::cleanDetail(input);
        }
        QCOMPARE(actual, expected);
    }

    // The title is trimmed, its runs of blanks shrink to one and each word gets a capital. The
    // date drops the time: one minute before midnight still prints the same day.
    void titleAndDate()
    {
        PosInvoice invoice;
        invoice.documentTitle = QStringLiteral(" FATURA SIMPLIFICADA ");
        QCOMPARE(DocumentPaper::documentTitle(invoice), QStringLiteral("Fatura Simplificada"));
        invoice.documentTitle = QStringLiteral("FACTURA   RECIBO");
        QCOMPARE(DocumentPaper::documentTitle(invoice), QStringLiteral("Factura Recibo"));
        invoice.date = QDateTime(QDate(2025, 3, 7), QTime(23, 59));
        QCOMPARE(DocumentPaper::date(invoice.date), QStringLiteral("2025-03-07"));
    }

    // The candidates are tried in order: unique id, document number, title and finally the fixed
    // word "documento". A blank candidate counts as absent.
    void fileName_data()
    {
        QTest::addColumn<QString>("uniqueId");
        QTest::addColumn<std::optional<QString>>("number");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");

        QTest::newRow("unique id") << "FS A/12" << std::optional<QString>(QStringLiteral("12")) << "FATURA"
                                   << "pos_FS_A_12.pdf";
        // Each run of characters unfit for the name becomes one underscore, and none stays at
        // either end: "  /FS  A//12/ " gives "FS_A_12".
        QTest::newRow("runs and edges collapse") << "  /FS  A//12/ " << std::optional<QString>() << "" << "pos_FS_A_12.pdf";
        QTest::newRow("number without unique id") << " " << std::optional<QString>(QStringLiteral(" 77 ")) << "X"
                                                  << "pos_77.pdf";
        QTest::newRow("title when nothing else") << "" << std::optional<QString>() << "FATURA SIMPLIFICADA"
                                                 << "pos_FATURA_SIMPLIFICADA.pdf";
        // The "º" and the blank after it form one run, so "nº 5" turns into "n_5" and not "n__5".
        QTest::newRow("accents become one underscore") << "Fatura nº 5" << std::optional<QString>() << ""
                                                       << "pos_Fatura_n_5.pdf";
        QTest::newRow("every candidate blank") << " " << std::optional<QString>(QStringLiteral(" ")) << "  "
                                               << "pos_documento.pdf";
        // The id isn't blank here but has nothing left once its symbols are gone, so it falls
        // through like a blank one.
        QTest::newRow("only symbols") << "///" << std::optional<QString>() << "" << "pos_documento.pdf";
    }

    void fileName()
    {
        QFETCH(QString, uniqueId);
        QFETCH(std::optional<QString>, number);
        QFETCH(QString, title);
        QFETCH(QString, expected);
        PosInvoice invoice;
        invoice.uniqueId = uniqueId;
        invoice.documentNumber = number;
        invoice.documentTitle = title;
        QCOMPARE(DocumentPaper::pdfFileName(invoice), expected);
    }

    // Widths are the roll in points: 58 / 25.4 * 72 = 164.409 and 80 / 25.4 * 72 = 226.772. The
    // margin column holds the side margins only, as top and bottom are the same on both rolls.
    void pageWidthAndMargins_data()
    {
        QTest::addColumn<PosInvoicePdfPaperSize>("size");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("margin");

        QTest::newRow("58 mm") << PosInvoicePdfPaperSize::mm58 << 164.40944881889766 << 10.0;
        QTest::newRow("80 mm") << PosInvoicePdfPaperSize::mm80 << 226.7716535433071 << 14.0;
    }

    void pageWidthAndMargins()
    {
        QFETCH(PosInvoicePdfPaperSize, size);
        QFETCH(double, width);
        QFETCH(double, margin);
        QCOMPARE(posInvoicePdfPageFormat(size).width, width);

        ReadBack pdf(buildPdf(ReceiptSamples::simplifiedInvoice(), size));
        QCOMPARE(pdf.document.status(), QPdfDocument::Status::Ready);
        QCOMPARE(pdf.document.pageCount(), 1);
        // Qt 6.4 rounds the page box to whole points.
        QVERIFY2(qAbs(pdf.document.pagePointSize(0).width() - width) <= 0.5,
                 qPrintable(QString::number(pdf.document.pagePointSize(0).width())));

        // The rules span the text width: the outermost dark columns sit on the side margins.
        const int dpi = 288;
        const QImage image = pdf.render(dpi);
        // The box starts inside out, so the first dark pixel sets all four sides. A page with no
        // ink would keep left at the image width and fail the margin check.
        int left = image.width();
        int right = -1;
        int top = image.height();
        int bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            // Rows are fetched one by one because image rows may be padded at their ends, so the
            // pixels aren't one unbroken block.
            const uchar *row = image.constScanLine(y);
            for (int x = 0; x < image.width(); ++x) {
                // Only pixels darker than mid-gray count as ink, which leaves out the pale fringe
                // of smoothed edges.
                if (row[x] < 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        const double perPoint = dpi / 72.0;
        QVERIFY2(qAbs(left / perPoint - margin) < 0.6, qPrintable(QString::number(left / perPoint)));
        // `right` is the index of the last dark pixel, so its outer edge lies one further on. On
        // the 80 mm roll that edge should be near 226.77 - 14 = 212.77 points.
        QVERIFY2(qAbs((right + 1) / perPoint - (width - margin)) < 0.6, qPrintable(QString::number(right / perPoint)));
        // Top and bottom margins of 14 pt: ink starts under the top margin and stops above the bottom one.
        QVERIFY(top / perPoint >= 14 - 0.5);
        QVERIFY(top / perPoint < 20);
        QVERIFY(image.height() / perPoint - bottom / perPoint >= 14 - 0.5);
        QVERIFY(image.height() / perPoint - bottom / perPoint < 20);
    }

    // `wanted` need not list every line, as other lines may stand between its entries, but its
    // order counts. `absent` holds texts that may appear nowhere on the page.
    void contentLines_data()
    {
        QTest::addColumn<PosInvoice>("invoice");
        QTest::addColumn<PosDocumentLanguage>("language");
        QTest::addColumn<QStringList>("wanted");
        QTest::addColumn<QStringList>("absent");

        const PosInvoice sample = withUniqueId(QStringLiteral("FS A/12"));
        // The enumerator is wrapped in PosDocumentLanguage because a value streamed into a row
        // must have exactly its column's type. The absent "NIF: PT PT" guards against the prefix
        // being added twice.
        QTest::newRow("title, number, prefixed tax id")
            << sample << PosDocumentLanguage(PosDocumentLanguage::none)
            << QStringList{"Casa Lima, Lda", "Fatura Simplificada", "Documento: FS A/12", "Data 2025-03-07",
                           "CLIENTE", "Ana Sousa", "NIF: PT 123456789", "ARTIGOS / SERVIÇOS", "Qtd. Preço IVA Valor",
                           "BICA - Bica", "2,00 0,80 23,00% 1,60", "Lei: M07", "RESUMO DE IMPOSTOS",
                           "23,00% 1,30 0,30", "Subtotal 5,26", "Impostos 0,84", "TOTAL EUR 6,10", "PAGAMENTO",
                           "Valor pago 10,00", "atcud:JJ3K7PLM-123",
                           "Emitente: Casa Lima, Lda", "NIF do emitente: 501234567", "Obrigado pela sua visita"}
            << QStringList{"Simplified Invoice", "NIF: PT PT", " €"};
        // Each wanted entry takes a line of its own, so the bilingual label and the number after
        // it must be on separate lines.
        QTest::newRow("enGb adds the second title")
            << sample << PosDocumentLanguage(PosDocumentLanguage::enGb)
            // The document's number stays whole on its line, its type with it.
            << QStringList{"Fatura Simplificada", "Simplified invoice", "Documento / Document:", "FS A/12",
                           "CLIENTE / CUSTOMER"}
            << QStringList{};
        QTest::newRow("ptBr prints no second title")
            << sample << PosDocumentLanguage(PosDocumentLanguage::ptBr)
            << QStringList{"Fatura Simplificada", "Documento: FS A/12"} << QStringList{"Fatura Simplificada /"};

        PosInvoice foreign = sample;
        foreign.customer.vat = QStringLiteral("ES12345678Z");
        QTest::newRow("foreign tax id as stored") << foreign << PosDocumentLanguage(PosDocumentLanguage::none)
                                                  << QStringList{"NIF: ES12345678Z"} << QStringList{"PT ES"};

        // Only title, date and totals are set. The company falls back to "Empresa", and with no
        // tax rows given, a single one is made from the totals: 8,13 net and 1,87 tax, which add
        // up to 10,00.
        PosInvoice bare;
        bare.documentTitle = QStringLiteral("FATURA SIMPLIFICADA");
        bare.date = QDateTime(QDate(2025, 3, 7), QTime(9, 0));
        bare.netSubtotal = QStringLiteral("8,13");
        bare.taxes = QStringLiteral("1,87");
        bare.total = QStringLiteral("10,00");
        QTest::newRow("bare company and synthetic tax row")
            << bare << PosDocumentLanguage(PosDocumentLanguage::none)
            << QStringList{"Empresa", "Fatura Simplificada", "RESUMO DE IMPOSTOS", "8,13 1,87", "Subtotal 8,13",
                           "Impostos 1,87", "TOTAL EUR 10,00"}
            << QStringList{"Documento:", "ATCUD", "PAGAMENTO"};

        // A delivery note lists quantities without prices, so the price column, taxes, total and
        // payment all have to be gone while title, items and code remain.
        PosInvoice delivery = ReceiptSamples::deliveryNote();
        QTest::newRow("delivery note without totals")
            << delivery << PosDocumentLanguage(PosDocumentLanguage::none)
            << QStringList{"Talao De Entrega", "Documento: TL A/9", "BICA - Bica", "Qtd.: 2,00", "atcud:JJ3K7PLM-123",
                           "Obrigado pela sua visita"}
            << QStringList{"RESUMO DE IMPOSTOS", "TOTAL EUR", "PAGAMENTO", "Preço", "Lei:"};
    }

    void contentLines()
    {
        QFETCH(PosInvoice, invoice);
        QFETCH(PosDocumentLanguage, language);
        QFETCH(QStringList, wanted);
        QFETCH(QStringList, absent);
        ReadBack pdf(buildPdf(invoice, PosInvoicePdfPaperSize::mm80, language));
        const QStringList lines = pdf.lines();
        QString missing;
        QVERIFY2(inOrder(lines, wanted, &missing), qPrintable(missing + QStringLiteral(" not in order in:\n")
                                                              + lines.join(QLatin1Char('\n'))));
        // Joined with line breaks, so the end of one line and the start of the next can't form a
        // forbidden text together.
        const QString all = lines.join(QLatin1Char('\n'));
        for (const QString &text : absent) {
            QVERIFY2(!all.contains(text), qPrintable(text));
        }
    }

    // FontFile2 is the PDF key under which a TrueType font program is stored. Finding it along
    // with the font's name shows the file brings its own glyphs and doesn't rely on fonts
    // installed where it is opened.
    void facesAreEmbedded()
    {
        const QByteArray bytes = buildPdf(ReceiptSamples::simplifiedInvoice(), PosInvoicePdfPaperSize::mm58);
        QVERIFY(bytes.startsWith("%PDF-"));
        QVERIFY(bytes.contains("/FontFile2"));
        QVERIFY(bytes.contains("Roboto"));
    }

    void qrCodeDecodes_data()
    {
        QTest::addColumn<PosInvoicePdfPaperSize>("size");
        QTest::newRow("58 mm") << PosInvoicePdfPaperSize::mm58;
        QTest::newRow("80 mm") << PosInvoicePdfPaperSize::mm80;
    }

    // Reads the code off the rendered page as a scanner would and compares it with the invoice's
    // text. The sample must hold a QR text, since the last line dereferences it.
    void qrCodeDecodes()
    {
        QFETCH(PosInvoicePdfPaperSize, size);
        const PosInvoice invoice = ReceiptSamples::simplifiedInvoice();
        ReadBack pdf(buildPdf(invoice, size));
        const QImage image = pdf.render(200);
        // The view points into the image's pixels without copying them, so the image has to
        // outlive the reading. The row length in bytes is passed because padded rows can be longer
        // than the width.
        const ZXing::ImageView view(image.constBits(), image.width(), image.height(), ZXing::ImageFormat::Lum,
                                    int(image.bytesPerLine()));
        ZXing::DecodeHints hints;
        hints.setFormats(ZXing::BarcodeFormat::QRCode);
        const ZXing::Result result = ZXing::ReadBarcode(view, hints);
        QVERIFY(result.isValid());
        QCOMPARE(QString::fromStdString(result.text()), *invoice.qrCode);
    }

    // Every label and value of the printed PDF reads whole on both rolls in every language a
    // document carries: a label too long for the room beside its value wraps between words,
    // and a percentage keeps its sign.
    void labelsBreakOnlyBetweenWords_data()
    {
        QTest::addColumn<PosDocumentLanguage>("language");
        QTest::addColumn<PosInvoicePdfPaperSize>("size");
        QTest::addColumn<QString>("generalDiscount");
        QTest::addColumn<QString>("status");
        for (const PosDocumentLanguage language : PosDocumentLanguage::values()) {
            // A language without a locale key, such as the choice of no second language, still
            // needs a readable row name.
            const QByteArray name = language.localeKey().value_or(QStringLiteral("none")).toLatin1();
            for (const PosInvoicePdfPaperSize size : {PosInvoicePdfPaperSize::mm58, PosInvoicePdfPaperSize::mm80}) {
                const char *roll = size == PosInvoicePdfPaperSize::mm58 ? "58" : "80";
                // Four rows for each language: two rolls times two payment states, each state with
                // its own general discount so that "5 %" and "12,5 %" are both tried.
                QTest::addRow("%s %s mm, partly paid", name.constData(), roll)
                    << language << size << QStringLiteral("5 %") << QStringLiteral("Pagamento parcial");
                QTest::addRow("%s %s mm, paid", name.constData(), roll)
                    << language << size << QStringLiteral("12,5 %") << QStringLiteral("Totalmente pago");
            }
        }
    }
    void labelsBreakOnlyBetweenWords()
    {
        QFETCH(PosDocumentLanguage, language);
        QFETCH(PosInvoicePdfPaperSize, size);
        QFETCH(QString, generalDiscount);
        QFETCH(QString, status);
        const PosInvoice invoice = longLabelsTicket(generalDiscount, status);
        const PosInvoiceLabels labels(language);
        ReadBack pdf(buildPdf(invoice, size, language));
        const QStringList lines = pdf.lines();
        // The expected texts are asked from the label classes in the row's language and not
        // written out, so a language added to the list is covered without changes here.
        QStringList texts{labels.paymentStatus(),
                          labels.paymentStatusValue(status),
                          labels.grossTotal(),
                          labels.discounts(),
                          labels.generalDiscount() + u' ' + generalDiscount,
                          labels.paidAmount(),
                          PosInvoiceLabels::dual(QStringLiteral("Subtotal"), labels.invoice(QStringLiteral("invoiceSubtotal"))),
                          PosInvoiceLabels::dual(QStringLiteral("Impostos"), labels.invoice(QStringLiteral("invoiceTaxes"))),
                          PosInvoiceLabels::dual(QStringLiteral("PAGAMENTO"), labels.invoice(QStringLiteral("invoicePayment")))};
        for (const PosInvoicePaymentPart &part : invoice.payment->paymentParts) {
            texts.append(PosPaymentWords::onPaper(part.paymentType, part.method, language));
        }
        for (const QString &text : std::as_const(texts)) {
            const QStringList broken = wordsNotWhole(text, lines);
            QVERIFY2(broken.isEmpty(), qPrintable(broken.join(u',') + u'\n' + lines.join(u'\n')));
        }
        // A line that begins with "%" means the sign was parted from its number by a line break,
        // which the word check above would accept.
        for (const QString &line : lines) {
            QVERIFY2(!line.startsWith(u'%'), qPrintable(lines.join(u'\n')));
        }
    }

    // The screen and the PDF share one block list: the same texts in the same order.
    void blocksAreTheDocumentLines()
    {
        const PosInvoice invoice = withUniqueId(QStringLiteral("FS A/12"));
        QStringList texts;
        for (const InvoicePaperBlock &block : InvoicePdfBuilder::content(invoice, PosDocumentLanguage::frFr)) {
            // The QR block is drawn as a picture and leaves no text to find in the PDF.
            if (!block.cells.isEmpty() && block.kind != InvoicePaperBlock::Kind::qrCode) {
                texts.append(block.cells.constFirst().text);
            }
        }
        ReadBack pdf(buildPdf(invoice, PosInvoicePdfPaperSize::mm80, PosDocumentLanguage::frFr));
        QString missing;
        const QStringList lines = pdf.lines();
        QStringList firstWords;
        for (const QString &text : std::as_const(texts)) {
            // Only the first word is compared, because a long text may wrap on the roll while its
            // first word still opens the block's line.
            firstWords.append(text.section(QLatin1Char(' '), 0, 0));
        }
        QVERIFY2(inOrder(lines, firstWords, &missing), qPrintable(missing));
        // Shows that the second language really reached the blocks; the order check alone looks at
        // first words, which are the same with or without it.
        QVERIFY(texts.contains(QStringLiteral("CLIENTE / CLIENT")));
    }
};

// Generates the program's main function. The moc output is included after it because the test
// class, with its Q_OBJECT, is declared in a source file and not in a header.
QTEST_MAIN(TestInvoicePdf)
#include "tst_invoice_pdf.moc"
