/*
 * Tests the sales report from the server's reply to the printed ticket. The first tests call the
 * parts directly: PosReportReader turns a reply into rows, PosReportWording names documents and
 * payments, PosReportTableModel fills columns, and PosReportPrintLayout builds lines of fixed
 * width. The later ones run a whole PosReportScreen in a ReportHarness against a FakeBackend,
 * click its buttons and wait on the event loop for loads and prints to end. Replies and stored
 * settings have to be in place before the harness is built or the print button clicked, because
 * pushing the screen starts a load of report 1.
 */
#include "core/settings/app_config.h"
#include "core/settings/config_service.h"
#include "core/texts/pos_locale_controller.h"
#include "core/texts/pos_text.h"
#include "platform/data/xml_parse_error.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/task_runner.h"
#include "pos/reports/pos_report_column.h"
#include "pos/reports/pos_report_print_layout.h"
#include "pos/reports/pos_report_reader.h"
#include "pos/reports/pos_report_screen.h"
#include "pos/reports/pos_report_sheet.h"
#include "pos/reports/pos_report_table_model.h"
#include "pos/reports/pos_report_wording.h"

#include "await_task.h"
#include "esc_pos_transcript.h"
#include "fake_backend.h"
#include "fake_plugins.h"
#include "fake_tcp_printer.h"
#include "pos_backend_fixture.h"
#include "pos_payload_form.h"
#include "pos_payload_forms.h"
#include "pos_test_environment.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using PosBackendFixture::mobReply;
using PosBackendFixture::restaurantData;
using PosBackendFixture::requestFields;


namespace {
// Builds a row without going through XML, so that layout and model tests don't depend on the
// reader.
PosReportRow reportRow(const QList<std::pair<QString, QString>> &fields)
{
    PosReportRow row;
    for (const auto &[name, value] : fields) {
        row.fields.insert(name, value);
    }
    return row;
}

// Flattens each row to "name=value;name=value" in the order its fields are iterated, so one
// comparison covers names, values, field order and row order, and a failure prints readable text.
QStringList texts(const QList<PosReportRow> &rows)
{
    QStringList out;
    for (const PosReportRow &row : rows) {
        QStringList fields;
        for (const auto &[name, value] : row.fields) {
            fields.append(name + QLatin1Char('=') + value);
        }
        out.append(fields.join(QLatin1Char(';')));
    }
    return out;
}

// Passed explicitly to the wording and layout calls, so those tests don't depend on the configured
// language.
PosText portuguese()
{
    return PosText::fromCode(QStringLiteral("pt-PT"));
}

// 35 characters: in the 21-column cell of report 2 it has to go on over a second line. The
// expected values in tableLines_data() use these same constants.
const QString longDocument = QStringLiteral("Documento de exemplo muito comprido");
const QString longPayment = QStringLiteral("Pagamento de exemplo comprido");
const QString longCategory = QStringLiteral("Categoria de exemplo bem comprida");
// 37 characters, and 42 once report 4 adds " REF1", against cells of 30 and 26 columns.
const QString longDescription = QStringLiteral("Descrição de artigo bastante comprida");

// A row of every report whose left cells are longer than any cell they can get.
QByteArray longRowReply()
{
    // One row carries the fields of reports 1 to 4, so the same reply serves whichever report a
    // test asks for. Qtd has six digits to overflow its cells of 5 and 4 columns, and having no
    // blank it can only be broken inside the word.
    return mobReply("<NewDataSet><Table><Descricao_Tipo_Documento>" + longDocument.toUtf8()
                    + "</Descricao_Tipo_Documento><Descricao_Tipo_Pagamento>" + longPayment.toUtf8()
                    + "</Descricao_Tipo_Pagamento><Categoria>" + longCategory.toUtf8() + "</Categoria><Qtd>123456</Qtd>"
                    + "<Descricao_Produto>" + longDescription.toUtf8() + "</Descricao_Produto><Referencia>REF1</Referencia>"
                    + "<Total>9,99</Total></Table></NewDataSet>")
        .body;
}

// Has to run before the print button is clicked. Waiting for the save to end means the address and
// paper size are stored by the time this returns.
void reportStorePrinter(const QString &address, PrinterPaperSize paper)
{
    AppConfig config;
    config.server = QStringLiteral("backend.example:8443");
    config.printerType = PrinterType::ip;
    config.printerIp = address;
    config.printerPaperSize = paper;
    // QVERIFY would only leave this helper and let the test go on without a printer; qFatal stops
    // the run.
    if (!awaitTask(ConfigService::save(config)).ok()) {
        qFatal("settings not stored");
    }
}

// The printed text lines without their style tags.
QStringList printedLines(const QByteArray &ticket)
{
    // Matches a tag only at the start of a line, such as "<@" followed by digits and anything up
    // to ">". The same characters further along would be kept as text.
    static const QRegularExpression tag(QStringLiteral("^<@\\d+[^>]*>"));
    QStringList out;
    for (const QString &line : EscPosTranscript::decode(ticket)) {
        if (line.startsWith(QLatin1String("[feed"))) {
            break; // the blank feed before the cut
        }
        // Commands that print no text read "[...]"; an empty line has no tag.
        if (!line.startsWith(QLatin1Char('['))) {
            // An empty printed line is kept as an empty string, so that the indexes match those of
            // buildPrintLines(), whose second line is blank.
            out.append(QString(line).remove(tag));
        }
    }
    return out;
}

// Opens a report screen the way the app does, as a route on a navigator in a visible window.
// Building it is enough to start the first load; tests then wait until isLoading() is false.
// Declare it after the FakeBackend, so that C++ destroys the window and its screen before the
// backend they talk to.
struct ReportHarness
{
    QWidget window;
    Navigator *navigator = nullptr;
    // Turns null when the page is deleted, which is how a test sees that a closed page is really
    // gone.
    QPointer<PosReportScreen> screen;

