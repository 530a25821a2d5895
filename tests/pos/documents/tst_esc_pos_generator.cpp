/*
 * Pins the exact bytes the ESC/POS generator sends for text, rows, rules, QR codes, feeds and
 * cuts. The generator remembers the styles in force at the printer and leaves out alignment, bold
 * and font commands that would change nothing, so expected bytes depend on earlier calls on the
 * same object. Tests that send bytes therefore start with reset(), and their order of calls is
 * part of the case. Where layout matters more than bytes, the output is read back into cells or a
 * transcript and compared as printed text.
 */
#include "platform/errors/state_error.h"
#include "pos/documents/printing/esc_pos_encoding_error.h"
#include "pos/documents/printing/esc_pos_generator.h"
#include "pos/documents/printing/thermal_ticket_styles.h"

#include "esc_pos_transcript.h"

#include <QRegularExpression>
#include <QTest>

namespace {

namespace Styles = ThermalTicketStyles;

EscPosGenerator generatorFor(PrinterPaperSize paper)
{
    return EscPosGenerator(paper, EscPosProfile::load(QStringLiteral("default")));
}

// Reads hex digits into bytes. Callers write one string literal per command and the compiler joins
// them, so the grouping shows the commands without changing the bytes.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// The cells of one printed line: where each starts (ESC $) and the text it prints.
struct Cell
{
    int position = 0;
    QByteArray text;
};

// Scans for ESC $ and opens a cell at each one, skips the style commands that follow, then takes
// the text up to the next ESC or newline. Bytes before the first ESC $ are passed over. A cell
// with no text is still returned, so callers have to filter those.
QList<Cell> cellsOf(const QByteArray &line)
{
    QList<Cell> cells;
    qsizetype i = 0;
    while (i + 3 < line.size()) {
        if (line.at(i) != '\x1b' || line.at(i + 1) != '$') {
            ++i;
            continue;
        }
        Cell cell;
        // The position is sent low byte first: 62 01 in hex is 98 + 256 = 354 dots. The quint8
        // casts keep bytes from 0x80 up from turning negative.
        cell.position = quint8(line.at(i + 2)) + 256 * quint8(line.at(i + 3));
        i += 4;
        // Style commands before the text: ESC a/E/t/M n, FS ., GS ! n.
        while (i < line.size()) {
            const char c = line.at(i);
            if (c == '\x1b' && i + 1 < line.size() && QByteArrayView("aEtM").contains(line.at(i + 1))) {
                i += 3;
            } else if (c == '\x1c' || c == '\x1d') {
                i += c == '\x1c' ? 2 : 3;
            } else {
                break;
            }
        }
        while (i < line.size() && line.at(i) != '\x1b' && line.at(i) != '\n') {
            cell.text.append(line.at(i++));
        }
        cells.append(cell);
    }
    return cells;
}

} // namespace


