// What a customer reads on every paper (58 mm text, 80 mm ticket, preview and PDF blocks):
// rows break only between words, rows with a second-language label carry it, the general
// discount reads as part of "Descontos", and each payment method has one word.
#include "core/settings/app_config_enums.h"
#include "core/texts/pos_text.h"
#include "pos/documents/paper/invoice_pdf_builder.h"
#include "pos/documents/pos_document_language.h"
#include "pos/documents/pos_invoice_builder.h"
#include "pos/documents/pos_invoice_labels.h"
#include "pos/documents/pos_payment_words.h"
#include "pos/documents/printing/esc_pos_generator.h"
#include "pos/documents/printing/esc_pos_profile.h"
#include "pos/documents/printing/thermal_ticket_builder.h"
#include "pos/documents/receipt/pos_invoice_portugal_text_formatter.h"
#include "pos/documents/receipt/pos_receipt_text_rules.h"

#include "../receipt_samples.h"
#include "esc_pos_transcript.h"

#include <QRegularExpression>
#include <QTest>

#include <algorithm>

namespace {

// A ticket whose rows are long in every language: a general discount, a service charge, a
// long article name, a partial payment.
PosInvoice longRowsTicket()
{
    // The sample must bring at least one item and a payment, since first() and the arrow on
    // payment are used here without a check.
    PosInvoice invoice = ReceiptSamples::simplifiedWithGeneralDiscount();
    invoice.items.first().description = QStringLiteral("Bica cheia em chávena escaldada com leite vegetal de aveia");
    invoice.serviceCharge = QStringLiteral("0,50");
    invoice.payment->status = QStringLiteral("Pagamento parcial");
    return invoice;
}

QString paperText(const QList<InvoicePaperBlock> &blocks)
{
    // One line per block, joined by line breaks, so that both contains() and the line-aware
    // pattern of brokenWords can search the PDF's text.
    QStringList lines;
    for (const InvoicePaperBlock &block : blocks) {
        lines.append(block.describe());
    }
    return lines.join(u'\n');
}

QString ticketText(const PosInvoice &invoice, PrinterPaperSize paper, PosDocumentLanguage language)
{
    // The transcript is joined with line breaks, which lets thermalRowsStayOnThePaper split it
    // back into printed lines and lets brokenWords treat the end of a line as the end of a word.
    return EscPosTranscript::decode(ThermalTicketBuilder::invoiceTicket(invoice, paper, language)).join(u'\n');
}

// The dots a transcript line reaches: each run starts where its tag says and takes its font's
// character width per character. Beyond the paper the printer would break it itself.
int reachOf(const QString &line, PrinterPaperSize paper)
{
    // Three captures per run: the start dot, the rest of the tag, and the text up to the next "<".
    // "<@0 left>Descontos" gives 0, " left" and "Descontos".
    static const QRegularExpression run(QStringLiteral("<@(\\d+)([^>]*)>([^<]*)"));
    const double width = paper == PrinterPaperSize::mm80 ? 576.0 : 384.0;
    const EscPosGenerator generator(paper, EscPosProfile());
    int reach = 0;
    for (auto it = run.globalMatch(line); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const bool fontB = m.captured(2).contains(QStringLiteral("fontB"));
        // The width is kept as a fraction, because the dots of the paper need not divide evenly by
        // the characters of a line: 384 dots over 42 characters are about 9.14 dots each.
        const double charWidth = width / generator.charsPerLine(fontB ? EscPosFont::b : EscPosFont::a);
        // The end of a run is its start plus its characters times their width: at 12 dots a
        // character, a run of 10 that starts at dot 300 reaches 420. The cast drops the part of a
        // dot left over, so a full line is not counted as too wide by a rounding remainder. The
        // farthest run decides, and a line without runs reaches 0.
        reach = qMax(reach, int(m.captured(1).toInt() + m.captured(3).size() * charWidth));
    }
    return reach;
}

// Every word of `text` stands whole somewhere in `paper`.
QStringList brokenWords(const QString &text, const QString &paper)
{
    // Collects the words that were not found whole, so an empty list is the passing result. An
    // empty text has no words and passes too; callers whose text could be empty must check that
    // first.
    QStringList broken;
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts)) {
        // A word counts as whole when it touches a blank, a line's edge, a transcript tag or one
        // of the signs : / ( ). Were "bezahlt" printed as "bezah" and "lt" on two lines, neither
        // piece would match. The word is escaped because it may hold signs that mean something in
        // a pattern, and the multiline option lets ^ and $ match at each line of the joined paper.
        const QRegularExpression whole(QStringLiteral("(^|[\\s>:/(])%1($|[\\s<:/)])").arg(QRegularExpression::escape(word)),
                                       QRegularExpression::MultilineOption);
        if (!whole.match(paper).hasMatch()) {
            broken.append(word);
        }
    }
    return broken;
}

