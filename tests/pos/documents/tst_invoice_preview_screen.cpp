/*
 * Drives the invoice preview screen in a shown window, with fakes for the desktop services and the
 * network printer. Each test sets up the fakes and settings first, then calls open, which pushes
 * the screen on a navigator, and clicks its buttons as a user would. Printing, saving and mailing
 * finish later, so their results are awaited with the QTRY macros, which keep the event loop
 * running, or are recorded by small coroutines. The fakes live as long as the test object and are
 * reset before each test, while window, navigator and pages are built anew.
 */
#include "core/settings/app_config.h"
#include "core/settings/config_service.h"
#include "core/texts/pos_locale_controller.h"
#include "platform/plugins/linux/desktop_printing.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/task_runner.h"
#include "pos/documents/paper/invoice_paper_block.h"
#include "pos/documents/preview/pos_document_paper_widget.h"
#include "pos/documents/preview/pos_invoice_preview_screen.h"

#include "../receipt_samples.h"
#include "await_task.h"
#include "fake_plugins.h"
#include "fake_tcp_printer.h"
#include "pos_test_environment.h"

#include <QComboBox>
#include <QLabel>
#include <QPdfDocument>
#include <QBuffer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <QCoroSignal>

#include <memory>


namespace {

// Holds an e-mail sending open until the test releases it.
class MailGate : public QObject
{
    Q_OBJECT
public:
    // These fields record what the screen offered the mail flow. The name and language are taken
    // before the PDF is built, and `pdf` stays empty until the build is done.
    QString fileName;
    QByteArray pdf;
    PosDocumentLanguage language;
    int runs = 0;
Q_SIGNALS:
    void released();
};

// Stands in for the real mail flow: marks the page as sending, takes the PDF and then waits for
// the gate. The gate comes as a QPointer because the test may end and destroy it while this
// coroutine is suspended.
QCoro::Task<void> gatedSend(PosInvoiceMailPage *page, QPointer<MailGate> gate)
{
    // The page is watched through its widget, as that is what disappears when the screen closes.
    QPointer<QWidget> shown(page->pageWidget());
    ++gate->runs;
    page->setSending(true);
    gate->fileName = page->pdfFileName();
    gate->language = page->secondLanguage();
    const QByteArray pdf = co_await page->buildPdf();
    // Building suspends the coroutine, so the gate and the page may both be gone by now and
    // neither can be touched before this check.
    if (!gate || !shown) {
        co_return;
    }
    gate->pdf = pdf;
    // The wait begins in the same run that stored `pdf`, without returning to the event loop in
    // between. A test that sees a filled `pdf` can therefore emit released() without it being
    // missed.
    co_await qCoro(gate.data(), &MailGate::released);
    if (shown) {
        page->setSending(false);
    }
}

// What became of a pushed page. `done` tells a page still open from one that closed without a
// result, which an empty `result` alone couldn't do.
struct Pushed
{
    bool done = false;
    RouteResult result;
};

// Stays suspended for as long as the page is open. It holds its own share of the record, so
// writing to it is still valid if the test function has already returned.
QCoro::Task<void> previewPushAndRecord(Navigator *navigator, QWidget *page, std::shared_ptr<Pushed> out)
{
    out->result = co_await navigator->push(page);
    // Set last, so whoever sees `done` finds the result already in place.
    out->done = true;
}

// Has to run before the screen opens, as the tests expect the screen to pick up the stored paper
// width and printer. A failed save stops the program, because later checks would otherwise run on
// wrong settings.
void storePrinter(const QString &address, PrinterPaperSize paper)
{
    AppConfig config;
    config.server = QStringLiteral("backend.example:8443");
    config.printerType = PrinterType::ip;
    config.printerIp = address;
    config.printerPaperSize = paper;
    if (!awaitTask(ConfigService::save(config)).ok()) {
        qFatal("settings not stored");
    }
}

// One text per block, with its cells joined as in "Data / Date | 2025-03-07". Blocks without cells
// are skipped.
QStringList blockTexts(const PosDocumentPaperWidget *paper)
{
    QStringList out;
    for (const InvoicePaperBlock &block : paper->blocks()) {
        if (!block.cells.isEmpty()) {
            out.append(block.describe());
        }
    }
    return out;
}

// Width of the first page in points. The document is declared after the buffer, so it is destroyed
// first and never outlives its data.
double pdfWidth(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    return document.pagePointSize(0).width();
}

} // namespace


class TestInvoicePreviewScreen : public QObject
{
    Q_OBJECT

private:
    FakePlugins m_fakes;
    std::unique_ptr<QWidget> m_window;
    // Not owned here: the navigator is a child of the window and is deleted with it.
    Navigator *m_navigator = nullptr;

