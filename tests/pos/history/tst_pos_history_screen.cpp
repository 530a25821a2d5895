/*
 * Tests the document history from its parsing up to the screen. The first tests call
 * PosHistoryReader, PosHistoryCopy and the list model directly with hand-made rows. The others
 * start a FakeBackend, replace some of its answers where needed, and build a HistoryHarness, which
 * opens the screen and so starts the first load. They wait until isLoading() is false before they
 * search, tap or reload, and then look at the model, the widgets, the invoices handed to the
 * preview page and the requests the back end received.
 */
#include "core/texts/pos_locale_controller.h"
#include "platform/ui/input_barrier.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/task_runner.h"
#include "pos/history/pos_history_copy.h"
#include "pos/history/pos_history_list_model.h"
#include "pos/history/pos_history_reader.h"
#include "pos/history/pos_history_screen.h"

#include "await_task.h"
#include "fake_backend.h"
#include "fake_plugins.h"
#include "model_tester.h"
#include "pos_backend_fixture.h"
#include "pos_test_environment.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QDate>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <memory>
#include <optional>

using PosBackendFixture::mobReply;
using PosBackendFixture::requestFields;

namespace {

// The sample's issued documents are dated three days before its database was made.
QString sampleDay()
{
    return QDate::currentDate().addDays(-3).toString(Qt::ISODate);
}
// One history row per "name=value" entry.
Row row(const QStringList &entries)
{
    Row out;
    for (const QString &entry : entries) {
        // Splits at the first '=', so a value may contain one itself. "Talao=" gives a key with an
        // empty value, and "TALAO= 8 " keeps its blanks for the parser to trim.
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        out.insert(entry.left(equals), entry.mid(equals + 1));
    }
    return out;
}

// ticket|type|series|number|date|total|name|vat|table
QString summary(const PosHistoryDocument &document)
{
    // Empty fields keep their place, so "45|FS|||2025-12-01||||" is a document with a ticket, a
    // type and a date and nothing else. The raw row is left out; parseHistory() checks it
    // separately.
    return QStringList{document.ticket, document.documentType, document.series, document.number, document.date,
                       document.total,  document.customerName, document.customerVat, document.table}
        .join(QLatin1Char('|'));
}

// Builds one record as the back end sends it. Only the values are escaped, so the field names must
// already be valid XML names.
QByteArray tableElement(const Row &fields)
{
    QByteArray out = "<Table>";
    for (const auto &[name, value] : fields) {
        out += "<" + name.toUtf8() + ">" + FakeBackend::escape(value) + "</" + name.toUtf8() + ">";
    }
    return out + "</Table>";
}

// A successful HTTP answer with no body. The screen reports this as an error, unlike the
// well-formed but empty "<NewDataSet/>", which means that there are no documents.
FakeBackend::Reply blankReply()
{
    return FakeBackend::Reply{200, QByteArray(), "text/xml; charset=utf-8"};
}

// The history screen in a window of its own, on a Navigator, against `backend`.
struct HistoryHarness
{
    // Parent of the navigator, which is therefore deleted together with the harness.
    QWidget window;
    Navigator *navigator = nullptr;
    // Turns null by itself when the screen is deleted, which lets a test see that a closed page is
    // really gone. Do not use the helpers that go through it after that.
    QPointer<PosHistoryScreen> screen;
    // The invoices the screen asked a preview for, in order. An empty list shows that no document
    // was opened.
    QList<PosInvoice> previews;

    // Opens the screen at once, so a test that wants another answer to the first load must set it
    // on the back end before building the harness. The preview callback keeps a pointer to this
    // object, so a harness must stay where it was made.
    explicit HistoryHarness(const GlobalData &data)
    {
        window.resize(800, 600);
        navigator = new Navigator(&window);
        // A page below the history screen, so that closing the screen leaves one route on the
        // navigator.
        navigator->resetTo(new QLabel(QStringLiteral("base")));
        PosHistoryScreenArgs args;
        args.data = data;
        args.previewPage = [this](PosInvoice invoice, GlobalData) -> QWidget * {
            previews.append(invoice);
            return new QLabel(QStringLiteral("preview"));
        };
        screen = new PosHistoryScreen(std::move(args));
        // Attached before the page is pushed, so the tester is already watching when the loaded
        // rows arrive.
        attachModelTester(screen->model());
        TaskRunner::run(navigator, navigator->push(screen), [](RouteResult) {}, [](std::exception_ptr) {});
        // The window has to be shown: isVisible() is false for children of a hidden window, and
        // tap() needs a list that has been laid out.
        window.show();
    }