// `label` and `value` on a row of `width` characters, the label cut and filled with dots so that
// the row's first line ends right after the first part of `value`: a break at the next blank
// would leave the rest of `value` ("€", "A/9") alone on the line below.
QString rowAtTheEdge(const QString &label, const QString &value, int width)
{
    // The part of the value before its first blank; it is the piece meant to close the first line.
    const QString head = value.section(u' ', 0, 0);
    const QString lead = label.left(width / 2).trimmed();
    // The 2 stands for the blanks on either side of the dots. With a width of 32, a label of 14
    // characters and "0,50 €", the fill is 32 - 14 - 4 - 2 = 12, so "0,50" ends exactly at
    // character 32 and " €" falls outside.
    const qsizetype fill = width - lead.size() - head.size() - 2;
    return lead + u' ' + QString(qMax<qsizetype>(1, fill), u'.') + u' ' + value;
}

} // namespace

// Qt Test runs each slot once for every row that the slot of the same name with _data adds. The
// two must be renamed together, and the names and types in QFETCH must match those given to
// addColumn. Each test builds its own invoice, so rows and tests do not depend on the order they
// run in. A failed check leaves the slot at once, but the remaining rows still run.
class TestPaperRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One rule for every width: only a word longer than the line is cut.
    void wrapBreaksBetweenWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("lines");
        const QString de = QStringLiteral("Estado / Status: Totalmente pago / Vollständig bezahlt");
        // Up to "Vollständig" the text has 46 characters; a blank and "bezahlt" would make 54, so
        // the last word moves down.
        QTest::newRow("de status on 48") << de << 48
                                         << QStringList{QStringLiteral("Estado / Status: Totalmente pago / Vollständig"),
                                                        QStringLiteral("bezahlt")};
        // The slash ends at character 34 and still fits, while "Vollständig" would reach 46.
        QTest::newRow("de status on 42") << de << 42
                                         << QStringList{QStringLiteral("Estado / Status: Totalmente pago /"),
                                                        QStringLiteral("Vollständig bezahlt")};
        // "Estado / Status: Totalmente pago" is exactly 32 characters, so this row also checks
        // that a line may be filled to its last place. The slash then opens the next line.
        QTest::newRow("de status on 32") << de << 32
                                         << QStringList{QStringLiteral("Estado / Status: Totalmente pago"),
                                                        QStringLiteral("/ Vollständig bezahlt")};
        // The long word has 36 characters. It starts on a line of its own instead of filling up
        // the one after "Ref", is cut after 32, and leaves "6789". "fim" is not put behind that
        // remainder, though "6789 fim" would fit.
        QTest::newRow("a word longer than the line") << QStringLiteral("Ref ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 fim")
                                                     << 32
                                                     << QStringList{QStringLiteral("Ref"),
                                                                    QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"),
                                                                    QStringLiteral("6789"), QStringLiteral("fim")};
        // Text made of blanks gives one empty line, not an empty list, so the row keeps its place
        // on the paper.
        QTest::newRow("blank") << QStringLiteral("   ") << 48 << QStringList{QString()};
    }
    void wrapBreaksBetweenWords()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QStringList, lines);
        QCOMPARE(PosReceiptTextRules::wrapWords(text, width), lines);
    }

    // An amount keeps its currency, a percentage its sign and a document number its type on one
    // line: on the three widths of the rolls and in every language a document may carry.
    void rowsKeepAmountsAndNumbersWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("value");
        for (const PosDocumentLanguage language : PosDocumentLanguage::values()) {
            const PosInvoiceLabels labels(language);
            // A language may have no locale key, and its rows are then named "none". The bytes are
            // held in a variable because constData() below points into them.
            const QByteArray name = language.localeKey().value_or(QStringLiteral("none")).toLatin1();
            // Each value has a blank inside where an ordinary wrap could break it: before the
            // currency or the percent sign, after "FS" or "R$", and in the last one also between
            // the thousands.
            const QList<std::pair<QString, QString>> rows{{labels.generalDiscount(), QStringLiteral("0,50 €")},
                                                          {labels.generalDiscount(), QStringLiteral("12,5 %")},
                                                          {labels.document() + u':', QStringLiteral("FS A/9")},
                                                          {labels.paidAmount(), QStringLiteral("R$ 10,00")},
                                                          {labels.change(), QStringLiteral("1 234,50 EUR")}};
            for (const int width : {32, 42, 48}) {
                for (const auto &[label, value] : rows) {
                    // The value goes in as an argument and not as part of the format, so the
                    // percent sign of "12,5 %" does not disturb the row's name.
                    QTest::addRow("%s %s on %d", name.constData(), qPrintable(value), width)
                        << label + u' ' + value << width << value;
                    // The same label and value, now placed so that the width runs out inside the
                    // value. The plain row above may fit on one line and would then never put the
                    // rule to work.
                    QTest::addRow("%s %s at the edge of %d", name.constData(), qPrintable(value), width)
                        << rowAtTheEdge(label, value, width) << width << value;
                }
            }
        }
    }
    void rowsKeepAmountsAndNumbersWhole()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, value);
        const QStringList lines = PosReceiptTextRules::wrapWords(text, width);
        // The part after the last blank: "€" for "0,50 €", "A/9" for "FS A/9", "EUR" for "1 234,50
        // EUR".
        const QString tail = value.section(u' ', -1);
        // The value must be found in a single line. Searching the joined text would not show on
        // which side of a break its parts ended up.
        QVERIFY2(std::any_of(lines.cbegin(), lines.cend(), [&](const QString &line) { return line.contains(value); }),
                 qPrintable(lines.join(u'\n')));
        for (const QString &line : lines) {
            // Keeping a value together must not be paid for with a line longer than the paper.
            QVERIFY2(line.size() <= width, qPrintable(line));
            // No line may consist of the value's last part alone, such as a "€" under its amount.
            QVERIFY2(line != tail, qPrintable(lines.join(u'\n')));
        }
    }

    // Every language's long rows on both rolls: nothing reaches past the paper, no word is split.
    void thermalRowsStayOnThePaper_data()
    {
        QTest::addColumn<PosDocumentLanguage>("language");
        QTest::addColumn<PrinterPaperSize>("paper");
        for (const PosDocumentLanguage language : PosDocumentLanguage::values()) {
            for (const PrinterPaperSize paper : {PrinterPaperSize::mm58, PrinterPaperSize::mm80}) {
                QTest::addRow("%s on %s", qPrintable(language.localeKey().value_or(QStringLiteral("none"))),
                              paper == PrinterPaperSize::mm58 ? "58" : "80")
                    << language << paper;
            }
        }
    }
    void thermalRowsStayOnThePaper()
    {
        QFETCH(PosDocumentLanguage, language);
        QFETCH(PrinterPaperSize, paper);
        const PosInvoice invoice = longRowsTicket();
        const PosInvoiceLabels labels(language);
        const QString ticket = ticketText(invoice, paper, language);
        // Must agree with the paper widths in reachOf, which turns characters into dots on the
        // same scale.
        const int width = paper == PrinterPaperSize::mm80 ? 576 : 384;
        for (const QString &line : ticket.split(u'\n')) {
            // The decoder does not wrap for the printer, so a row that is too long shows up here
            // as a reach beyond the last dot.
            QVERIFY2(reachOf(line, paper) <= width, qPrintable(line));
        }
        // Put together from the same labels as the ticket, with the status passed through
        // paymentStatusValue, so the expected words follow the language instead of being spelled
        // out for each one.
        const QString status = labels.paymentStatus() + QStringLiteral(": ")
                               + labels.paymentStatusValue(invoice.payment->status);
        for (const QString &text : {status, invoice.items.first().description, labels.generalDiscount(),
                                    labels.paidAmount(), labels.serviceCharge()}) {
            // Words are looked up one at a time, because these rows may well take several lines;
            // only a break inside a word counts against them.
            const QStringList broken = brokenWords(text, ticket);
            QVERIFY2(broken.isEmpty(), qPrintable(broken.join(u',') + u'\n' + ticket));
        }
    }

    // The rows the 80 mm ticket gives a second language have it on 58 mm and on the PDF too.
    void secondLanguageOnEveryPaper_data()
    {
        QTest::addColumn<PosDocumentLanguage>("language");
        QTest::addColumn<QString>("key");
        // Each language listed here needs a locale key: the row name below reads it without the
        // "none" fallback used in the other tables.
        for (const PosDocumentLanguage language :
             {PosDocumentLanguage(PosDocumentLanguage::deDe), PosDocumentLanguage(PosDocumentLanguage::gaIe),
              PosDocumentLanguage(PosDocumentLanguage::euEs), PosDocumentLanguage(PosDocumentLanguage::frFr)}) {
            for (const char *key : {"invoiceGrossTotal", "invoiceDiscounts", "invoiceGeneralDiscount", "invoiceDocument",
                                    "invoiceTableCommand", "invoiceServiceCharge"}) {
                QTest::addRow("%s %s", qPrintable(*language.localeKey()), key) << language << QString::fromLatin1(key);
            }
        }
    }
    void secondLanguageOnEveryPaper()
    {
        QFETCH(PosDocumentLanguage, language);
        QFETCH(QString, key);
        const PosInvoice invoice = longRowsTicket();
        // A language without this label gives an empty string here, which the next line turns into
        // a failure.
        const QString word = PosInvoiceLabels(language).invoice(key).value_or(QString());
        // Without this check a missing label would pass unnoticed, since brokenWords finds nothing
        // broken in an empty text and contains() accepts an empty string.
        QVERIFY(!word.isEmpty());
        const QString text58 = PosInvoicePortugalTextFormatter::format(invoice, language).join(u'\n');
        const QString ticket80 = ticketText(invoice, PrinterPaperSize::mm80, language);
        // On the rolls the label is checked word by word, because a label of several words may be
        // wrapped.
        QVERIFY2(brokenWords(word, text58).isEmpty(), qPrintable(text58));
        QVERIFY2(brokenWords(word, ticket80).isEmpty(), qPrintable(ticket80));
        // The PDF prints neither the table nor the service charge.
        if (key != u"invoiceTableCommand" && key != u"invoiceServiceCharge") {
            // A block describes its row in one piece, so here the whole label must appear
            // unbroken, not just its words.
            const QString pdf = paperText(InvoicePdfBuilder::content(invoice, language));
            QVERIFY2(pdf.contains(word), qPrintable(pdf));
        }
    }

    // The general discount is inside "Descontos": on every paper it stands right under it,
    // indented, and Total bruto less Descontos is the Subtotal without it.
    void generalDiscountReadsAsPartOfDiscounts_data()
    {
        QTest::addColumn<PosDocumentLanguage>("language");
        QTest::newRow("Portuguese") << PosDocumentLanguage();
        QTest::newRow("German") << PosDocumentLanguage(PosDocumentLanguage::deDe);
        QTest::newRow("Irish") << PosDocumentLanguage(PosDocumentLanguage::gaIe);
    }
    void generalDiscountReadsAsPartOfDiscounts()
    {
        QFETCH(PosDocumentLanguage, language);
        const PosInvoice invoice = ReceiptSamples::simplifiedWithGeneralDiscount();
        const PosInvoiceLabels labels(language);

        const QStringList text58 = PosInvoicePortugalTextFormatter::format(invoice, language);
        // Label and amount must share a line: the pattern starts at "Descontos" and ends at 1,00.
        // The \b keeps a longer word with the same beginning from matching.
        const qsizetype discounts58 = text58.indexOf(QRegularExpression(QStringLiteral("^Descontos\\b.*1,00$")));
        // A row that is not found gives -1, and the search for the next row would then begin at
        // the top of the paper.
        QVERIFY2(discounts58 >= 0, qPrintable(text58.join(u'\n')));
        qsizetype general58 = discounts58 + 1;
        // A label too long for the roll continues on lines that begin with a slash, and these
        // still belong to "Descontos". value() returns an empty string past the end of the list,
        // so the loop also stops there.
        while (text58.value(general58).startsWith(QStringLiteral("/ "))) {
            ++general58; // the second-language part of the "Descontos" label
        }
        // The two leading blanks are the indent that marks the row as part of the one above.
        QVERIFY2(text58.value(general58).startsWith(QStringLiteral("  Desconto geral")), qPrintable(text58.join(u'\n')));
        // The amount is looked for on any indented line, as a long second-language label can push
        // it below the line where "Desconto geral" starts.
        QVERIFY2(text58.join(u'\n').contains(QRegularExpression(QStringLiteral("^  .*0,30$"), QRegularExpression::MultilineOption)),
                 qPrintable(text58.join(u'\n')));

        const QStringList ticket80 = EscPosTranscript::decode(
            ThermalTicketBuilder::invoiceTicket(invoice, PrinterPaperSize::mm80, language));
        // On the ticket a row is a line of tagged runs. "Descontos" must start at dot 0, and the
        // .* passes over the tags between it and the amount.
        const qsizetype discounts80 = ticket80.indexOf(QRegularExpression(QStringLiteral("^<@0 left>Descontos.*1,00$")));
        QVERIFY2(discounts80 >= 0, qPrintable(ticket80.join(u'\n')));
        const QString general80 = ticket80.value(discounts80 + 1);
        // Here the indent is a start position and not blanks: the label follows directly on its
        // tag, but the line must not open with that label at dot 0.
        QVERIFY2(general80.contains(QStringLiteral("left>Desconto geral")) && !general80.startsWith(QStringLiteral("<@0 left>D")),
                 qPrintable(general80));

        const QList<InvoicePaperBlock> blocks = InvoicePdfBuilder::content(invoice, language);
        qsizetype discountsPdf = -1;
        for (qsizetype i = 0; i < blocks.size(); ++i) {
            // A block is described as its label, a bar and its amount, so the comparison covers
            // the whole row and not just the label.
            if (blocks.at(i).describe() == labels.discounts() + QStringLiteral(" | 1,00")) {
                discountsPdf = i;
            }
        }
        QVERIFY(discountsPdf >= 0);
        // value() yields a default block when "Descontos" is the last one, so a missing row fails
        // the checks below instead of reading past the list.
        const InvoicePaperBlock general = blocks.value(discountsPdf + 1);
        QVERIFY(general.partOfAbove);
        // The description shows the indent as two blanks and adds the rate to the label, with 0,30
        // as the part of the 1,00 above it.
        QCOMPARE(general.describe(), QStringLiteral("  ") + labels.generalDiscount() + QStringLiteral(" 5 % | 0,30"));
    }

    // The rounding a line's discount states reads in both languages on every paper.
    void roundingInTheSecondLanguage_data()
    {
        QTest::addColumn<PosDocumentLanguage>("language");
        QTest::addColumn<QString>("said");
        QTest::newRow("Portuguese") << PosDocumentLanguage() << "0,11 + 0,01 arred.";
        // Where both languages share the word, the expected text has it once, without a slash and
        // a repeat.
        QTest::newRow("Brazilian, the same word") << PosDocumentLanguage(PosDocumentLanguage::ptBr) << "0,11 + 0,01 arred.";
        QTest::newRow("German") << PosDocumentLanguage(PosDocumentLanguage::deDe) << "0,11 + 0,01 arred. / Rundung";
        QTest::newRow("Irish") << PosDocumentLanguage(PosDocumentLanguage::gaIe) << "0,11 + 0,01 arred. / slánú";
    }
    void roundingInTheSecondLanguage()
    {
        QFETCH(PosDocumentLanguage, language);
        QFETCH(QString, said);
        PosInvoice invoice = ReceiptSamples::simplifiedInvoice();
        // Two lines of detail: a free note, which must come through as it is, and the discount
        // sum, whose "arred." takes the second language.
        invoice.items.first().details = QStringLiteral("sem gelo\n-10% (-0,12) = 0,11 + 0,01 arred.");
        // Joined with blanks and simplified below, so the sum is still found when the narrow roll
        // wraps it. The ticket and the PDF get no such help and must show it in one piece.
        const QString text58 = PosInvoicePortugalTextFormatter::format(invoice, language).join(u' ');
        const QString ticket80 = ticketText(invoice, PrinterPaperSize::mm80, language);
        const QString pdf = paperText(InvoicePdfBuilder::content(invoice, language));
        for (const QString &paper : {text58.simplified(), ticket80, pdf}) {
            QVERIFY2(paper.contains(said), qPrintable(paper));
            QVERIFY2(paper.contains(QStringLiteral("sem gelo")), qPrintable(paper));
        }
    }

    // One lookup names a method: the code first, else the name a back end gave it.
    void oneWordPerMethod_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::newRow("cash by code") << "N" << "Numerário" << "cash";
        // A code may also be a longer word in small letters, and it is enough without a name.
        QTest::newRow("cash by a long code") << "num" << "" << "cash";
        QTest::newRow("cash by name") << "" << "Numerário" << "cash";
        // The code "X9" is not known, so the name decides.
        QTest::newRow("cash named Dinheiro") << "X9" << "Dinheiro" << "cash";
        // The code wins over a name that points elsewhere: "MB" stays multibanco although the name
        // speaks of a debit card.
        QTest::newRow("multibanco") << "MB" << "Cartao debito" << "multibanco";
        // Blanks around the code and its letter case do not matter.
        QTest::newRow("visa") << " v " << "" << "visa";
        QTest::newRow("cheque") << "C" << "" << "cheque";
        QTest::newRow("transfer") << "" << "Transferência bancária" << "transfer";
        QTest::newRow("debit card by name") << "" << "Cartão de Débito" << "debitCard";
        QTest::newRow("credit card by name") << "" << "Cartão de crédito" << "creditCard";
        // With neither code nor name known there is no key; the empty string in the table stands
        // for that.
        QTest::newRow("unknown") << "Z" << "Vale de oferta" << "";
        QTest::newRow("blank") << "" << "" << "";
    }
    void oneWordPerMethod()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, key);
        // value_or turns a missing key into the empty string the table uses for unknown and blank
        // methods.
        QCOMPARE(PosPaymentWords::key(code, name).value_or(QString()), key);
    }

    // A whole close (parts carrying the back end's "Numerário") and a partial close (one payment
    // named by the builder) print cash alike on every paper.
    void cashHasOneWordOnEveryPaper_data()
    {
        QTest::addColumn<PosDocumentLanguage>("language");
        QTest::addColumn<bool>("inParts");
        QTest::addColumn<QString>("word");
        for (const bool inParts : {true, false}) {
            const char *close = inParts ? "whole close" : "partial close";
            QTest::addRow("%s, Portuguese", close) << PosDocumentLanguage() << inParts << "Dinheiro";
            QTest::addRow("%s, German", close) << PosDocumentLanguage(PosDocumentLanguage::deDe) << inParts
                                               << "Dinheiro / Bargeld";
            QTest::addRow("%s, Basque", close) << PosDocumentLanguage(PosDocumentLanguage::euEs) << inParts
                                               << "Dinheiro / Eskudirua";
        }
    }
    void cashHasOneWordOnEveryPaper()
    {
        QFETCH(PosDocumentLanguage, language);
        QFETCH(bool, inParts);
        QFETCH(QString, word);
        PosInvoice invoice = ReceiptSamples::simplifiedInvoice();
        if (inParts) {
            // The payment and its one part both carry "Numerário", so the word must be replaced
            // wherever a paper takes the name from. The part's amount is written with a point, the
            // payment's with a comma.
            invoice.payment = PosInvoicePayment{QStringLiteral("N"), QStringLiteral("Numerário"), QStringLiteral("6,10"),
                                                QStringLiteral("Totalmente pago"),
                                                {{QStringLiteral("N"), QStringLiteral("Numerário"), QStringLiteral("6.10")}}};
        } else {
            // No parts here: the papers have just the payment itself, with the name paymentMethod
            // gives for "N".
            invoice.payment = PosInvoicePayment{QStringLiteral("N"), PosInvoiceBuilder::paymentMethod(QStringLiteral("N")),
                                                QStringLiteral("3,00"), QStringLiteral("Pagamento parcial"), {}};
        }
        const QStringList papers{PosInvoicePortugalTextFormatter::format(invoice, language).join(u'\n'),
                                 ticketText(invoice, PrinterPaperSize::mm80, language),
                                 paperText(InvoicePdfBuilder::content(invoice, language))};
        for (const QString &paper : papers) {
            // The 58 mm roll puts a second-language name on the line under the amount.
            QVERIFY2(brokenWords(word, paper).isEmpty(), qPrintable(paper));
            // Finding the right word is not enough, as a paper could print both; the back end's
            // name must be gone as well.
            QVERIFY2(!paper.contains(QStringLiteral("Numerário")), qPrintable(paper));
        }
    }
};

// Supplies main() and runs the class. Because the Q_OBJECT class is defined in a .cpp, its moc
// output has to be included after it, or the build lacks the class's meta-object code.
QTEST_MAIN(TestPaperRows)
#include "tst_paper_rows.moc"