    // Puts a preview on the navigator and returns it at once, while the push goes on waiting for
    // it to close. The page belongs to the navigator, so the pointer is good only until the page
    // is popped.
    PosInvoicePreviewScreen *open(PosInvoicePreviewArgs args, std::shared_ptr<Pushed> pushed = {})
    {
        auto *page = new PosInvoicePreviewScreen(std::move(args));
        // Tests that don't care about the result still need a record, since the coroutine writes
        // to it without a check.
        if (!pushed) {
            pushed = std::make_shared<Pushed>();
        }
        TaskRunner::run(m_window.get(), previewPushAndRecord(m_navigator, page, pushed));
        return page;
    }

    // The id "FS A/12" is what gives the file name "pos_FS_A_12.pdf" seen in many tests. No mail
    // flow is set, so a test that needs one has to add it.
    static PosInvoicePreviewArgs sampleArgs()
    {
        PosInvoicePreviewArgs args;
        args.invoice = ReceiptSamples::simplifiedInvoice();
        args.invoice.uniqueId = QStringLiteral("FS A/12");
        args.sendByEmail = {};
        return args;
    }

    // Looks a child up by type and object name at any depth. A missing one ends the program, so
    // callers use the result without a null check.
    template <typename T>
    static T *find(QWidget *page, const char *name)
    {
        T *found = page->findChild<T *>(QString::fromLatin1(name));
        if (!found) {
            qFatal("no %s", name);
        }
        return found;
    }

private Q_SLOTS:
    // Runs before each test and each data row. Portuguese is chosen here because the tests compare
    // the screen's wording; a test for another language has to switch before it opens its page.
    void init()
    {
        resetPosTestEnvironment(m_fakes);
        PosLocaleController::useConfiguredCode(QStringLiteral("pt-PT"));
        m_window = std::make_unique<QWidget>();
        m_window->resize(1000, 760);
        m_navigator = new Navigator(m_window.get());
        // A plain root page lies at the bottom, so the preview pushed on top has something to
        // return to when it is popped.
        m_navigator->resetTo(new QWidget);
        m_window->show();
    }

    // Destroying the window takes the navigator and its pages along. The pointer is cleared so
    // that it can't be used before the next init.
    void cleanup()
    {
        m_window.reset();
        m_navigator = nullptr;
    }

    void widthFollowsSettings_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<PrinterPaperSize>("paper");
        QTest::addColumn<PosInvoicePreviewScreen::PreviewLayout>("expected");