    // The widgets are found by object name, here and in the tests. Renaming one in the screen
    // makes findChild() return null.
    QListView *list() const { return screen->findChild<QListView *>(QStringLiteral("history-list")); }
    // Reads the model, not the painted list, so it gives the rows left after the search, in list
    // order.
    QStringList shownHeadlines() const
    {
        QStringList out;
        for (int i = 0; i < screen->model()->rowCount(); ++i) {
            out.append(screen->model()->index(i, 0).data(PosHistoryListModel::HeadlineRole).toString());
        }
        return out;
    }
    // Clicks the middle of the row in the viewport, because that is the widget of an item view
    // that receives mouse events. The row must lie in the visible part of the list.
    void tap(int row)
    {
        QListView *view = list();
        const QRect rect = view->visualRect(screen->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // Tells whether a barrier exists anywhere in the window, even a hidden one, so it turns false
    // once the barrier is deleted.
    bool barrierShown() const { return window.findChild<InputBarrier *>() != nullptr; }
};

} // namespace

class TestPosHistoryScreen : public QObject
{
    Q_OBJECT

private:
    FakePlugins m_fakes;

    static GlobalData sampleData(FakeBackend &backend)
    {
        return PosBackendFixture::restaurantData(backend, backend.sampleSession());
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init()
    {
        resetPosTestEnvironment(m_fakes);
        // The expected messages are Portuguese, so the language must not depend on the machine.
        // Tests for other languages set theirs afterwards, inside the test.
        PosLocaleController::useConfiguredCode(QStringLiteral("pt-PT"));
    }
    // Runs after a failed test too, so a language chosen by one test does not stay behind.
    void cleanup() { PosLocaleController::followDevice(); }

    void parseHistory_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QStringList>("documents");

        // The two rows agree on ticket, type, series, number and date. Total and customer name
        // differ, so these take no part in deciding whether a document is the same.
        QTest::newRow("a repeated document is listed once, the first row winning")
            << Rows{row({"Talao=45", "Tipo_Documento=FS", "Serie=A", "Numero_Documento=12", "Data_Talao=2025-12-01",
                         "Valor_Total=12.50", "Nome=Rui"}),
                    row({"Talao=45", "Tipo_Documento=FS", "Serie=A", "Numero_Documento=12", "Data_Talao=2025-12-01",
                         "Valor_Total=99.00", "Nome=Outro"})}
            << QStringList{"45|FS|A|12|2025-12-01|12.50|Rui||"};
        QTest::newRow("another date is another document")
            << Rows{row({"Talao=45", "Tipo_Documento=FS", "Data_Talao=2025-12-01"}),
                    row({"Talao=45", "Tipo_Documento=FS", "Data_Talao=2025-12-02"})}
            << QStringList{"45|FS|||2025-12-01||||", "45|FS|||2025-12-02||||"};
        // Name, series and date do not make a document on their own, but a total does: the second
        // row is kept with nothing else filled in.
        QTest::newRow("a row with only a customer name is skipped")
            << Rows{row({"Nome=Ana", "Serie=A", "Data=2025-12-01"}), row({"Valor_Total=3,00"})}
            << QStringList{"|||||3,00|||"};
        // The same nine fields under other names, such as Query for the ticket and Serial for the
        // series.
        QTest::newRow("second aliases")
            << Rows{row({"Query=7", "DocumentType=FR", "Serial=B", "InvoiceNo=3", "Date=2025-12-03", "GrossTotal=4.00",
                         "CustomerName=Ana", "CustomerVat=123456789", "Table=9"})}
            << QStringList{"7|FR|B|3|2025-12-03|4.00|Ana|123456789|9"};
        QTest::newRow("keys matched ignoring case and punctuation, values trimmed")
            << Rows{row({"TALAO= 8 ", "tipo-documento=FT", "numero.documento=5", "valor total=1,00", "nif_cliente=501234560",
                         "MESA=2"})}
            << QStringList{"8|FT||5||1,00||501234560|2"};
        // Both spellings are in one row. The exact key is blank, so the ticket comes from the
        // other key instead of staying empty.
        QTest::newRow("a blank exact key gives way to a matching key")
            << Rows{row({"Talao=", "talao=9", "Tipo_Documento=FS"})} << QStringList{"9|FS|||||||"};
    }