    explicit ReportHarness(const GlobalData &data)
    {
        window.resize(900, 700);
        // Owned by the window through Qt's parent, so it needs no delete here.
        navigator = new Navigator(&window);
        // A page underneath, so that the report can be popped: afterwards one route is left.
        navigator->resetTo(new QLabel(QStringLiteral("base")));
        screen = new PosReportScreen(data);
        // Set before the push, so that no time is read from the real clock. Printed tickets can
        // then be compared with a fixed stamp, 2025-12-12 20:05:09.
        screen->setClockForTesting([] { return QDateTime(QDate(2025, 12, 12), QTime(20, 5, 9)); });
        // The result of the route and any exception from it are dropped; tests look at the state
        // of the screen instead.
        TaskRunner::run(navigator, navigator->push(screen), [](RouteResult) {}, [](std::exception_ptr) {});
        // Widgets report isVisible() only while their window is shown, and several tests check
        // that.
        window.show();
    }
    // Gives null for an unknown name, and callers use the result without a check, so a renamed
    // button crashes the test. Not to be called once the page has closed, as it goes through
    // screen.
    QPushButton *button(const QString &name) const { return screen->findChild<QPushButton *>(name); }
};
} // namespace

// Qt Test runs the private slots in the order they are declared and pairs each test with the slot
// of the same name ending in _data, once per row. Nothing passes between tests except m_fakes,
// which init() resets.
class TestPosReportScreen : public QObject
{
    Q_OBJECT

private:
    FakePlugins m_fakes;

private Q_SLOTS:
    // Runs once, before the first test and so before any FakeBackend is asked for a reply.
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    // Runs before each test and each data row. Without the reset, the printer that printing()
    // stores would still be there when withoutPrinterTheReportStays() expects none.
    void init()
    {
        resetPosTestEnvironment(m_fakes);
        // Screen tests compare Portuguese texts taken from the configured language, not from
        // portuguese().
        PosLocaleController::useConfiguredCode(QStringLiteral("pt-PT"));
    }