        QTest::newRow("80 mm settings switch the page to 80 mm")
            << true << PrinterPaperSize::mm80 << PosInvoicePreviewScreen::PreviewLayout::mm80;
        QTest::newRow("58 mm settings keep 58 mm") << true << PrinterPaperSize::mm58
                                                   << PosInvoicePreviewScreen::PreviewLayout::mm58;
        // The 80 mm in this row is never stored, because `stored` is false. It shows that the
        // width comes from the settings and falls back to 58 mm.
        QTest::newRow("no settings keep 58 mm") << false << PrinterPaperSize::mm80
                                                << PosInvoicePreviewScreen::PreviewLayout::mm58;
    }

    void widthFollowsSettings()
    {
        QFETCH(bool, stored);
        QFETCH(PrinterPaperSize, paper);
        QFETCH(PosInvoicePreviewScreen::PreviewLayout, expected);
        if (stored) {
            storePrinter(QStringLiteral("127.0.0.1:9"), paper);
        }
        m_fakes.preferences->failReads = !stored; // an unreadable store behaves like none
        PosInvoicePreviewScreen *page = open(sampleArgs());
        // The settings are read asynchronously, so a switch to 80 mm may come only after the page
        // is already open.
        QTRY_COMPARE(page->paperLayout(), expected);
        QCOMPARE(page->paper()->narrow(), expected == PosInvoicePreviewScreen::PreviewLayout::mm58);
        // The paper takes the same width on screen for both rolls; what changes is the layout
        // inside it.
        QCOMPARE(page->paper()->width(), 338);
    }

    // The PDF has to follow the width chosen on the screen at the moment of the click, so both
    // widths are tried one after the other on the same page.
    void widthPillsAndPdf()
    {
        PosInvoicePreviewScreen *page = open(sampleArgs());
        QTest::mouseClick(find<QPushButton>(page, "preview-80"), Qt::LeftButton);
        QCOMPARE(page->paperLayout(), PosInvoicePreviewScreen::PreviewLayout::mm80);
        QCOMPARE(page->paper()->narrow(), false);
        QTest::mouseClick(find<QPushButton>(page, "preview-pdf"), Qt::LeftButton);
        QTRY_COMPARE(m_fakes.printing->shared.size(), 1);
        QCOMPARE(m_fakes.printing->shared.constFirst().first, QStringLiteral("pos_FS_A_12.pdf"));
        // Half a point of tolerance covers a page box rounded to whole points: 227 differs from
        // 226.77 by 0.23, and 164 from 164.41 by 0.41.
        QVERIFY(qAbs(pdfWidth(m_fakes.printing->shared.constFirst().second) - 226.77) < 0.5);

        QTest::mouseClick(find<QPushButton>(page, "preview-58"), Qt::LeftButton);
        QTest::mouseClick(find<QPushButton>(page, "preview-pdf"), Qt::LeftButton);
        QTRY_COMPARE(m_fakes.printing->shared.size(), 2);
        QVERIFY(qAbs(pdfWidth(m_fakes.printing->shared.at(1).second) - 164.41) < 0.5);
    }

    // A saved PDF is a success; no program to open it is only a note.
    void savedPdfIsReported_data()
    {
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QString>("note");
        QTest::newRow("opened") << true << "PDF guardado em /saved/pos_FS_A_12.pdf.";
        QTest::newRow("no viewer") << false
                                   << "PDF guardado em /saved/pos_FS_A_12.pdf. Nenhum programa o abriu: abra-o a partir "
                                      "dessa pasta.";
    }
    void savedPdfIsReported()
    {
        QFETCH(bool, opened);
        QFETCH(QString, note);
        // Tells the fake whether a viewer took the file. In both rows the file counts as saved, so
        // both notes give its place.
        m_fakes.printing->opened = opened;
        PosInvoicePreviewScreen *page = open(sampleArgs());
        QTest::mouseClick(find<QPushButton>(page, "preview-pdf"), Qt::LeftButton);
        QTRY_COMPARE(SnackBar::currentText(page), note);
    }

    // The save dialog the PDF button opens is titled in the screen's language.
    void savingThePdfAsksInTheScreensLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::newRow("German") << "de" << "PDF speichern";
        QTest::newRow("Irish") << "ga" << "Sábháil an PDF";
        QTest::newRow("Portuguese") << "pt-PT" << "Guardar PDF";
    }
    void savingThePdfAsksInTheScreensLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, title);
        // Replaces the Portuguese set in init, and does so before the page is created so that its
        // texts start out in this language.
        PosLocaleController::useConfiguredCode(language);
        PosInvoicePreviewScreen *page = open(sampleArgs());
        QTest::mouseClick(find<QPushButton>(page, "preview-pdf"), Qt::LeftButton);
        QTRY_COMPARE(m_fakes.printing->shareTitles.size(), 1);
        QCOMPARE(m_fakes.printing->shareTitles.constFirst(), title);
    }

    // The desktop's sharing: the file chosen is written; a missing viewer fails nothing.
    void desktopSharingKeepsTheSavedFile_data()
    {
        QTest::addColumn<std::optional<QString>>("chosen");
        QTest::addColumn<bool>("viewer");
        QTest::addColumn<std::optional<PdfShareOutcome>>("expected");
        const QString path = QStringLiteral("/home/ana/Documentos/pos_FS_A_12.pdf");
        QTest::newRow("opened") << std::optional(path) << true << std::optional(PdfShareOutcome{path, true});
        QTest::newRow("no viewer") << std::optional(path) << false << std::optional(PdfShareOutcome{path, false});
        // Cancelling the dialog gives an empty outcome and not an error: the test still requires
        // the task itself to succeed.
        QTest::newRow("cancelled") << std::optional<QString>() << true << std::optional<PdfShareOutcome>();
    }
    void desktopSharingKeepsTheSavedFile()
    {
        QFETCH(std::optional<QString>, chosen);
        QFETCH(bool, viewer);
        QFETCH(std::optional<PdfShareOutcome>, expected);
        m_fakes.fileChooser->nextSavePath = chosen;
        m_fakes.urlLauncher->succeed = viewer;
        // The real desktop class runs here, with only the file chooser and the program launcher
        // beneath it faked.
        DesktopPrinting printing;
        const auto shared = awaitTask(
            printing.sharePdf(QByteArrayLiteral("%PDF-1.4"), QStringLiteral("pos_FS_A_12.pdf"), QStringLiteral("PDF speichern")));
        QVERIFY2(shared.ok(), shared.what().c_str());
        // The save dialog carries the caller's title, in the caller's language.
        QCOMPARE(m_fakes.fileChooser->saveDialogs.size(), 1);
        QCOMPARE(m_fakes.fileChooser->saveDialogs.constFirst().first, QStringLiteral("PDF speichern"));
        // There are two layers: the task's value, and inside it an optional that is empty when the
        // user cancelled. A mismatch ends the test here, so the dereferences below are reached
        // only with both sides filled.
        QCOMPARE(shared.value->has_value(), expected.has_value());
        if (expected) {
            QCOMPARE((*shared.value)->location, expected->location);
            QCOMPARE((*shared.value)->opened, expected->opened);
            QCOMPARE(m_fakes.fileChooser->saved.size(), 1);
        }
    }

    // An issued total other than the one shown and paid is said in red above the document.
    void issuedTotalOtherThanPaidIsSaid_data()
    {
        QTest::addColumn<std::optional<QString>>("paid");
        QTest::addColumn<QString>("said");
        QTest::newRow("differs") << std::optional<QString>(QStringLiteral("6,80"))
                                 << "O documento emitido tem o total de 9,80, diferente do total pago 6,80.";
        QTest::newRow("same") << std::optional<QString>(QStringLiteral("9,80")) << "";
        // Without a known paid total there is nothing to compare with, so no warning may appear.
        QTest::newRow("not known") << std::optional<QString>() << "";
    }
    void issuedTotalOtherThanPaidIsSaid()
    {
        QFETCH(std::optional<QString>, paid);
        QFETCH(QString, said);
        PosInvoicePreviewArgs args = sampleArgs();
        args.invoice.total = QStringLiteral("9,80");
        args.invoice.paidTotal = paid;
        PosInvoicePreviewScreen *page = open(args);
        // Looked up with findChild and not with find, because in two of the rows the label may
        // rightly be missing, which find would treat as fatal. A missing label and an empty one
        // count the same.
        auto *label = page->findChild<QLabel *>(QStringLiteral("preview-total-mismatch"));
        QCOMPARE(label ? label->text() : QString(), said);
    }

    void secondLanguageRelabelsAtOnce()
    {
        PosInvoicePreviewScreen *page = open(sampleArgs());
        auto *languages = find<QComboBox>(page, "preview-language");
        QCOMPARE(languages->count(), 20);
        QCOMPARE(languages->itemText(0), QStringLiteral("Nenhuma"));
        QVERIFY(blockTexts(page->paper()).contains(QStringLiteral("CLIENTE")));

        // Entries carry the language's number as their data, so the position is looked up from
        // that and then compared with the expected place in the list.
        const int french = languages->findData(int(PosDocumentLanguage::frFr));
        QCOMPARE(french, 7);
        languages->setCurrentIndex(french);
        // Setting the index from code doesn't emit activated(), which Qt reserves for a choice
        // made by the user, so the test emits it itself.
        Q_EMIT languages->activated(french);
        QCOMPARE(page->secondLanguage(), PosDocumentLanguage(PosDocumentLanguage::frFr));
        const QStringList french_texts = blockTexts(page->paper());
        QVERIFY(french_texts.contains(QStringLiteral("CLIENTE / CLIENT")));
        QVERIFY(french_texts.contains(QStringLiteral("Data / Date | 2025-03-07")));

        languages->setCurrentIndex(0);
        Q_EMIT languages->activated(0);
        // contains() on a list compares whole entries, so "CLIENTE / CLIENT" wouldn't pass for
        // "CLIENTE": the heading must really be back to one language.
        QVERIFY(blockTexts(page->paper()).contains(QStringLiteral("CLIENTE")));
        QVERIFY(!blockTexts(page->paper()).contains(QStringLiteral("CLIENTE / CLIENT")));
    }

    void printPopsWithTrue()
    {
        FakeTcpPrinter printer;
        storePrinter(printer.address(), PrinterPaperSize::mm58);
        auto pushed = std::make_shared<Pushed>();
        PosInvoicePreviewScreen *page = open(sampleArgs(), pushed);
        // The page is deleted after it is popped, and the QPointer turns null when that happens.
        // The button pointers belong to the page and must not be used once `done` is set.
        QPointer<PosInvoicePreviewScreen> guard(page);
        auto *print = find<QPushButton>(page, "preview-print");
        auto *pdf = find<QPushButton>(page, "preview-pdf");
        QTest::mouseClick(print, Qt::LeftButton);
        // A running print disables only the print button.
        QVERIFY(page->printing());
        QVERIFY(!print->isEnabled());
        QVERIFY(pdf->isEnabled());
        QTest::mouseClick(pdf, Qt::LeftButton);
        QTRY_VERIFY(pushed->done);
        QVERIFY(pushed->result.has_value());
        QCOMPARE(pushed->result->toBool(), true);
        QTRY_COMPARE(printer.tickets.size(), 1);
        QVERIFY(printer.tickets.constFirst().contains("FS A/12"));
        QCOMPARE(m_fakes.printing->shared.size(), 1);
        // The page may be deleted a little later than the push returns, so its end is awaited.
        QTRY_VERIFY(!guard);
    }

    // No printer is stored, so printing fails. The failure is reported, the button becomes usable
    // again and the page stays open, so the user can retry without losing the document.
    void printWithoutPrinterStays()
    {
        auto pushed = std::make_shared<Pushed>();
        PosInvoicePreviewScreen *page = open(sampleArgs(), pushed);
        auto *print = find<QPushButton>(page, "preview-print");
        QTest::mouseClick(print, Qt::LeftButton);
        QTRY_COMPARE(SnackBar::currentText(page),
                     QStringLiteral("Falha ao imprimir: Configure a impressora antes de imprimir."));
        QTRY_VERIFY(print->isEnabled());
        QVERIFY(!page->printing());
        QVERIFY(!pushed->done);
        QCOMPARE(m_navigator->currentPage(), page);
    }

    void emailPillFollowsTheSending()
    {
        auto gate = std::make_unique<MailGate>();
        PosInvoicePreviewArgs args = sampleArgs();
        QPointer<MailGate> gatePointer(gate.get());
        // The lambda is no coroutine itself; it hands its pointer to gatedSend as an argument. The
        // coroutine keeps that copy in its own frame and doesn't depend on the lambda staying
        // alive.
        args.sendByEmail = [gatePointer](PosInvoiceMailPage *page) { return gatedSend(page, gatePointer); };
        PosInvoicePreviewScreen *page = open(std::move(args));
        // Chosen before the click, since gatedSend notes the language as soon as it starts.
        page->setSecondLanguage(PosDocumentLanguage::enGb);
        auto *email = find<QPushButton>(page, "preview-email");
        QCOMPARE(email->text(), QStringLiteral("Enviar por email"));
        QVERIFY(email->isEnabled());
        QTest::mouseClick(email, Qt::LeftButton);
        // A filled `pdf` means the flow now waits at the gate, so the "sending" state holds still
        // while it is checked.
        QTRY_VERIFY(!gate->pdf.isEmpty());
        QCOMPARE(email->text(), QStringLiteral("A enviar…"));
        QVERIFY(!email->isEnabled());
        QVERIFY(find<QPushButton>(page, "preview-print")->isEnabled());
        // A second click while sending must not start a second flow; the run counter stays at 1.
        QTest::mouseClick(email, Qt::LeftButton);
        QCOMPARE(gate->runs, 1);
        QCOMPARE(gate->fileName, QStringLiteral("pos_FS_A_12.pdf"));
        QCOMPARE(gate->language, PosDocumentLanguage(PosDocumentLanguage::enGb));
        Q_EMIT gate->released();
        QTRY_VERIFY(email->isEnabled());
        QCOMPARE(email->text(), QStringLiteral("Enviar por email"));
    }

    // sampleArgs leaves the mail function empty, and with nothing to call the button must be
    // disabled from the start.
    void emailPillWithoutFlowIsDisabled()
    {
        PosInvoicePreviewScreen *page = open(sampleArgs());
        QVERIFY(!find<QPushButton>(page, "preview-email")->isEnabled());
    }

    // The screen must leave out the same parts of a delivery note as the PDF does: totals and
    // taxes disappear, quantities and the document code stay.
    void deliveryNoteOnScreenHasNoTotals()
    {
        PosInvoicePreviewArgs args = sampleArgs();
        args.invoice = ReceiptSamples::deliveryNote();
        PosInvoicePreviewScreen *page = open(std::move(args));
        const QString all = blockTexts(page->paper()).join(QLatin1Char('\n'));
        QVERIFY(!all.contains(QStringLiteral("TOTAL EUR")));
        QVERIFY(!all.contains(QStringLiteral("RESUMO DE IMPOSTOS")));
        QVERIFY(all.contains(QStringLiteral("Qtd.: 2,00")));
        QVERIFY(all.contains(QStringLiteral("atcud:JJ3K7PLM-123")));
    }
};

// MailGate and the test class both have Q_OBJECT in this source file, so the moc output included
// below has to come after their definitions.
QTEST_MAIN(TestInvoicePreviewScreen)
#include "tst_invoice_preview_screen.moc"