    void parseHistory()
    {
        QFETCH(Rows, rows);
        QFETCH(QStringList, documents);
        QStringList got;
        for (const PosHistoryDocument &document : PosHistoryReader::parseHistory(rows)) {
            got.append(summary(document));
        }
        QCOMPARE(got, documents);
        if (!rows.isEmpty() && !documents.isEmpty()) {
            // The document must keep the row it came from unchanged, because the invoice is later
            // built from fields that the list does not show.
            QVERIFY(rows.contains(PosHistoryReader::parseHistory(rows).first().raw));
        }
    }

    void search_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("tickets");
        // None of the fields holds this text alone. It matches the type, series and number joined
        // together, "FS 2025/12".
        QTest::newRow("type, series and number through the display number") << "FS 2025/12" << QStringList{"1"};
        // Document 1 has "12.50" and document 2 has "12,50". Either way of typing the amount must
        // find both.
        QTest::newRow("a comma finds a point") << "12,50" << QStringList{"1", "2"};
        QTest::newRow("a point finds a comma") << "12.50" << QStringList{"1", "2"};
        QTest::newRow("blanks only show every document") << "   " << QStringList{"1", "2", "3"};
        // The name is stored as "Ana Martins", so a dash in the search has to count the same as a
        // blank.
        QTest::newRow("case and dashes do not matter") << "ana-martins" << QStringList{"2"};
        QTest::newRow("tax id") << "501234560" << QStringList{"3"};
        QTest::newRow("total") << "7.00" << QStringList{"3"};
        QTest::newRow("nothing found") << "FT 2025/99" << QStringList{};
    }