class TestEscPosGenerator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void profileNumbersCp1252As16()
    {
        QCOMPARE(EscPosProfile::load(QStringLiteral("default")).codePage(QStringLiteral("CP1252")), 16);
        // An unknown profile and an unknown code page both throw, so a misspelt name stops here
        // instead of selecting some other table.
        QVERIFY_THROWS_EXCEPTION(StateError, EscPosProfile::load(QStringLiteral("no-such-printer")));
        QVERIFY_THROWS_EXCEPTION(StateError, EscPosProfile::load(QStringLiteral("default")).codePage(QStringLiteral("CP999")));
    }

    void textSendsOnlyWhatChanges()
    {
        EscPosGenerator g = generatorFor(PrinterPaperSize::mm58);
        QCOMPARE(g.reset(), hex("1b40"));
        // Title: centre, bold, cancel Kanji, CP1252.
        QCOMPARE(g.text(QStringLiteral("Olá"), Styles::title()), hex("1b240000" "1b6131" "1b4501" "1c2e" "1b7410" "4f6ce1" "0a"));
        // Alignment and bold are still in force from the first title and are left out. The
        // position, FS . and the code table are sent again all the same.
        QCOMPARE(g.text(QStringLiteral("A"), Styles::title()), hex("1b240000" "1c2e" "1b7410" "41" "0a"));
        // Plain: back to left and not bold, no code table.
        QCOMPARE(g.text(QStringLiteral("B"), Styles::plain()), hex("1b240000" "1b6130" "1b4500" "1c2e" "42" "0a"));
        QCOMPARE(g.text(QStringLiteral("C"), Styles::bigRight()),
                 hex("1b240000" "1b6132" "1b4501" "1d2101" "1c2e" "1b7410" "43" "0a"));
    }

    // The font is remembered between calls, so a style that named none would print in whatever
    // font the previous text left. The test goes from A to B and back and uses the rule's length
    // as a second witness: 48 dashes of 12 dots or 64 of 9 both fill the 576 dots of 80 mm paper.
    void everyStyleNamesItsFont()
    {
        EscPosGenerator g = generatorFor(PrinterPaperSize::mm80);
        g.reset();
        QCOMPARE(g.rule(), hex("1b240000" "1c2e") + QByteArray(48, '-') + hex("0a"));
        QCOMPARE(g.text(QStringLiteral("s"), Styles::small()), hex("1b240000" "1b4d01" "1c2e" "1b7410" "73" "0a"));
        // A rule follows the font in use: font B's is longer.
        QCOMPARE(g.rule(), hex("1b240000" "1c2e") + QByteArray(64, '-') + hex("0a"));
        // Body names font A: the line after a small one is not printed small.
        QCOMPARE(g.text(QStringLiteral("b"), Styles::body()), hex("1b240000" "1b4d00" "1c2e" "1b7410" "62" "0a"));
        QCOMPARE(g.rule(), hex("1b240000" "1c2e") + QByteArray(48, '-') + hex("0a"));
        // Named again, font A costs nothing more.
        QCOMPARE(g.text(QStringLiteral("b"), Styles::body()), hex("1b240000" "1c2e" "1b7410" "62" "0a"));
        for (const EscPosStyle &style : {Styles::plain(), Styles::title(), Styles::centred(), Styles::smallCentred(),
                                         Styles::body(), Styles::heading(), Styles::right(), Styles::boldRight(),
                                         Styles::small(), Styles::smallHeading(), Styles::bigLeft(), Styles::bigRight()}) {
            QVERIFY(style.font.has_value());
        }
    }

    // Each row prints "L" in the left half and "12" right-aligned in the other; the start of the
    // second cell is what depends on paper and font. On 58 mm, W is 384, the area ends at 383 - 5
    // = 378, and two 12-dot characters start at 354, hex 0162, sent as 6201.
    void rowPositions_data()
    {
        QTest::addColumn<PrinterPaperSize>("paper");
        QTest::addColumn<EscPosStyle>("rightStyle");
        QTest::addColumn<QByteArray>("expected");
        // Second column starts at 6 x W/12 - 1; its area ends 5 dots before W - 1.
        QTest::newRow("58 mm, font A: right text ends at 378")
            << PrinterPaperSize::mm58 << Styles::right()
            << hex("1b240000" "1c2e" "1b7410" "4c" "1b246201" "1b6132" "1c2e" "1b7410" "3132" "0a");
        QTest::newRow("80 mm, font A: right text ends at 570")
            << PrinterPaperSize::mm80 << Styles::right()
            << hex("1b240000" "1c2e" "1b7410" "4c" "1b242202" "1b6132" "1c2e" "1b7410" "3132" "0a");
        // 384/42 dots a character: 378 - 2 x 9.142857 = 359.71, truncated once to 359.
        QTest::newRow("58 mm, font B: fractional width truncated")
            << PrinterPaperSize::mm58 << EscPosStyle{EscPosAlign::right, false, EscPosFont::b, 1, QStringLiteral("CP1252")}
            << hex("1b240000" "1c2e" "1b7410" "4c" "1b246701" "1b6132" "1b4d01" "1c2e" "1b7410" "3132" "0a");
    }
    void rowPositions()
    {
        QFETCH(PrinterPaperSize, paper);
        QFETCH(EscPosStyle, rightStyle);
        QFETCH(QByteArray, expected);
        // After reset() left alignment and font A count as in force, which is why the expected
        // left cell carries neither command.
        EscPosGenerator g = generatorFor(paper);
        g.reset();
        QCOMPARE(g.row({{QStringLiteral("L"), 6, Styles::body()}, {QStringLiteral("12"), 6, rightStyle}}), expected);
    }

    // A row is printed line by line, and each line positions all three cells again, even those
    // with nothing left to print. The first cell holds 123 / 12 = 10 whole characters, so KL goes
    // to a second line. Left alignment is sent for the empty third cell and still holds for KL,
    // whose cell therefore sends none.
    void rowCentresAndWraps()
    {
        EscPosGenerator g = generatorFor(PrinterPaperSize::mm58);
        g.reset();
        // Four twelfths on 58 mm: 0..123 dots, 10 characters of 12 dots fit.
        const QByteArray bytes = g.row({{QStringLiteral("abcdefghijKL"), 4, Styles::body()},
                                        {QStringLiteral("c"), 4, Styles::centred()},
                                        {QString(), 4, Styles::body()}});
        const QByteArray expected = hex("1b240000" "1c2e" "1b7410") + "abcdefghij"
                                    // 127 + (250 - 127 - 12) / 2 = 182.5 -> 182
                                    + hex("1b24b600" "1b6131" "1c2e" "1b7410" "63")
                                    + hex("1b24ff00" "1b6130" "1c2e" "1b7410" "0a")
                                    + hex("1b240000" "1c2e" "1b7410") + "KL"
                                    // an empty centred cell sits mid-area: 127 + 123 / 2 -> 188
                                    + hex("1b24bc00" "1b6131" "1c2e" "1b7410")
                                    + hex("1b24ff00" "1b6130" "1c2e" "1b7410" "0a");
        QCOMPARE(bytes, expected);
        // Without wrapping the text goes whole.
        g.reset();
        QVERIFY(g.row({{QStringLiteral("abcdefghijKL"), 4, Styles::body()}}, false).contains("abcdefghijKL"));
    }

    // A wrapped cell breaks between words; only a word longer than the cell is cut.
    void wrappedCellBreaksBetweenWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("two words") << "Ordaindutako zenbatekoa" << QStringList{"Ordaindutako", "zenbatekoa"};
        // "Valor a pagar" takes 13 of the 15 characters and "agora" would bring it to 19; the
        // space at the break is printed on neither line.
        QTest::newRow("three words, two fit") << "Valor a pagar agora" << QStringList{"Valor a pagar", "agora"};
        QTest::newRow("fits whole") << "Total" << QStringList{"Total"};
        QTest::newRow("one word wider than the cell") << "Zahlungsbetragsanzeige"
                                                      << QStringList{"Zahlungsbetrags", "anzeige"};
    }
    void wrappedCellBreaksBetweenWords()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        EscPosGenerator g = generatorFor(PrinterPaperSize::mm80);
        g.reset();
        // Four twelfths on 80 mm: 15 characters of font A.
        const QByteArray bytes = g.row({{text, 4, Styles::body()}, {QString(), 8, Styles::body()}});
        QStringList printed;
        for (const Cell &cell : cellsOf(bytes)) {
            // The empty second column is positioned too, and would add blank entries to the list.
            if (!cell.text.isEmpty()) {
                printed.append(QString::fromLatin1(cell.text));
            }
        }
        QCOMPARE(printed, lines);
    }

    // An amount keeps every character on its line; the label before it never prints under it:
    // it breaks between words within the room the amount leaves, or, when a word of it does not
    // fit there, goes whole on the lines above the amount.
    void unwrappedRowKeepsTheAmount_data()
    {
        QTest::addColumn<PrinterPaperSize>("paper");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QStringList>("printed"); // per line: its texts joined by "|"
        QTest::newRow("room for both") << PrinterPaperSize::mm80 << "Sub Total" << "12,00"
                                       << QStringList{"Sub Total|12,00"};
        // The label's 25 characters need 300 dots, more than the half row it was given, but the
        // amount only starts at 570 - 60 = 510.
        QTest::newRow("long label beside a short amount: it may use the room")
            << PrinterPaperSize::mm80 << "Zwischensumme ohne Steuer" << "12,00"
            << QStringList{"Zwischensumme ohne Steuer|12,00"};
        // The amount's 12 characters start at 570 - 144 = 426, while the whole label needs 36 x 12
        // = 432; dropping the last word brings it to 348.
        QTest::newRow("long label beside a long amount: broken between words")
            << PrinterPaperSize::mm80 << "Zwischensumme ohne Steuer und Rabatt" << "1 234 567,89"
            << QStringList{"Zwischensumme ohne Steuer und|1 234 567,89", "Rabatt"};
        // The amount's 22 characters need 264 dots and start at 378 - 264 = 114, room for 9
        // characters; the label is one word of 10, so it takes its own line.
        QTest::newRow("amount wider than its column: the label above it")
            << PrinterPaperSize::mm58 << "Zenbatekoa" << "123 456 789 012 345,67"
            << QStringList{"Zenbatekoa", "123 456 789 012 345,67"};
        // 32 characters of 12 dots fill all 384 dots, so the amount starts at 0 and gives up the
        // margin that other right-aligned text keeps.
        QTest::newRow("amount as wide as the paper") << PrinterPaperSize::mm58 << "Total"
                                                     << "1 234 567 890 123 456 789 012,34"
                                                     << QStringList{"Total", "1 234 567 890 123 456 789 012,34"};
    }
    void unwrappedRowKeepsTheAmount()
    {
        QFETCH(PrinterPaperSize, paper);
        QFETCH(QString, label);
        QFETCH(QString, amount);
        QFETCH(QStringList, printed);
        EscPosGenerator g = generatorFor(paper);
        g.reset();
        const QByteArray bytes = g.row({{label, 6, Styles::body()}, {amount, 6, Styles::right()}}, false);
        QCOMPARE(bytes.count('\n'), printed.size());
        const double charWidth = double(g.widthDots()) / g.charsPerLine(EscPosFont::a);
        static const QRegularExpression run(QStringLiteral("<@(\\d+)[^>]*>([^<]*)"));
        QStringList lines;
        for (const QString &line : EscPosTranscript::decode(bytes)) {
            if (line.startsWith(QLatin1Char('['))) {
                continue;
            }
            QStringList texts;
            double reach = 0;
            for (auto it = run.globalMatch(line); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                // Each run starts after the one before it ends, and ends on the paper.
                QVERIFY2(m.captured(1).toInt() >= reach, qPrintable(line));
                reach = m.captured(1).toInt() + m.captured(2).size() * charWidth;
                QVERIFY2(reach <= g.widthDots(), qPrintable(line));
                texts.append(m.captured(2));
            }
            lines.append(texts.join(QLatin1Char('|')));
        }
        QCOMPARE(lines, printed);
    }

    void qrFeedCutAndEmptyLines()
    {
        EscPosGenerator g = generatorFor(PrinterPaperSize::mm80);
        g.reset();
        // Each GS ( k command states how many bytes follow its length field, low byte first: the
        // data command counts 3 for its own header and 3 for ABC, hence 0600. The 08 closing the
        // first one is the module size passed in.
        QCOMPARE(g.qrCode(QStringLiteral("ABC"), 8), hex("1b6131" "1c2e"
                                                         "1d286b0300314308"
                                                         "1d286b0300314530"
                                                         "1d286b0600315030414243"
                                                         "1d286b0300315130"));
        const QString long300(300, QLatin1Char('Q'));
        QVERIFY(g.qrCode(long300, 6).contains(hex("1d286b2f01315030"))); // 303 = 0x012f
        QCOMPARE(g.feed(3), hex("1b6403"));
        QCOMPARE(g.cut(), hex("0a0a0a0a0a" "1d5630"));
        QCOMPARE(g.emptyLines(2), hex("0a0a"));
    }

    void encoding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("euro sign") << QStringLiteral("5€") << hex("3580");
        QTest::newRow("Portuguese letters") << QStringLiteral("ção") << hex("e7e36f");
        // CP1252 has a right single quote of its own, at 92 hex; the expected 27 shows that it is
        // replaced rather than encoded.
        QTest::newRow("right quote and acute become apostrophes") << QStringLiteral("d’a´") << hex("64276127");
        QTest::newRow("guillemet, no-break space, bullet") << QStringLiteral("»\u00A0•") << hex("22202e");
        QTest::newRow("curly quotes and dashes kept in CP1252") << QStringLiteral("“–”—") << hex("93969497");
        // ESC @ inside a text would reset the printer; the ESC becomes a space while the @ stays.
        QTest::newRow("control characters never reach the printer") << QStringLiteral("a\x1b@b") << hex("61204062");
    }
    void encoding()
    {
        QFETCH(QString, text);
        QTEST(EscPosGenerator::encode(text), "bytes");
    }

    // Encoding has to fail before the generator records a style; otherwise the next title would
    // leave out a centring command the printer never received.
    void characterOutsideCp1252Fails()
    {
        EscPosGenerator g = generatorFor(PrinterPaperSize::mm58);
        g.reset();
        for (const QString &text : {QStringLiteral("✓"), QStringLiteral("Ł"), QStringLiteral("😀")}) {
            try {
                g.text(text, Styles::title());
                QFAIL("encoded a character CP1252 lacks");
            } catch (const EscPosEncodingError &error) {
                QVERIFY(error.message().contains(QLatin1String("impressora")));
            }
        }
        // The failed text changed no recorded style: the next title still sends its alignment.
        QVERIFY(g.text(QStringLiteral("x"), Styles::title()).contains(hex("1b6131")));
    }
};

QTEST_GUILESS_MAIN(TestEscPosGenerator)
#include "tst_esc_pos_generator.moc"