    void parseRows_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("rows");
        // The two kinds are not mixed: once Empresa gives a row, the Table with FT is left out
        // altogether.
        QTest::newRow("Empresa rows win over Table rows")
            << "<r><Empresa><Tipo_Documento>FS</Tipo_Documento><Total>1,00</Total></Empresa>"
               "<Table><Tipo_Documento>FT</Tipo_Documento></Table></r>"
            << QStringList{"Tipo_Documento=FS;Total=1,00"};
        // Empresa holds only text here, so the reader goes on to Table. The row also expects
        // blanks around a value to be trimmed and the x: prefix to be dropped, although no
        // namespace is declared for it.
        QTest::newRow("an Empresa that is a field makes no row")
            << "<r><Empresa>ACME</Empresa><Table><Total> 2,00 </Total><x:Categoria>Bebidas</x:Categoria></Table></r>"
            << QStringList{"Total=2,00;Categoria=Bebidas"};
        // Each child with fields of its own becomes a row; the empty Vazio gives none, not a blank
        // row.
        QTest::newRow("Message children") << "<r><Message><Linha><Qtd>2</Qtd><Total>3</Total></Linha>"
                                             "<Linha><Qtd>1</Qtd></Linha><Vazio/></Message></r>"
                                          << QStringList{"Qtd=2;Total=3", "Qtd=1"};
        // With no Empresa, Table or Message, rows are found by their shape. b counts because it
        // names a document; c names neither a document nor a total; d names a total but has that
        // single leaf, and gives no row either.
        QTest::newRow("elements of leaves naming a total or a document")
            << "<r><a><b><documento_tipo>FS</documento_tipo><valor>1</valor></b>"
               "<c><nome>x</nome><idade>3</idade></c><d><TOTAL>5</TOTAL></d></a></r>"
            << QStringList{"documento_tipo=FS;valor=1"};
        // The last value wins but keeps the place of the first, so total stays in front of
        // descricao. Names keep the case they came in. The root element itself may be the row.
        QTest::newRow("lower-case names and a repeated name")
            << "<Table><total>4,00</total><descricao>FR</descricao><total>5,00</total></Table>"
            << QStringList{"total=5,00;descricao=FR"};
        // A field's value joins the text of the elements nested in it: 1 and 0 read as 10.
        QTest::newRow("text of every descendant")
            << "<Table><Total><i>1</i><i>0</i></Total><Documento>FS</Documento></Table>"
            << QStringList{"Total=10;Documento=FS"};
        // Well-formed XML without rows is an empty report, not an error; notXmlFails() holds the
        // other side of that line.
        QTest::newRow("XML without rows") << "<r><Info>nada</Info></r>" << QStringList{};
    }

    void parseRows()
    {
        QFETCH(QString, reply);
        QFETCH(QStringList, rows);
        QCOMPARE(texts(PosReportReader::parseRows(reply)), rows);
    }

    void everyPayloadFormGivesTheSameRows_data()
    {
        // Five sales, one with characters that are escaped on the way.
        QString payload = QStringLiteral("<NewDataSet>");
        // arg() replaces both %1 marks with the same number, so each row can be told from the
        // others and a lost, doubled or swapped row shows up.
        for (int i = 1; i <= 5; ++i) {
            payload += QStringLiteral("<Table><Tipo_Documento>FS</Tipo_Documento>"
                                      "<Descricao>Caf\u00e9 &amp; nata %1</Descricao><Total>%1,00</Total></Table>")
                           .arg(i);
        }
        payload += QStringLiteral("</NewDataSet>");
        using Form = PosPayloadForms::Form;
        QTest::addColumn<QString>("reply");
        QTest::newRow("plain elements") << PosPayloadForms::reply(Form::Plain, payload);
        QTest::newRow("escaped once") << PosPayloadForms::reply(Form::EscapedOnce, payload);
        QTest::newRow("escaped twice") << PosPayloadForms::reply(Form::EscapedTwice, payload);
        QTest::newRow("split over XML_ leaves") << PosPayloadForms::reply(Form::SplitParts, payload, 9);
        // The escaped text stands alone with no element around it and starts with a line break and
        // a blank, so the reader can't count on the first character being a bracket.
        QTest::newRow("bare escaped payload") << QStringLiteral("\n ") + PosPayloadForms::escaped(payload);
    }
    void everyPayloadFormGivesTheSameRows()
    {
        QFETCH(QString, reply);
        QStringList rows;
        for (int i = 1; i <= 5; ++i) {
            // A single & whichever form was sent: unescaping once too few would leave "&amp;" in
            // the value or no rows at all.
            rows << QStringLiteral("Tipo_Documento=FS;Descricao=Caf\u00e9 & nata %1;Total=%1,00").arg(i);
        }
        QCOMPARE(texts(PosReportReader::parseRows(reply)), rows);
    }

    // Text that isn't XML has to throw, so that the screen can tell a broken reply from a report
    // without sales.
    void notXmlFails() { QVERIFY_THROWS_EXCEPTION(XmlParseError, PosReportReader::parseRows(QStringLiteral("Total: 3"))); }

    void documentText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("FR") << "FR" << "Fac/Rec";
        // The text begins with the word for an invoice, so receipts have to be recognised before
        // plain invoices or this would read "Fatura".
        QTest::newRow("FATURA RECIBO is not an invoice") << "FATURA RECIBO" << "Fac/Rec";
        // Blanks at the ends and doubled blanks inside must not keep a known name from being
        // recognised.
        QTest::newRow("Fatura Simplificada") << " Fatura  Simplificada " << "Fatura S.";
        QTest::newRow("Nota Crédito") << "Nota Crédito" << "N. Crédito";
        QTest::newRow("Nota de Crédito") << "Nota de Crédito" << "N. Crédito";
        QTest::newRow("Guia de Entrada") << "Guia de Entrada" << "G. Entrada";
        QTest::newRow("transport") << "Guia de Transporte" << "G. Transp.";
        QTest::newRow("entry") << "Guia Entrada" << "G. Entrada";
        // Short codes are matched whatever their case.
        QTest::newRow("FAC") << "fac" << "Fatura";
        QTest::newRow("Factura") << "Factura" << "Fatura";
        QTest::newRow("VD") << "VD" << "Venda ao balcão";
        QTest::newRow("Venda ao Balcão") << "Venda ao Balcão" << "Venda ao balcão";
        QTest::newRow("unknown, blanks collapsed") << "Orçamento  01" << "Orçamento 01";
        // Text without a letter or digit to match on is still shown, only trimmed, and not turned
        // into an empty cell.
        QTest::newRow("no letters") << " -- " << "--";
    }

    void documentText()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(PosReportWording::localizedDocumentText(text, portuguese()), shown);
    }

    void paymentText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Cartão de Débito") << "Cartão de Débito" << "Cartão de débito";
        // The till's words for its own methods: the payment page calls M "Multibanco" and V "Visa".
        QTest::newRow("Multibanco") << "Multibanco" << "Multibanco";
        QTest::newRow("MB") << "MB" << "Multibanco";
        QTest::newRow("Visa") << "Visa" << "Visa";
        QTest::newRow("Cartão de Crédito") << "Cartão de Crédito" << "Cartão de crédito";
        // The full word and the code NU in the next row lead to the same text, so cash reads alike
        // whichever the server sends.
        QTest::newRow("Numerário") << "Numerário" << "Dinheiro";
        QTest::newRow("NU") << "nu" << "Dinheiro";
        QTest::newRow("cheque") << "CH" << "Cheque";
        // Recognised without its accent and shown with it.
        QTest::newRow("Transferência") << "transferencia" << "Transferência";
        QTest::newRow("an unknown method unchanged") << "Vale  de oferta" << "Vale de oferta";
    }

    void paymentText()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(PosReportWording::localizedPaymentText(text, portuguese()), shown);
    }

    // Field names are found whatever their case, and a column tries several names in turn until
    // one has a value.
    void lowerCaseNamesFillTheColumns()
    {
        const QList<PosReportColumn> columns = PosReportColumn::forReport(QStringLiteral("2"), portuguese());
        PosReportTableModel model(columns, portuguese());
        // Attached before the rows go in, so that it also checks the signals the model sends while
        // replaceAll() changes them. It reports a breach as a test failure.
        QAbstractItemModelTester tester(&model);
        // The description is a lone blank and must count as missing, so the first column falls
        // back to tipo_documento and shows FR as "Fac/Rec". The payment comes from the short name
        // tp.
        model.replaceAll({reportRow({{"descricao_tipo_documento", " "}, {"tipo_documento", "FR"}, {"tp", "MB"},
                                     {"total", "12,50"}})});
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Fac/Rec"));
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("Multibanco"));
        QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("12,50"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Pagamento"));
    }

    void tableLines_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("width");
        // The widths of all cells, the total's last. With one blank between cells they fill the
        // line: 21 + 15 + 10 and two gaps make 48.
        QTest::addColumn<QList<int>>("cells");
        // The full text of the left cells, without the total, which tableLines() checks on its
        // own.
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("heading");
        QTest::newRow("2 at 48") << "2" << 48 << QList<int>{21, 15, 10} << QStringList{longDocument, longPayment}
                                 << "Tipo de documento     Pagamento            Total";
        QTest::newRow("2 at 42") << "2" << 42 << QList<int>{18, 13, 9} << QStringList{longDocument, longPayment}
                                 << "Tipo de documento  Pagamento         Total";
        QTest::newRow("3 at 48") << "3" << 48 << QList<int>{16, 18, 12} << QStringList{longDocument, longCategory}
                                 << "Documento        Categoria                 Total";
        QTest::newRow("3 at 42") << "3" << 42 << QList<int>{14, 16, 10} << QStringList{longDocument, longCategory}
                                 << "Documento      Categoria             Total";
        // The article cell holds the description and the reference together, so both are expected
        // back from one column.
        QTest::newRow("4 at 48") << "4" << 48 << QList<int>{5, 30, 11}
                                 << QStringList{"123456", longDescription + " REF1"}
                                 << "Qtd.  Descrição/Referência                 Total";
        QTest::newRow("4 at 42") << "4" << 42 << QList<int>{4, 26, 10}
                                 << QStringList{"123456", longDescription + " REF1"}
                                 << "Qtd. Descrição/Referência            Total";
        QTest::newRow("1 at 48") << "1" << 48 << QList<int>{36, 11} << QStringList{longDocument}
                                 << "Tipo de documento                          Total";
        QTest::newRow("1 at 42") << "1" << 42 << QList<int>{31, 10} << QStringList{longDocument}
                                 << "Tipo de documento                    Total";
    }

    void tableLines()
    {
        QFETCH(QString, id);
        QFETCH(int, width);
        QFETCH(QList<int>, cells);
        QFETCH(QStringList, values);
        QFETCH(QString, heading);
        const QList<PosReportRow> rows = PosReportReader::parseRows(QString::fromUtf8(longRowReply()));
        const QStringList lines = PosReportPrintLayout::buildTablePrintLines(id, rows, portuguese(), width);
        // Guards the fixed indexes below: a heading and at least one row line have to exist.
        QVERIFY(lines.size() >= 2);
        QCOMPARE(lines[0], heading);
        // Every line, heading included, is padded to the full width. The slicing by column below
        // only works because of this.
        for (const QString &line : lines) {
            QCOMPARE(line.size(), width);
        }
        // A left cell goes on down its column, broken between words: read back, it is whole.
        qsizetype offset = 0;
        for (qsizetype i = 0; i < values.size(); ++i) {
            QStringList pieces;
            for (qsizetype line = 1; line < lines.size(); ++line) {
                const QString piece = lines[line].mid(offset, cells[i]).trimmed();
                // A cell that needs fewer lines than its neighbour is blank on the rest, and those
                // blanks are no part of its text.
                if (!piece.isEmpty()) {
                    pieces.append(piece);
                }
            }
            const QString readBack = pieces.join(QLatin1Char(' '));
            // Blanks are left out on both sides, because joining the pieces puts one where a long
            // word was broken: 123456 in a 5-column cell reads back as "12345 6".
            QCOMPARE(QString(readBack).remove(QLatin1Char(' ')), QString(values[i]).remove(QLatin1Char(' ')));
            for (const QString &word : values[i].split(QLatin1Char(' '))) {
                // Only a word longer than its cell may be broken. Any shorter one has to turn up
                // whole in the text read back.
                if (word.size() <= cells[i]) {
                    QVERIFY2(readBack.split(QLatin1Char(' ')).contains(word), qPrintable(word));
                }
            }
            offset += cells[i] + 1;
        }
        // The total is right-aligned in the last cell of the row's first line only.
        QCOMPARE(lines[1].right(cells.last()), QStringLiteral("9,99").rightJustified(cells.last()));
        for (qsizetype line = 2; line < lines.size(); ++line) {
            QCOMPARE(lines[line].right(cells.last()).trimmed(), QString());
        }
    }

    // The article report prints references whole, however long the description before them.
    void articleReferencesPrintWhole_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("reference");
        QTest::newRow("48, short name") << 48 << "Água das Pedras" << "BEB00123";
        QTest::newRow("48, long name") << 48 << "Água mineral natural com gás garrafa 1,5 L" << "BEB00123";
        QTest::newRow("42, long name") << 42 << "Água mineral natural com gás garrafa 1,5 L" << "BEB00123";
        QTest::newRow("42, reference longer than the cell") << 42 << "Bolo" << "REF-MUITO-COMPRIDA-DO-FORNECEDOR-0001";
    }
    void articleReferencesPrintWhole()
    {
        QFETCH(int, width);
        QFETCH(QString, description);
        QFETCH(QString, reference);
        const QList<PosReportRow> rows{
            reportRow({{"Qtd", "2"}, {"Descricao_Produto", description}, {"Referencia", reference}, {"Total", "3,00"}})};
        const QStringList lines = PosReportPrintLayout::buildTablePrintLines(QStringLiteral("4"), rows, portuguese(), width);
        // Works out the article cell with the layout's own functions: the quantity cell, the total
        // cell and two gaps are taken from the width. At 42 columns tableLines_data() expects 4,
        // 26 and 10.
        const int first = PosReportPrintLayout::proportionalWidth(width, 4);
        const int cell = PosReportPrintLayout::remainingWidth(width, {first, PosReportPrintLayout::proportionalWidth(width, 10)}, 2);
        QString column;
        for (qsizetype line = 1; line < lines.size(); ++line) {
            QCOMPARE(lines[line].size(), width);
            // The line break kept after each piece lets the check below ask for a reference that
            // ends a printed line.
            column += lines[line].mid(first + 1, cell).trimmed() + QLatin1Char('\n');
        }
        if (reference.size() <= cell) {
            // The reference has to stand as a word of its own at the end of a line. It goes into
            // the pattern unescaped, so the sample references that reach this branch must stay
            // plain letters and digits.
            QVERIFY2(column.contains(QRegularExpression(QStringLiteral("(^| )%1\n").arg(reference))), qPrintable(column));
        } else {
            // A reference of 37 characters can't fit in 26 columns, so it may be broken, but its
            // pieces must follow each other with nothing lost or put between them.
            QVERIFY2(QString(column).remove(QLatin1Char('\n')).contains(reference), qPrintable(column));
        }
        // The total belongs to the first line of the row, even when the description goes on below
        // it. The blank in front shows that it doesn't touch the article cell.
        QVERIFY(lines[1].endsWith(QStringLiteral(" 3,00")));
    }

    void aTotalIsNeverCut_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("line");
        // The total has 13 characters and its cell 10, so the document cell gives up three: 28 + 1
        // + 13 = 42.
        QTest::newRow("report 1 takes from the document type")
            << "1" << 42 << "1234567890,12" << "Fatura S.                    1234567890,12";
        // One column is missing for the 10 characters. The payment cell goes from 13 to 12 and the
        // document cell keeps its 18, so "Dinheiro" still starts in the same place.
        QTest::newRow("report 2 takes from the payment first")
            << "2" << 42 << "1234567,89" << "Fatura S.          Dinheiro     1234567,89";
        // The 26 characters leave 16 of the 42 columns. The document name still fits in them, but
        // the payment text disappears: the amount matters more than the words beside it.
        QTest::newRow("report 2 takes from both cells when one is not enough")
            << "2" << 42 << "12345678901234567890123,45" << "Fatura S.       12345678901234567890123,45";
        // Eight characters fit the cell of 10, so the cells keep their widths and the total only
        // moves to the right edge.
        QTest::newRow("a total that fits is only aligned") << "1" << 42 << "12345,67" << "Fatura S.                         12345,67";
    }

    void aTotalIsNeverCut()
    {
        QFETCH(QString, id);
        QFETCH(int, width);
        QFETCH(QString, total);
        QFETCH(QString, line);
        // The codes FS and NU print as "Fatura S." and "Dinheiro", short enough that only the
        // total puts pressure on the cells.
        const QList<PosReportRow> rows{reportRow({{"Tipo_Documento", "FS"}, {"Tipo_Pagamento", "NU"}, {"Total", total}})};
        const QStringList lines = PosReportPrintLayout::buildTablePrintLines(id, rows, portuguese(), width);
        // value() gives an empty string when the line is missing, so the comparison fails where an
        // index would stop the program.
        QCOMPARE(lines.value(1), line);
        QCOMPARE(lines.value(1).size(), width);
        QVERIFY(lines.value(1).endsWith(total));
    }

    void centring_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");
        // Blanks around the text are trimmed before measuring: three letters in 9 columns leave 6,
        // so three go in front. Nothing is added behind, so centred lines are shorter than the
        // paper.
        QTest::newRow("shorter") << "  POS  " << "   POS";
        // Five columns are left over and two go in front.
        QTest::newRow("odd space rounds down") << "ABCD" << "  ABCD";
        QTest::newRow("longer stays whole") << "Um título mais comprido" << "Um título mais comprido";
    }

    void centring()
    {
        QFETCH(QString, text);
        QFETCH(QString, line);
        QCOMPARE(PosReportPrintLayout::centerPrint(text, 9), line);
    }

    void headingBlock_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("header"); // the company's header, as signing in gives it
        QTest::addColumn<QString>("taxLine");
        // A code is not a tax id, however much it looks like one: without a header stating one, no row.
        QTest::newRow("code like a tax id, no header") << "PT509999990" << "" << "";
        QTest::newRow("short code, no header") << "x" << "" << "";
        QTest::newRow("header without a tax id") << "PT509999990" << "<b>Casa Lima</b><br>Rua Augusta 10" << "";
        // The header writes the number with blanks and the line prints it without them. Code and
        // header carry different numbers, so taking the wrong one shows.
        QTest::newRow("the header's tax id, not the code") << "PT514999995"
            << "<b>Restaurante Demonstração, Lda.</b><br>Rua Augusta 10, Lisboa<br>NIF: 509 999 990"
            << "NIF : 509999990";
    }

    void headingBlock()
    {
        QFETCH(QString, company);
        QFETCH(QString, header);
        QFETCH(QString, taxLine);
        PosReportPrintInput input;
        input.report = {QStringLiteral("1"), QStringLiteral("Resumo por documento")};
        input.data.empresa = company;
        input.data.cabecalho = header;
        // Single digits throughout, so the stamp has to fill them up with zeros.
        input.printedAt = QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7));
        // No rows are set, so the table is expected to shrink to the one line "Sem resultados."
        // between two rules.
        input.width = 42;
        const QStringList lines = PosReportPrintLayout::buildPrintLines(input, portuguese());
        const QString rule(42, QLatin1Char('-'));
        QStringList expected{PosReportPrintLayout::centerPrint(QStringLiteral("Resumo por documento"), 42), QString(),
                             PosReportPrintLayout::centerPrint(company, 42), rule};
        // Without a tax id the line is left out altogether, not printed blank, and what follows
        // moves up by one.
        if (!taxLine.isEmpty()) {
            expected.append(PosReportPrintLayout::centerPrint(taxLine, 42));
        }
        // The stamp is written out with its blanks instead of calling centerPrint(): 19 characters
        // in 42 columns leave 23, so 11 go in front.
        expected += QStringList{PosReportPrintLayout::centerPrint(QStringLiteral("POS"), 42),
                                QStringLiteral("           2025-03-04 05:06:07"), rule, QStringLiteral("Sem resultados."),
                                rule};
        QCOMPARE(lines, expected);
        QCOMPARE(lines.filter(QStringLiteral("NIF")).size(), taxLine.isEmpty() ? 0 : 1);
    }

    // Follows one session through two reports: the first loads by itself, the second after a click
    // on its chip.
    void sampleReportsAreShownOnTheirCards()
    {
        FakeBackend backend;
        ReportHarness harness(restaurantData(backend, backend.sampleSession()));
        // Spins the event loop until the load ends, and fails if that takes too long.
        QTRY_VERIFY(!harness.screen->isLoading());
        QCOMPARE(harness.screen->errorMessage(), QString());
        PosReportSheet *sheet = harness.screen->sheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->width(), PosReportSheet::narrowWidth);
        // Signed in without a company header: the company code is not shown as a tax id.
        QVERIFY(!sheet->findChild<QLabel *>(QStringLiteral("report-tax-id")));
        QStringList shown;
        for (int row = 0; row < sheet->model()->rowCount(); ++row) {
            shown.append(sheet->model()->index(row, 0).data().toString() + QLatin1Char(' ')
                         + sheet->model()->index(row, 1).data().toString());
        }
        // Compared as a list, so the order of the rows counts too. The credit note keeps its minus
        // sign.
        QCOMPARE(shown, (QStringList{"Fac/Rec 28,60", "Fatura S. 30,30", "Fatura 27,98", "N. Crédito -3,00"}));
        QVERIFY(harness.button(QStringLiteral("report-chip-1"))->isChecked());

        QTest::mouseClick(harness.button(QStringLiteral("report-chip-4")), Qt::LeftButton);
        // Checked straight after the click, with no return to the event loop in between, so the
        // reply can't have come in yet. The controls stay off until then, which keeps a second
        // load from starting on top of this one.
        QVERIFY(harness.screen->isLoading());
        QVERIFY(!harness.button(QStringLiteral("report-chip-1"))->isEnabled());
        QVERIFY(!harness.button(QStringLiteral("report-print"))->isEnabled());
        QVERIFY(!harness.button(QStringLiteral("report-refresh"))->isEnabled());
        QTRY_VERIFY(!harness.screen->isLoading());
        QCOMPARE(harness.screen->selectedId(), QStringLiteral("4"));
        QVERIFY(harness.button(QStringLiteral("report-chip-4"))->isChecked());
        QVERIFY(!harness.button(QStringLiteral("report-chip-1"))->isChecked());
        // Asked for again, because the pointer from report 1 need not outlive the change of
        // report.
        sheet = harness.screen->sheet();
        QCOMPARE(sheet->width(), PosReportSheet::wideWidth);
        QCOMPARE(sheet->model()->columnCount(), 4);
        // The best seller first; the credit note took one glass of wine back.
        QCOMPARE(sheet->model()->index(0, 2).data().toString(), QStringLiteral("PRA004"));
        QCOMPARE(sheet->model()->index(0, 3).data().toString(), QStringLiteral("23,00"));
        // Reads back which reports the server was asked for. Exactly "1" and then "4" shows that
        // no load ran twice and none was skipped.
        const QStringList queries = [&backend] {
            QStringList out;
            for (const FakeBackend::Request &request : backend.requestsFor(QStringLiteral("Pos.Report"))) {
                out.append(requestFields(request).value(QStringLiteral("Query")));
            }
            return out;
        }();
        QCOMPARE(queries, (QStringList{"1", "4"}));
    }

    void theSampleReportReadsTheSameInEveryPayloadForm_data()
    {
        QTest::addColumn<QString>("form");
        // The rows come from the list of forms itself, so a form added there is tested without a
        // change here.
        for (const QString &form : PosPayloadForm::names()) {
            QTest::newRow(qPrintable(form)) << form;
        }
    }
    void theSampleReportReadsTheSameInEveryPayloadForm()
    {
        QFETCH(QString, form);
        FakeBackend backend;
        // Set before the harness is built, as building it already sends the request. The result of
        // parse() is used unchecked because the name comes from names().
        backend.useSampleBackend().setReportForm(*PosPayloadForm::parse(form));
        ReportHarness harness(restaurantData(backend, backend.sampleSession()));
        QTRY_VERIFY(!harness.screen->isLoading());
        QCOMPARE(harness.screen->errorMessage(), QString());
        // The rows really came in that form: as elements only when plain.
        const FakeBackend::Request asked = backend.requestsFor(QStringLiteral("Pos.Report")).value(0);
        const QByteArray reply = backend.useSampleBackend().handle(asked).body;
        QCOMPARE(reply.contains("<Table>"), form == u"plain");
        QCOMPARE(reply.contains("<XML_"), form == u"split");
        PosReportSheet *sheet = harness.screen->sheet();
        QVERIFY(sheet);
        QStringList shown;
        for (int row = 0; row < sheet->model()->rowCount(); ++row) {
            shown.append(sheet->model()->index(row, 0).data().toString() + QLatin1Char(' ')
                         + sheet->model()->index(row, 1).data().toString());
        }
        // The same rows as sampleReportsAreShownOnTheirCards() expects; the two lists have to
        // change together.
        QCOMPARE(shown, (QStringList{"Fac/Rec 28,60", "Fatura S. 30,30", "Fatura 27,98", "N. Crédito -3,00"}));
    }

    void failedLoads_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // The message names report 1, the one the screen loads on opening.
        QTest::newRow("blank reply") << QByteArray("  ") << "O servidor não enviou o relatório 1.";
        // The parser's own words are no sentence for a cashier.
        QTest::newRow("not XML") << QByteArray("Total: 3") << PosText::fromCode(QStringLiteral("pt")).serverError();
        // A refusal is not shown as a report of its own fields.
        QTest::newRow("refused with a reason")
            << mobReply("<NewDataSet><Table><Status>ERRO</Status><Error>A sessão do terminal 2 foi encerrada.</Error>"
                        "</Table></NewDataSet>")
                   .body
            << "A sessão do terminal 2 foi encerrada.";
        // An Error of 1 is a number and tells a cashier nothing, so the general server message
        // takes its place.
        QTest::newRow("refused without one")
            << mobReply("<NewDataSet><Table><Status>NOK</Status><Error>1</Error></Table></NewDataSet>").body
            << PosText::fromCode(QStringLiteral("pt")).serverError();
    }

    // A report whose rows carry a Status of their own is still a report.
    void refusalIsOneRowThatSaysSo()
    {
        // The first row alone might look like a refusal, but two rows with totals are sales data,
        // and a report must not be lost over a field called Status.
        const QList<PosReportRow> report = PosReportReader::parseRows(QString::fromUtf8(
            mobReply("<NewDataSet><Table><Status>ERRO</Status><Total>1,00</Total></Table>"
                     "<Table><Status>OK</Status><Total>2,00</Total></Table></NewDataSet>")
                .body));
        QCOMPARE(report.size(), 2);
        QVERIFY(!PosReportReader::refusal(report).has_value());
        // A single row isn't enough to make a refusal either: this one has no Status.
        QVERIFY(!PosReportReader::refusal(PosReportReader::parseRows(QString::fromUtf8(longRowReply()))).has_value());
        // Another spelling of the failure, in lower case, with the reason in Mensagem instead of
        // Error.
        const QList<PosReportRow> refused = PosReportReader::parseRows(QString::fromUtf8(
            mobReply("<NewDataSet><Table><Status>fail</Status><Mensagem>Sem permissão.</Mensagem></Table></NewDataSet>")
                .body));
        // The fallback text shows in the failure output when the reply was taken for a report.
        QCOMPARE(PosReportReader::refusal(refused).value_or(QStringLiteral("(a report)")), QStringLiteral("Sem permissão."));
    }

    void failedLoads()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        FakeBackend backend;
        // The handler below reads this by reference at each request, so switching it later changes
        // the next answer without registering a second handler.
        bool failing = true;
        backend.on(QStringLiteral("Mob"), QStringLiteral("Pos.Report"), [&](const FakeBackend::Request &) {
            return failing ? FakeBackend::Reply{200, body, "text/xml; charset=utf-8"} : FakeBackend::Reply{
                                                                                            200, longRowReply(),
                                                                                            "text/xml; charset=utf-8"};
        });
        ReportHarness harness(restaurantData(backend, QStringLiteral("s1")));
        QTRY_VERIFY(!harness.screen->isLoading());
        // Only the start is compared, so the screen may add to the message.
        QVERIFY(harness.screen->errorMessage().startsWith(message));
        QVERIFY(harness.screen->rows().isEmpty());
        auto *error = harness.screen->findChild<QLabel *>(QStringLiteral("report-error"));
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), harness.screen->errorMessage());

        // Has to come before the click on retry, which sends the next request. After it, the error
        // must be gone and the sheet visible again.
        failing = false;
        QTest::mouseClick(harness.button(QStringLiteral("report-retry")), Qt::LeftButton);
        QTRY_VERIFY(!harness.screen->isLoading());
        QCOMPARE(harness.screen->errorMessage(), QString());
        QCOMPARE(harness.screen->rows().size(), 1);
        QVERIFY(harness.screen->sheet()->isVisible());
    }

    void printing_data()
    {
        QTest::addColumn<PrinterPaperSize>("paper");
        QTest::addColumn<int>("width");
        // The width is the number of characters per line that each paper size is expected to
        // print.
        QTest::newRow("80 mm") << PrinterPaperSize::mm80 << 48;
        QTest::newRow("58 mm") << PrinterPaperSize::mm58 << 42;
    }

    void printing()
    {
        QFETCH(PrinterPaperSize, paper);
        QFETCH(int, width);
        FakeBackend backend;
        backend.on(QStringLiteral("Mob"), QStringLiteral("Pos.Report"), [](const FakeBackend::Request &) {
            return FakeBackend::Reply{200, longRowReply(), "text/xml; charset=utf-8"};
        });
        FakeTcpPrinter printer;
        // Stored before the print button is clicked; the address is that of the fake printer
        // above, which has to be listening first.
        reportStorePrinter(printer.address(), paper);
        GlobalData data = restaurantData(backend, QStringLiteral("s1"), QStringLiteral("PT509999990"));
        // The tax id on the ticket comes from this header and not from the company code, as
        // headingBlock_data() sets out.
        data.cabecalho = QStringLiteral("<b>Restaurante Demonstração</b><br>NIF: 509999990");
        ReportHarness harness(data);
        QTRY_VERIFY(!harness.screen->isLoading());
        // Report 1 has to finish loading first, since the chips are disabled during a load.
        QTest::mouseClick(harness.button(QStringLiteral("report-chip-2")), Qt::LeftButton);
        QTRY_VERIFY(!harness.screen->isLoading());

        QTest::mouseClick(harness.button(QStringLiteral("report-print")), Qt::LeftButton);
        // Read before the event loop runs again, so printing can't have ended yet. Only the print
        // button is blocked meanwhile; refreshing stays possible.
        QVERIFY(harness.screen->isPrinting());
        QVERIFY(!harness.button(QStringLiteral("report-print"))->isEnabled());
        QVERIFY(harness.button(QStringLiteral("report-refresh"))->isEnabled());
        QTRY_COMPARE(SnackBar::currentText(harness.screen), QStringLiteral("Relatório enviado para impressão."));
        QVERIFY(!harness.screen->isPrinting());
        QVERIFY(harness.button(QStringLiteral("report-print"))->isEnabled());
        // Waited for on its own: the message on the screen and the ticket on the printer's side
        // need not arrive together.
        QTRY_COMPARE(printer.tickets.size(), 1);

        const QStringList lines = printedLines(printer.tickets.first());
        // What reached the printer is what the screen builds, line for line. The fixed clock makes
        // this hold, as the second call would otherwise print a later time.
        QCOMPARE(lines, harness.screen->buildPrintLines(width));
        QCOMPARE(lines[0].trimmed(), QStringLiteral("Resumo por pagamento"));
        QCOMPARE(lines[2].trimmed(), QStringLiteral("Restaurante Demonstração"));
        QCOMPARE(lines[4].trimmed(), QStringLiteral("NIF : 509999990"));
        QCOMPARE(lines[6].trimmed(), QStringLiteral("2025-12-12 20:05:09"));
        // With a single line for the row there would be exactly 11: eight of heading, the column
        // titles, the row and the closing rule. One more shows that the long names went on below.
        QVERIFY(lines.size() > 11); // the long document and payment names go on over more lines
        // Starts at the column titles. The centred lines above have no padding behind them and are
        // shorter than the paper.
        for (qsizetype table = 8; table < lines.size(); ++table) {
            QCOMPARE(lines[table].size(), width);
        }
        // The same cells that tableLines_data() lists for report 2, so a change to the layout has
        // to be made in both places.
        const QList<int> cells = width == 48 ? QList<int>{21, 15, 10} : QList<int>{18, 13, 9};
        QVERIFY2(lines[9].startsWith(QStringLiteral("Documento de ")), qPrintable(lines[9]));
        QVERIFY(lines[9].endsWith(QStringLiteral("9,99").rightJustified(cells[2])));
        QCOMPARE(lines[3], QString(width, QLatin1Char('-')));
        QCOMPARE(lines.last(), QString(width, QLatin1Char('-')));
    }

    // A print that can't start must leave the loaded report as it was and the button ready for
    // another try.
    void withoutPrinterTheReportStays()
    {
        FakeBackend backend;
        backend.on(QStringLiteral("Mob"), QStringLiteral("Pos.Report"), [](const FakeBackend::Request &) {
            return FakeBackend::Reply{200, longRowReply(), "text/xml; charset=utf-8"};
        });
        ReportHarness harness(restaurantData(backend, QStringLiteral("s1")));
        QTRY_VERIFY(!harness.screen->isLoading());
        // Goes null if the sheet is deleted, so the last check can tell the same sheet left in
        // place from a new one built with equal rows.
        QPointer<PosReportSheet> sheet = harness.screen->sheet();
        QTest::mouseClick(harness.button(QStringLiteral("report-print")), Qt::LeftButton);
        QTRY_COMPARE(SnackBar::currentText(harness.screen), QStringLiteral("Configure a impressora antes de imprimir."));
        QVERIFY(!harness.screen->isPrinting());
        QVERIFY(harness.button(QStringLiteral("report-print"))->isEnabled());
        QCOMPARE(harness.screen->rows().size(), 1);
        QVERIFY(sheet && sheet == harness.screen->sheet() && sheet->isVisible());
    }

    void aLoadEndingAfterThePageClosedChangesNothing()
    {
        FakeBackend backend;
        backend.on(QStringLiteral("Mob"), QStringLiteral("Pos.Report"), [](const FakeBackend::Request &) {
            FakeBackend::Reply held{200, longRowReply(), "text/xml; charset=utf-8"};
            // The backend keeps the request open until releaseHeld(), which lets the test close
            // the page while the load is still under way.
            held.hold = true;
            return held;
        });
        ReportHarness harness(restaurantData(backend, QStringLiteral("s1")));
        // The request has to reach the server before the page closes, or there would be no late
        // reply to test.
        QTRY_COMPARE(backend.heldCount(), 1);
        harness.navigator->popRoute(harness.screen);
        // Waits until the page is really deleted and not only popped, so that the reply released
        // next finds no screen.
        QTRY_VERIFY(harness.screen.isNull());
        backend.releaseHeld(FakeBackend::Reply{200, longRowReply(), "text/xml; charset=utf-8"});
        QTRY_COMPARE(backend.heldCount(), 0);
        // Only the base page is left: the late reply neither brought the report back nor closed
        // another page.
        QCOMPARE(harness.navigator->routeCount(), 1);
        // Asked of the window, as harness.screen is null by now.
        QCOMPARE(SnackBar::currentText(&harness.window), QString());
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included after it, as the next line does.
QTEST_MAIN(TestPosReportScreen)
#include "tst_pos_report_screen.moc"