    void search()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, tickets);
        const QList<PosHistoryDocument> documents = PosHistoryReader::parseHistory(
            {row({"Talao=1", "Tipo_Documento=FS", "Serie=2025", "Numero_Documento=12", "Valor_Total=12.50"}),
             row({"Talao=2", "Tipo_Documento=FR", "Serie=2025", "Numero_Documento=4", "Valor_Total=12,50",
                  "Nome=Ana Martins"}),
             row({"Talao=3", "Tipo_Documento=FT", "Serie=2025", "Numero_Documento=3", "Valor_Total=7.00",
                  "Contribuinte=501234560", "Mesa=7"})});
        QStringList got;
        for (const PosHistoryDocument &document : documents) {
            if (PosHistoryReader::matches(document, search)) {
                got.append(document.ticket);
            }
        }
        QCOMPARE(got, tickets);
    }

    // The paid amount is not a field of the list, so the invoice has to take it from the raw row.
    // The rows here write its key in three ways.
    void rawKeysServeTheInvoice_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("exact") << "Valor_Pago";
        QTest::newRow("lower case") << "valor_pago";
        QTest::newRow("capitals without punctuation") << "VALORPAGO";
    }

    void rawKeysServeTheInvoice()
    {
        QFETCH(QString, key);
        PosHistoryReopenInput input;
        input.document = PosHistoryReader::parseHistory({row({"Talao=12", "Tipo_Documento=FS", "Valor_Total=10.00",
                                                              "Tipo_Pagamento=N", key + "=20.00"})})
                             .first();
        input.lines = PosHistoryReader::parseLines({row({"Referencia=CAF001", "Descricao=Cafe", "Quantidade=1",
                                                         "Valor=10.00", "Valor_Linha_Total=10.00"})});
        const PosInvoice invoice = PosHistoryCopy::build(input);
        QVERIFY(invoice.payment.has_value());
        QCOMPARE(invoice.payment->paidAmount, QStringLiteral("20,00"));
        // The change is worked out from the two amounts: 20,00 paid less a total of 10,00 gives
        // 10,00.
        QCOMPARE(invoice.cashChange().value_or(QString()), QStringLiteral("10,00"));
    }

    // The list shows a total one way whatever mark the back end wrote it with, and one it
    // cannot read as none rather than as 0,00.
    void listedTotal_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("shown"); // '_' stands for the no-break space
        QTest::newRow("decimal point") << "1.89" << "1,89";
        QTest::newRow("point thousands") << "1.234,50" << "1_234,50";
        // The last mark decides: the point is the decimal mark here, so the comma before it only
        // groups thousands.
        QTest::newRow("comma thousands") << "1,234.50" << "1_234,50";
        QTest::newRow("blank") << " " << "-";
        QTest::newRow("unreadable") << "12,50 EUR" << "-";
    }
    void listedTotal()
    {
        QFETCH(QString, written);
        QFETCH(QString, shown);
        PosHistoryDocument document;
        document.total = written;
        PosHistoryListModel model;
        // The model is used without a screen, and the document has nothing but a total, so the
        // other fields cannot affect the result.
        model.replaceAll({document});
        QCOMPARE(model.index(0, 0).data(PosHistoryListModel::TotalRole).toString(),
                 QString(shown).replace(QLatin1Char('_'), QChar(0x00A0)));
    }

    void parseLines()
    {
        const QList<LinhaPos> lines = PosHistoryReader::parseLines(
            {row({"Talao=5", "Valor_Total=2.70"}),
             row({"LineNumber=2", "DocumentLineNumber=77", "Reference=X1", "Description=Chá", "Quantity=2",
                  "UnitPrice=1.50", "CreditAmount=2.70", "TaxPercentage=13", "Flavor=sem açúcar", "Law=M07", "Discount=10"})});
        // The first row has a ticket and a total but nothing that describes an item, so it gives
        // no line.
        QCOMPARE(lines.size(), 1);
        // The values follow the order of the fields in LinhaPos, so a field added in the middle
        // shifts all that come after it. Amounts stay as the text received, and the one Discount
        // of 10 fills three fields in a row. The figures agree: 2 x 1.50 less 10 % is 2.70.
        const LinhaPos expected{QStringLiteral("2"),      QStringLiteral("77"),   QStringLiteral("X1"),
                                QStringLiteral("Chá"),    QStringLiteral("2"),    QStringLiteral("1.50"),
                                QStringLiteral("2.70"),   QStringLiteral("13"),   QStringLiteral("sem açúcar"),
                                QStringLiteral("M07"),    QStringLiteral("10"),   QStringLiteral("10"),
                                QStringLiteral("10"),     QString(),              QString()};
        QCOMPARE(lines.first(), expected);
    }

    void sampleDocumentIsListedAndReopened()
    {
        FakeBackend backend;
        HistoryHarness harness(sampleData(backend));
        QTRY_VERIFY(!harness.screen->isLoading());
        QCOMPARE(harness.screen->errorText(), QString());
        const QStringList headlines = harness.shownHeadlines();
        QCOMPARE(headlines.size(), 6);
        QCOMPARE(headlines.first(), QStringLiteral("FS 2025/13 %1 19:48:12").arg(sampleDay()));
        // The row is looked up by its headline, so the test does not depend on where the sample
        // puts this document.
        const int ana = int(headlines.indexOf(QStringLiteral("FR 2025/4 %1 13:40:10").arg(sampleDay())));
        QVERIFY(ana >= 0);
        QCOMPARE(harness.screen->model()->index(ana, 0).data(PosHistoryListModel::CustomerRole).toString(),
                 QStringLiteral("Ana Martins"));
        QCOMPARE(harness.screen->model()->index(0, 0).data(PosHistoryListModel::CustomerRole).toString(),
                 QStringLiteral("Consumidor final"));

        // Forgets the requests of the first load, so that the list checked below holds only what
        // opening the document sent.
        backend.clearRequests();
        harness.tap(ana);
        QTRY_COMPARE(harness.previews.size(), 1);
        // The barrier may go a moment after the preview was requested, so this waits for it
        // instead of checking once.
        QTRY_VERIFY(!harness.barrierShown());
        auto *preview = qobject_cast<QLabel *>(harness.navigator->currentPage());
        QVERIFY(preview);
        QCOMPARE(preview->text(), QStringLiteral("preview"));

        QStringList sent;
        for (const FakeBackend::Request &request : backend.requests()) {
            sent.append(request.action + QLatin1Char(' ') + request.version + QLatin1Char(' ')
                        + requestFields(request).value(QStringLiteral("Query")));
        }
        // Opening takes two requests in this order, the document and then its taxes, both for
        // ticket 903. Version 2.0 of POS.Get is the one that fetches a single document.
        QCOMPARE(sent, (QStringList{"POS.Get 2.0 903", "Pos.IVA 1.0 903"}));

        const PosInvoice invoice = harness.previews.first();
        QCOMPARE(invoice.documentType, QStringLiteral("FR"));
        QCOMPARE(invoice.documentNumber.value_or(QString()), QStringLiteral("FR 2025/4"));
        QCOMPARE(invoice.atcud.value_or(QString()), QStringLiteral("JXFRH25-4"));
        QCOMPARE(invoice.date, QDateTime(QDate::currentDate().addDays(-3), QTime(13, 40, 10)));
        QCOMPARE(invoice.customer.name, QStringLiteral("Ana Martins"));
        QCOMPARE(invoice.customer.vat, QStringLiteral("123456789"));
        QCOMPARE(invoice.table, QStringLiteral("12"));
        QCOMPARE(invoice.items.size(), 2);
        QCOMPARE(invoice.items[0].reference, QStringLiteral("PRA004"));
        QCOMPARE(invoice.items[0].quantity, QStringLiteral("2"));
        QCOMPARE(invoice.items[0].lineTotal, QStringLiteral("23,00"));
        QCOMPARE(invoice.items[1].reference, QStringLiteral("BEB008"));
        QCOMPARE(invoice.items[1].lineTotal, QStringLiteral("5,60"));
        // Pos.IVA: one line per rate, the highest first.
        QCOMPARE(invoice.taxSummary.size(), 2);
        QCOMPARE(invoice.taxSummary[0].rate, QStringLiteral("23,00"));
        QCOMPARE(invoice.taxSummary[0].taxableBase, QStringLiteral("4,55"));
        QCOMPARE(invoice.taxSummary[0].taxAmount, QStringLiteral("1,05"));
        QCOMPARE(invoice.taxSummary[1].rate, QStringLiteral("13,00"));
        QCOMPARE(invoice.taxSummary[1].taxableBase, QStringLiteral("20,35"));
        QCOMPARE(invoice.taxSummary[1].taxAmount, QStringLiteral("2,65"));
        // The figures agree with each other: the lines give 23,00 + 5,60 = 28,60, and the taxes
        // 1,05 + 2,65 = 3,70. Base and tax also add up to the line they come from, as in 4,55 +
        // 1,05 = 5,60.
        QCOMPARE(invoice.total, QStringLiteral("28,60"));
        QCOMPARE(invoice.taxes, QStringLiteral("3,70"));
        QVERIFY(invoice.qrCode.value_or(QString()).contains(QStringLiteral("*G:FR 2025/4*")));
        QVERIFY(invoice.payment.has_value());
        QCOMPARE(invoice.payment->paymentType, QStringLiteral("V"));
    }

    // The number of the credited document and the reason are not part of the list row's text, but
    // they must reach the invoice when the note is opened from the history.
    void creditNoteKeepsItsSourceAndReason()
    {
        FakeBackend backend;
        HistoryHarness harness(sampleData(backend));
        QTRY_VERIFY(!harness.screen->isLoading());
        const int credit = int(harness.shownHeadlines().indexOf(QStringLiteral("NC 2025/1 %1 16:20:31").arg(sampleDay())));
        QVERIFY(credit >= 0);
        harness.tap(credit);
        QTRY_COMPARE(harness.previews.size(), 1);
        QCOMPARE(harness.previews.first().originReference, QStringLiteral("FS 2025/12"));
        QCOMPARE(harness.previews.first().reason, QStringLiteral("Vinho devolvido"));
    }

    void searchFiltersTheCardsAndClearEmptiesIt()
    {
        FakeBackend backend;
        HistoryHarness harness(sampleData(backend));
        QTRY_VERIFY(!harness.screen->isLoading());
        auto *field = harness.screen->findChild<QLineEdit *>(QStringLiteral("history-search"));
        auto *clear = harness.screen->findChild<QToolButton *>(QStringLiteral("history-clear"));
        auto *noMatch = harness.screen->findChild<QLabel *>(QStringLiteral("history-no-match"));
        QVERIFY(!clear->isVisible());
        // Typed in lower case and with a dash for the slash, yet it finds FS 2025/12. Real key
        // events are used, so the screen filters through its own connections to the field.
        QTest::keyClicks(field, QStringLiteral("fs 2025-12"));
        QCOMPARE(harness.shownHeadlines(), QStringList{QStringLiteral("FS 2025/12 %1 13:02:44").arg(sampleDay())});
        QVERIFY(clear->isVisible());
        // Adds to the text already there, making "fs 2025-129", which no document has.
        QTest::keyClicks(field, QStringLiteral("9"));
        QCOMPARE(harness.screen->model()->rowCount(), 0);
        QVERIFY(noMatch->isVisible());
        QCOMPARE(noMatch->text(), QStringLiteral("Nenhum documento encontrado."));
        QTest::mouseClick(clear, Qt::LeftButton);
        QCOMPARE(field->text(), QString());
        QCOMPARE(harness.screen->model()->rowCount(), 6);
        QVERIFY(!clear->isVisible());
    }

    void blankReplyShowsTheErrorAndRetryReloads()
    {
        FakeBackend backend;
        const GlobalData data = sampleData(backend);
        // The handler below reads this by reference on each request, so changing it later switches
        // the back end from blank answers to the sample ones.
        bool blank = true;
        backend.on(QStringLiteral("Mob"), QStringLiteral("POS.Get"), [&](const FakeBackend::Request &request) {
            return blank ? blankReply() : backend.useSampleBackend().handle(request);
        });
        HistoryHarness harness(data);
        QTRY_VERIFY(!harness.screen->isLoading());
        QCOMPARE(harness.screen->errorText(), QStringLiteral("Sem resposta do servidor."));
        auto *error = harness.screen->findChild<QLabel *>(QStringLiteral("history-error"));
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), harness.screen->errorText());

        blank = false;
        auto *retry = harness.screen->findChild<QPushButton *>(QStringLiteral("history-retry"));
        auto *refresh = harness.screen->findChild<QPushButton *>(QStringLiteral("history-refresh"));
        QTest::mouseClick(retry, Qt::LeftButton);
        // Checked straight after the click, before the event loop runs again: a reload must mark
        // itself as running, disable the refresh button and remove the old error at once, not when
        // the answer comes.
        QVERIFY(harness.screen->isLoading());
        QVERIFY(!refresh->isEnabled());
        QCOMPARE(harness.screen->errorText(), QString());
        QTRY_VERIFY(!harness.screen->isLoading());
        QVERIFY(refresh->isEnabled());
        QCOMPARE(harness.screen->model()->rowCount(), 6);
        // One request for the first load and one for the retry, so the screen did not repeat the
        // failed one by itself.
        QCOMPARE(backend.requestsFor(QStringLiteral("POS.Get")).size(), 2);
    }

    void successfulReloadClearsTheSearch()
    {
        FakeBackend backend;
        HistoryHarness harness(sampleData(backend));
        QTRY_VERIFY(!harness.screen->isLoading());
        auto *field = harness.screen->findChild<QLineEdit *>(QStringLiteral("history-search"));
        QTest::keyClicks(field, QStringLiteral("FR"));
        QCOMPARE(harness.screen->model()->rowCount(), 1);
        QTest::mouseClick(harness.screen->findChild<QPushButton *>(QStringLiteral("history-refresh")), Qt::LeftButton);
        // This wait works because the click has already set isLoading(). If loading began later,
        // the condition would be true at once and the checks below would see the old state.
        QTRY_VERIFY(!harness.screen->isLoading());
        // The search text is dropped along with the old rows, so all six documents show again and
        // not just the one matching "FR".
        QCOMPARE(field->text(), QString());
        QCOMPARE(harness.screen->model()->rowCount(), 6);
    }

    // An answer without records is a valid result, so the screen shows its empty text here and not
    // the error.
    void emptyHistoryShowsNoDocuments()
    {
        FakeBackend backend;
        backend.on(QStringLiteral("Mob"), QStringLiteral("POS.Get"),
                   [](const FakeBackend::Request &) { return mobReply("<NewDataSet/>"); });
        HistoryHarness harness(sampleData(backend));
        QTRY_VERIFY(!harness.screen->isLoading());
        auto *empty = harness.screen->findChild<QLabel *>(QStringLiteral("history-empty"));
        QVERIFY(empty->isVisible());
        QCOMPARE(empty->text(), QStringLiteral("Nenhum documento disponível."));
    }

    // A blank tax answer does not stop the opening, whereas a blank document answer does. The
    // invoice is then built from what the document itself contains.
    void blankTaxReplyFallsBackToTheDocument()
    {
        FakeBackend backend;
        const GlobalData data = sampleData(backend);
        backend.on(QStringLiteral("Mob"), QStringLiteral("POS.Get"), [&](const FakeBackend::Request &request) {
            // Anything but version 2.0 is the request for the list, which keeps its normal answer
            // so that there is a row to tap.
            if (request.version != u"2.0") {
                return backend.useSampleBackend().handle(request);
            }
            // The document carries its own tax line.
            return mobReply(tableElement(Row{{QStringLiteral("Talao"), QStringLiteral("906")},
                                             {QStringLiteral("Numero_Documento"), QStringLiteral("FS 2025/13")},
                                             {QStringLiteral("Referencia"), QStringLiteral("CAF005")},
                                             {QStringLiteral("Descricao"), QStringLiteral("Cappuccino")},
                                             {QStringLiteral("Quantidade"), QStringLiteral("2")},
                                             {QStringLiteral("Valor"), QStringLiteral("2.20")},
                                             {QStringLiteral("Valor_Linha_Total"), QStringLiteral("4.40")}})
                            + "<Impostos>" + tableElement(Row{{QStringLiteral("Taxa"), QStringLiteral("6")},
                                                              {QStringLiteral("Incidencia"), QStringLiteral("4.15")},
                                                              {QStringLiteral("Valor"), QStringLiteral("0.25")}})
                            + "</Impostos>");
        });
        backend.on(QStringLiteral("Mob"), QStringLiteral("Pos.IVA"),
                   [](const FakeBackend::Request &) { return blankReply(); });
        HistoryHarness harness(data);
        QTRY_VERIFY(!harness.screen->isLoading());
        harness.tap(0);
        QTRY_COMPARE(harness.previews.size(), 1);
        // The tax summary was asked for once, so the fallback comes after the blank answer and
        // does not replace the request.
        QCOMPARE(backend.requestsFor(QStringLiteral("Pos.IVA")).size(), 1);
        const PosInvoice invoice = harness.previews.first();
        QCOMPARE(invoice.items.size(), 1);
        // The tax line the document carries is among those read from it.
        const bool found = std::any_of(invoice.taxSummary.cbegin(), invoice.taxSummary.cend(),
                                       [](const PosInvoiceTaxSummary &tax) {
                                           // Written as the invoice shows amounts, with a comma
                                           // and two decimals: the "6" and "4.15" sent above
                                           // become "6,00" and "4,15". Base and tax make up the
                                           // line total, 4.15 + 0.25 = 4.40.
                                           return tax.rate == u"6,00" && tax.taxableBase == u"4,15"
                                                  && tax.taxAmount == u"0,25";
                                       });
        QVERIFY(found);
    }

    // The expected message is a fixed beginning followed by the reason. The reason differs between
    // an answer that is missing and one that cannot be read.
    void failedOpeningsKeepTheListAndSaySo_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("blankDocument");
        QTest::addColumn<QString>("snack");
        QTest::newRow("no reply for the document")
            << "pt-PT" << true << "Não foi possível abrir a segunda via: Sem resposta do servidor.";
        QTest::newRow("a tax summary that is not XML")
            << "pt-PT" << false << "Não foi possível abrir a segunda via: Erro ao processar resposta do servidor";
        // Head and reason in one language: the till's.
        QTest::newRow("no reply, German till")
            << "de-DE" << true << "Die Zweitschrift konnte nicht geöffnet werden: Keine Antwort vom Server.";
    }

    void failedOpeningsKeepTheListAndSaySo()
    {
        QFETCH(QString, language);
        QFETCH(bool, blankDocument);
        QFETCH(QString, snack);
        // Replaces the Portuguese set by init() before the screen is built, so both parts of the
        // message have to come out in this language.
        PosLocaleController::useConfiguredCode(language);
        FakeBackend backend;
        const GlobalData data = sampleData(backend);
        backend.on(QStringLiteral("Mob"), QStringLiteral("POS.Get"), [&](const FakeBackend::Request &request) {
            // Only the request for the single document can be blank. The list always loads, as the
            // test needs a row to tap.
            return blankDocument && request.version == u"2.0" ? blankReply() : backend.useSampleBackend().handle(request);
        });
        backend.on(QStringLiteral("Mob"), QStringLiteral("Pos.IVA"), [](const FakeBackend::Request &) {
            // The tags do not match, so this cannot be parsed. Unlike a blank tax answer, it makes
            // the whole opening fail.
            return FakeBackend::Reply{200, "<Impostos><Taxa>23</Impostos", "text/xml; charset=utf-8"};
        });
        HistoryHarness harness(data);
        QTRY_VERIFY(!harness.screen->isLoading());
        auto *field = harness.screen->findChild<QLineEdit *>(QStringLiteral("history-search"));
        QTest::keyClicks(field, QStringLiteral("FS"));
        // Taken after the search, so the later comparison shows that a failed opening leaves the
        // filtered list as it was and does not reload it.
        const QStringList before = harness.shownHeadlines();
        harness.tap(0);
        // Compares only the beginning, so further text after the reason is accepted.
        QTRY_VERIFY(SnackBar::currentText(harness.screen).startsWith(snack));
        QVERIFY(!harness.barrierShown());
        QVERIFY(harness.previews.isEmpty());
        QCOMPARE(harness.shownHeadlines(), before);
        QCOMPARE(field->text(), QStringLiteral("FS"));
    }

    void documentWithoutTicketIsNotRequested()
    {
        PosLocaleController::useConfiguredCode(QStringLiteral("ga-IE"));
        FakeBackend backend;
        HistoryHarness harness(sampleData(backend));
        QTRY_VERIFY(!harness.screen->isLoading());
        backend.clearRequests();
        // Built by hand with a type and a number but no ticket. The ticket is what a document is
        // requested by, so there is nothing to send.
        PosHistoryDocument document;
        document.documentType = QStringLiteral("FS");
        document.number = QStringLiteral("12");
        // The task ends without an error: the missing ticket is told to the user in the snack bar
        // and is not passed on to the caller.
        QVERIFY(awaitTask(harness.screen->openDocument(document)).ok());
        QCOMPARE(SnackBar::currentText(harness.screen), QStringLiteral("Níor thug an stair uimhir ticéid an doiciméid seo."));
        QVERIFY(backend.requests().isEmpty());
        QVERIFY(harness.previews.isEmpty());
    }

    void endsAfterThePageClosedChangeNothing_data()
    {
        QTest::addColumn<bool>("opening");
        QTest::newRow("a load") << false;
        QTest::newRow("an opening") << true;
    }

    // Closes the page while its own request is still waiting for an answer. The task must then end
    // normally without touching the deleted screen, opening a preview or showing a message.
    void endsAfterThePageClosedChangeNothing()
    {
        QFETCH(bool, opening);
        FakeBackend backend;
        const GlobalData data = sampleData(backend);
        HistoryHarness harness(data);
        QTRY_VERIFY(!harness.screen->isLoading());
        // Copied while the screen still exists, because its model is gone once the page closes.
        const PosHistoryDocument first = harness.screen->model()->recordAt(0);
        // Set after the first load, so it applies to the next request alone. The held answer is
        // not sent until releaseHeld() is called.
        backend.on(QStringLiteral("Mob"), QStringLiteral("POS.Get"), [](const FakeBackend::Request &) {
            FakeBackend::Reply held = mobReply("<NewDataSet/>");
            held.hold = true;
            return held;
        });
        // The page closes while its request is on the way; the answer then arrives.
        connect(&backend, &FakeBackend::requestReceived, harness.navigator, [&] {
            harness.navigator->popRoute(harness.screen);
            // Released from the event loop and not directly, so the back end has finished
            // reporting the request and the page is closed before the answer goes out.
            QTimer::singleShot(0, &backend, [&] { backend.releaseHeld(mobReply("<NewDataSet/>")); });
        });
        // awaitTask() keeps the event loop running, which is what lets the request arrive, the
        // page close and the answer come back while the task is still pending.
        const auto outcome = opening ? awaitTask(harness.screen->openDocument(first))
                                     : awaitTask(harness.screen->loadHistory());
        QVERIFY(outcome.ok());
        QVERIFY(harness.screen.isNull());
        QVERIFY(harness.previews.isEmpty());
        QVERIFY(!harness.barrierShown());
        // Only the base page is left: the late answer has pushed nothing onto the navigator.
        QCOMPARE(harness.navigator->routeCount(), 1);
        // Looked up from the window, since the screen that would normally show the message no
        // longer exists.
        QCOMPARE(SnackBar::currentText(&harness.window), QString());
    }
};

QTEST_MAIN(TestPosHistoryScreen)
#include "tst_pos_history_screen.moc"
