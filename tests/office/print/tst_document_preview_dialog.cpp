// The document preview: the PDF fetch and its failures, the browser button, the recipient list
// and its retry, and a whole print that never lets the session id into the log.
#include "await_task.h"
#include "core/errors/quenzor_exception.h"
#include "core/texts/pos_locale_controller.h"
#include "fake_backend.h"
#include "fake_plugins.h"
#include "office/print/document_preview_dialog.h"
#include "office/print/document_preview_native.h"
#include "office/print/document_print.h"
#include "office/print/fiscal_print.h"
#include "platform/async/shared_outcome.h"
#include "platform/plugins/pdf_check.h"
#include "platform/seams.h"
#include "platform/ui/navigator.h"
#include "shown_pdf.h"
#include "written_pdf.h"

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMutex>
#include <QPageSize>
#include <QPdfDocument>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace std::chrono_literals;

namespace {

// The replies the fake server can give. Test tables carry them as int, and servedReply turns each
// into a reply.
enum class Served {
    pdf,
    pdfMagicOnly,
    threeBytes,
    wrongFourthByte,
    html,
    notFoundWithPdf,
    held,
    tooLarge,
    tooLargeChunked,
};

// The limit the two large replies go past: one announces its length, the other comes in pieces.
constexpr qint64 previewTestLimit = 64 * 1024;

// Builds the reply for one case. The bad replies are each wrong in as few ways as possible, so a
// test that refuses one shows which rule refused it.
SoapReply servedReply(Served served)
{
    switch (served) {
    case Served::pdf:
        return SoapReply{200, writtenPdf(3), "application/pdf"};
    case Served::pdfMagicOnly:
        // Just the four leading bytes, with no document behind them. The preview is expected to
        // accept it, so the state "shown" alone does not prove that pages could be read.
        return SoapReply{200, "%PDF", "application/pdf"};
    case Served::threeBytes:
        return SoapReply{200, "%PD", "application/pdf"};
    case Served::wrongFourthByte:
        // The first eight bytes of a written PDF are swapped for a header with a wrong fourth
        // letter. The rest is left as written, so only the leading bytes can cause the refusal.
        return SoapReply{200, "%PDX-1.4\n" + writtenPdf(1).mid(8), "application/pdf"};
    case Served::html:
        return SoapReply{200, "<html><body>Erro interno</body></html>", "text/html"};
    case Served::notFoundWithPdf:
        // The body is a whole PDF, so only the status can cause the refusal.
        return SoapReply{404, writtenPdf(1), "application/pdf"};
    case Served::tooLarge:
        // Nine bytes of header plus 65536 blanks make 65545, nine more than the limit.
        return SoapReply{200, "%PDF-1.4\n" + QByteArray(previewTestLimit, ' '), "application/pdf"};
    case Served::tooLargeChunked: {
        SoapReply reply{200, "%PDF-1.4\n", "application/pdf"};
        // Eight pieces of 16384 bytes come to 131072, twice the limit. With the nine bytes sent
        // first, the limit is already passed at the fourth piece, so the download can be ended
        // before the last one.
        for (int i = 0; i < 8; ++i) {
            reply.chunks.append({0, QByteArray(previewTestLimit / 4, ' ')});
        }
        return reply;
    }
    case Served::held: {
        SoapReply reply{200, writtenPdf(1), "application/pdf"};
        // Keeps the server from answering, so the view's own deadline has to end the wait. The
        // test lets the request go later with releaseHeld.
        reply.hold = true;
        return reply;
    }
    }
    return {};
}

// 434 bytes whose page list names itself as its own child: PDFium reads it for 30 s and more.
QByteArray pageTreeLoopPdf()
{
    QFile file(QFINDTESTDATA(QStringLiteral("office/fixtures/pdf_page_tree_loop.pdf")));
    // A file that cannot be opened gives an empty array, which the size comparison in
    // pdfTheEngineKeepsReading catches before the bytes are served.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The PDF check programs this process has started and not yet reaped.
int runningPdfChecks()
{
    // Counts through Linux's /proc, where a child that has ended but was not reaped still has its
    // entry. A count of 0 therefore means ended and reaped.
    int count = 0;
    const QString me = QString::number(QCoreApplication::applicationPid());
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        // An entry that is no process, or a process that went away since the listing, has no stat
        // file to open and is passed over.
        if (!stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        // "pid (name) state parent ..."
        const QByteArray line = stat.readAll();
        // The name may itself contain brackets or blanks, so the fields are counted from the last
        // closing bracket.
        const qsizetype close = line.lastIndexOf(')');
        // Skips the bracket and the blank after it. From "12 (name) S 7 ..." this leaves "S" at
        // index 0 and the parent "7" at index 1.
        const QList<QByteArray> after = line.mid(close + 2).split(' ');
        // Linux cuts this name to 15 characters; the program's 14 fit, so the whole name can be
        // compared. The parent check leaves out programs started by another test process running
        // at the same time.
        count += line.contains("(kivo_pdf_check)") && after.size() > 1 && after.at(1) == me.toLatin1() ? 1 : 0;
    }
    return count;
}

// The longest stretch the event loop went without running a timer, while it is alive.
class EventLoopGaps : public QObject
{
public:
    EventLoopGaps()
    {
        m_sinceTick.start();
        // Gaps are measured in steps of about 20 ms, far finer than the 2000 ms the test allows.
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            // restart() returns the time since the last tick and starts the next stretch in the
            // same call, so no time falls between two measurements.
            m_longest = std::max(m_longest, m_sinceTick.restart());
            ++m_ticks;
        });
        m_timer.start();
    }
    // Counts the stretch still running as well: a block that has just ended may not have been
    // followed by a tick yet and would otherwise go unseen.
    qint64 longest() const { return std::max(m_longest, m_sinceTick.elapsed()); }
    int ticks() const { return m_ticks; }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_longest = 0;
    int m_ticks = 0;
};

// Counts the downloads of the PDF, so a test can show that redrawing or retrying did not fetch it
// again.
int printRequests(const FakeBackend &backend)
{
    int count = 0;
    for (const auto &request : backend.requests()) {
        count += request.method == "GET" && request.path.startsWith("/print") ? 1 : 0;
    }
    return count;
}

// Takes the shared pointer by value, so the waiting coroutine keeps the outcome alive even after
// the dialog that started it is gone.
QCoro::Task<QStringList> heldRecipients(std::shared_ptr<Async::SharedOutcome<QStringList>> outcome)
{
    co_return co_await outcome->wait();
}

QCoro::Task<QStringList> failingRecipients()
{
    throw QuenzorException(QStringLiteral("A entidade não existe."), QStringLiteral("SERVICE_ERROR"), true);
    // Never reached, but it makes this function a coroutine. Without it the exception would leave
    // the call itself instead of being stored in the task and thrown where the task is awaited.
    co_return QStringList{};
}

} // namespace

class TestDocumentPreviewDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        FakeBackend::trustTestCertificateAuthority();
        // The sentences compared below are Portuguese unless a test picks another language, so the
        // outcome must not depend on the machine's locale.
        DeviceLocale::setForTesting(QStringLiteral("pt-PT"));
        m_plugins.install();
    }

    void init()
    {
        // The launcher is shared by all tests of the class, so the addresses and the failure
        // setting of the test before have to go.
        m_plugins.urlLauncher->launched.clear();
        m_plugins.urlLauncher->succeed = true;
    }

    void cleanup()
    {
        // These overrides are global. QtTest calls cleanup() after a failed test too, so a short
        // deadline or a small limit cannot spill into the next one.
        setPdfReadDeadlineForTesting(std::nullopt);
        setDocumentPdfDeadlineForTesting(std::nullopt);
        setDocumentPdfMaximumBytesForTesting(std::nullopt);
        PosLocaleController::followDevice();
    }

    void pdfFetch_data()
    {
        // The enum is not registered with Qt's type system, so the table carries it as int and the
        // test casts it back.
        QTest::addColumn<int>("served");
        QTest::addColumn<bool>("shown");
        QTest::newRow("a PDF of three pages") << int(Served::pdf) << true;
        // Passes on its four leading bytes; the row below, one byte shorter, fails.
        QTest::newRow("%PDF alone passes") << int(Served::pdfMagicOnly) << true;
        QTest::newRow("three bytes") << int(Served::threeBytes) << false;
        QTest::newRow("wrong fourth byte") << int(Served::wrongFourthByte) << false;
        QTest::newRow("HTML with 200") << int(Served::html) << false;
        QTest::newRow("404 with a PDF") << int(Served::notFoundWithPdf) << false;
        QTest::newRow("no reply before the deadline") << int(Served::held) << false;
        QTest::newRow("past the size limit") << int(Served::tooLarge) << false;
        QTest::newRow("past the size limit in pieces") << int(Served::tooLargeChunked) << false;
    }

    void pdfFetch()
    {
        QFETCH(int, served);
        QFETCH(bool, shown);
        // Only the held reply meets a short deadline: a loaded machine may take longer than
        // that to hand over a real answer.
        if (Served(served) == Served::held) {
            setDocumentPdfDeadlineForTesting(300ms);
        }
        const bool tooLarge = Served(served) == Served::tooLarge || Served(served) == Served::tooLargeChunked;
        if (tooLarge) {
            setDocumentPdfMaximumBytesForTesting(previewTestLimit);
        }
        FakeBackend backend;
        const SoapReply reply = servedReply(Served(served));
        backend.onPath(QStringLiteral("/print"), [reply](const FakeBackend::Request &) { return reply; });
        NativePdfPreview view(backend.url(QStringLiteral("/print?s=1&d=2")));
        view.resize(600, 800);
        view.show();
        // Waits for the end of loading, whichever way it goes, so that a wrong result shows up in
        // the comparisons below and not as a timeout.
        QTRY_VERIFY(view.state() != NativePdfPreview::State::loading);
        auto *failure = view.findChild<QLabel *>(QStringLiteral("pdfFailure"));
        QVERIFY(failure);
        // The failure label exists in both outcomes and only its visibility changes. isVisible()
        // also needs the view itself to be shown, which happened above.
        QCOMPARE(failure->isVisible(), !shown);
        QCOMPARE(view.state(), shown ? NativePdfPreview::State::shown : NativePdfPreview::State::failed);
        if (tooLarge) {
            // The limit of 65536 bytes is written as 64 kB, so the sentence counts 1024 bytes to
            // the kilobyte. It names the size, where the other failures share one general
            // sentence.
            QCOMPARE(failure->text(), QStringLiteral("O PDF tem mais de 64 kB e não é mostrado aqui: abra-o no navegador."));
        } else if (!shown) {
            QCOMPARE(failure->text(), QStringLiteral("Não foi possível carregar o PDF neste momento."));
        }
        // Only this reply has pages to count. The bare "%PDF" reply is shown as well, but nothing
        // is claimed about its document.
        if (Served(served) == Served::pdf) {
            QTRY_COMPARE(shownPdfDocument(&view)->status(), QPdfDocument::Status::Ready);
            QCOMPARE(shownPdfDocument(&view)->pageCount(), 3);
        }
        // Drawn again, hidden and shown again: still the one download.
        view.repaint();
        view.hide();
        view.show();
        view.repaint();
        QCOMPARE(printRequests(backend), 1);
        // In the held row this answers a request the view gave up on at its deadline. In the other
        // rows the server is holding nothing.
        backend.releaseHeld(SoapReply{200, "%PDF", "application/pdf"});
    }

    // A PDF the engine keeps reading: the sentence comes at the read deadline, the event loop runs
    // all the while, and the next PDF still shows (nothing of the first is left holding the engine).
    void pdfTheEngineKeepsReading_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("Portuguese") << QStringLiteral("pt_PT") << QStringLiteral(
            "O PDF demora demasiado a abrir e não é mostrado aqui: abra-o no navegador.");
        QTest::newRow("English") << QStringLiteral("en_GB") << QStringLiteral(
            "The PDF takes too long to open and is not shown here: open it in the browser.");
    }

    void pdfTheEngineKeepsReading()
    {
        QFETCH(QString, language);
        QFETCH(QString, sentence);
        const QByteArray loop = pageTreeLoopPdf();
        QCOMPARE(loop.size(), 438);
        // The test accepts a failure from 475 ms on, which is 95 % of this value.
        constexpr auto readDeadline = 500ms;
        setPdfReadDeadlineForTesting(readDeadline);
        FakeBackend backend;
        // One path serves both views: the query d=loop gets the endless file, the second view's
        // d=2 gets the PDF of three pages.
        backend.onPath(QStringLiteral("/print"), [loop](const FakeBackend::Request &request) {
            return request.path.contains("d=loop") ? SoapReply{200, loop, "application/pdf"} : servedReply(Served::pdf);
        });
        NativePdfPreview view(backend.url(QStringLiteral("/print?s=1&d=loop")));
        // The language is set on the widget here, while the tests further down set it through
        // PosLocaleController; the sentence has to follow either.
        view.setLocale(QLocale(language));
        view.resize(600, 800);
        // Starts before the view is shown, so download, check and failure all fall inside the
        // measured time. It stays alive for the second view as well.
        EventLoopGaps gaps;
        QElapsedTimer waited;
        waited.start();
        view.show();
        // Waits longer than the 10000 ms allowed below, so a read that ends late is reported with
        // its time and not just as a wait that ran out.
        QTRY_VERIFY_WITH_TIMEOUT(view.state() != NativePdfPreview::State::loading, 20000);
        QCOMPARE(view.state(), NativePdfPreview::State::failed);
        QCOMPARE(view.findChild<QLabel *>(QStringLiteral("pdfFailure"))->text(), sentence);
        // No page view may be left behind after a failure, since it would hold a document of the
        // unfinished read.
        QVERIFY(!view.findChild<QWidget *>(QStringLiteral("pdfView")));
        // The deadline is a coarse timer, which may end up to 5 % early.
        QVERIFY2(waited.elapsed() >= readDeadline.count() * 95 / 100, "the sentence came before the deadline");
        QVERIFY2(waited.elapsed() < 10000, qPrintable(QStringLiteral("%1 ms").arg(waited.elapsed())));
        // At 20 ms a tick, 500 ms leave room for about 25. Asking for more than five makes sure
        // the measuring timer really ran, so the gap check below means something.
        QVERIFY(gaps.ticks() > 5);
        QVERIFY2(gaps.longest() < 2000, qPrintable(QStringLiteral("the event loop stood %1 ms").arg(gaps.longest())));
        // The sentence may show before the check program is gone, so its end is waited for
        // separately.
        QTRY_COMPARE(runningPdfChecks(), 0);

        // A second view in the same process: a read still holding the engine would keep this one
        // from reaching "Ready".
        NativePdfPreview next(backend.url(QStringLiteral("/print?s=1&d=2")));
        next.resize(600, 800);
        next.show();
        QTRY_COMPARE_WITH_TIMEOUT(next.state(), NativePdfPreview::State::shown, 20000);
        QTRY_COMPARE(shownPdfDocument(&next)->status(), QPdfDocument::Status::Ready);
        QCOMPARE(shownPdfDocument(&next)->pageCount(), 3);
        QVERIFY2(gaps.longest() < 2000, qPrintable(QStringLiteral("the event loop stood %1 ms").arg(gaps.longest())));
    }

    // The preview closed while the engine reads: the read is still ended at its deadline, and
    // its end touches nothing of the view.
    void closedWhileTheEngineReads()
    {
        // Long enough to see the check program running and delete the view before the deadline
        // ends the read.
        setPdfReadDeadlineForTesting(1500ms);
        const QByteArray loop = pageTreeLoopPdf();
        FakeBackend backend;
        backend.onPath(QStringLiteral("/print"), [loop](const FakeBackend::Request &) {
            return SoapReply{200, loop, "application/pdf"};
        });
        QWidget window;
        auto *view = new NativePdfPreview(backend.url(QStringLiteral("/print")), &window);
        window.show();
        // Makes sure the read is under way. Deleting the view any earlier would only test a
        // download that was broken off.
        QTRY_COMPARE_WITH_TIMEOUT(runningPdfChecks(), 1, 10000);
        // Deleted directly, not with deleteLater(), so whatever the read reports from here on
        // finds no view.
        delete view;
        // With the view gone, the program can only disappear if ending and reaping it does not
        // depend on the view.
        QTRY_COMPARE_WITH_TIMEOUT(runningPdfChecks(), 0, 10000);
    }

    // The size sentence is the screen's, in its language, the size written its way.
    void tooLargeReadsInTheScreensLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Portuguese") << "pt_PT" << "O PDF tem mais de 64 kB e não é mostrado aqui: abra-o no navegador.";
        QTest::newRow("English") << "en" << "The PDF is larger than 64 kB and is not shown here: open it in the browser.";
    }

    void tooLargeReadsInTheScreensLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, expected);
        // Set before the view is built. cleanup() goes back to the device's language afterwards.
        PosLocaleController::useConfiguredCode(language);
        setDocumentPdfMaximumBytesForTesting(previewTestLimit);
        FakeBackend backend;
        // Only the announced length passes the limit here; pdfFetch covers the reply that comes in
        // pieces.
        const SoapReply reply = servedReply(Served::tooLarge);
        backend.onPath(QStringLiteral("/print"), [reply](const FakeBackend::Request &) { return reply; });
        NativePdfPreview view(backend.url(QStringLiteral("/print")));
        view.show();
        QTRY_COMPARE(view.state(), NativePdfPreview::State::failed);
        QCOMPARE(view.findChild<QLabel *>(QStringLiteral("pdfFailure"))->text(), expected);
    }

    // A reply that is no PDF reads in the screen's language too.
    void aFailedDownloadReadsInTheScreensLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        // Neither German nor Irish is the device language set in initTestCase, so a sentence that
        // ignored the chosen language would come out in Portuguese and fail.
        QTest::newRow("German") << "de" << "Das PDF konnte gerade nicht geladen werden.";
        QTest::newRow("Irish") << "ga" << "Níorbh fhéidir an PDF a lódáil faoi láthair.";
    }

    void aFailedDownloadReadsInTheScreensLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, expected);
        PosLocaleController::useConfiguredCode(language);
        FakeBackend backend;
        // Status 200 with an HTML body: the download itself succeeds, and the content is what
        // makes it fail.
        const SoapReply reply = servedReply(Served::html);
        backend.onPath(QStringLiteral("/print"), [reply](const FakeBackend::Request &) { return reply; });
        NativePdfPreview view(backend.url(QStringLiteral("/print")));
        view.show();
        QTRY_COMPARE(view.state(), NativePdfPreview::State::failed);
        QCOMPARE(view.findChild<QLabel *>(QStringLiteral("pdfFailure"))->text(), expected);
    }

    void browserButtonHandsTheExactAddress()
    {
        FakeBackend backend;
        backend.onPath(QStringLiteral("/print"), [](const FakeBackend::Request &) { return servedReply(Served::pdf); });
        // The session value carries an encoded "&" and "+", the last value a bare "+". Decoding
        // and encoding the address again could split the first or change the second, so it is
        // built from encoded bytes and compared encoded.
        const QUrl address = QUrl::fromEncoded("https://127.0.0.1:" + QByteArray::number(backend.port())
                                               + "/print?s=S%261%2B2&e=x&r=A+B");
        // The last argument is an empty recipient loader, so nothing but the PDF and the button is
        // at work.
        DocumentPreviewDialog dialog(address, {}, {});
        dialog.show();
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("openInBrowser")), Qt::LeftButton);
        QTRY_COMPARE(m_plugins.urlLauncher->launched.size(), 1);
        QCOMPARE(m_plugins.urlLauncher->launched.first().toEncoded(), address.toEncoded());
        // The notice belongs to a failed launch, so after a successful one it has to stay hidden.
        QVERIFY(!dialog.findChild<QLabel *>(QStringLiteral("previewNotice"))->isVisible());
    }

    void failedLaunchNoticeClearedByPickingARecipient()
    {
        m_plugins.urlLauncher->succeed = false;
        FakeBackend backend;
        backend.onPath(QStringLiteral("/print"), [](const FakeBackend::Request &) { return servedReply(Served::pdf); });
        DocumentPreviewDialog dialog(backend.url(QStringLiteral("/print")), {}, [] {
            // The list is passed as a parameter and not captured: the coroutine frame keeps its
            // own copy, while a closure made for this one call would be gone after it.
            return [](QStringList list) -> QCoro::Task<QStringList> { co_return list; }(
                       {"b@x.pt", "not valid", "A@x.pt", "a@X.PT"});
        });
        dialog.show();
        auto *notice = dialog.findChild<QLabel *>(QStringLiteral("previewNotice"));
        auto *box = dialog.findChild<QComboBox *>(QStringLiteral("recipientBox"));
        QTRY_VERIFY(!dialog.loadingRecipients());
        QCOMPARE(dialog.recipients(), (QStringList{"b@x.pt", "A@x.pt"}));
        QCOMPARE(box->count(), 2);
        // Nothing is chosen in advance; the user has to pick a recipient.
        QVERIFY(!dialog.selectedRecipient());

        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("openInBrowser")), Qt::LeftButton);
        QTRY_VERIFY(notice->isVisible());
        QCOMPARE(notice->text(), QStringLiteral("Não foi possível abrir o navegador para a impressão."));

        // Picking an entry is what clears the notice, with no second launch needed. Index 1 is the
        // second address of the cleaned list.
        box->setCurrentIndex(1);
        QCOMPARE(dialog.selectedRecipient().value_or(QString()), QStringLiteral("A@x.pt"));
        QVERIFY(!notice->isVisible());
    }

    void loaderFailureShowsErrorAndRetry()
    {
        FakeBackend backend;
        backend.onPath(QStringLiteral("/print"), [](const FakeBackend::Request &) { return servedReply(Served::pdf); });
        // Counts how often the dialog asks its loader. The lambda refers to it, so it is declared
        // before the dialog and outlives it.
        int calls = 0;
        // Stays open until the test completes it, which gives the test time to look at the dialog
        // while the retry is running.
        auto second = std::make_shared<Async::SharedOutcome<QStringList>>();
        DocumentPreviewDialog dialog(backend.url(QStringLiteral("/print")), {}, [&calls, second] {
            // The first call fails and the later ones wait for the held outcome.
            return ++calls == 1 ? failingRecipients() : heldRecipients(second);
        });
        dialog.show();
        auto *error = dialog.findChild<QLabel *>(QStringLiteral("recipientError"));
        auto *retry = dialog.findChild<QPushButton *>(QStringLiteral("retryRecipients"));
        auto *progress = dialog.findChild<QProgressBar *>(QStringLiteral("recipientProgress"));
        auto *box = dialog.findChild<QComboBox *>(QStringLiteral("recipientBox"));
        QTRY_VERIFY(error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("A entidade não existe."));
        QVERIFY(retry->isVisible());
        QVERIFY(!progress->isVisible());
        QVERIFY(dialog.recipients().isEmpty());
        // The PDF loads on its own: failed recipients must not keep it from being shown.
        QTRY_COMPARE(dialog.pdfView()->state(), NativePdfPreview::State::shown);

        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_VERIFY(progress->isVisible());
        // The old error has to go as soon as the retry starts, not when it ends, and the box stays
        // locked so nobody picks from a list about to be replaced.
        QVERIFY(!error->isVisible());
        QVERIFY(!box->isEnabled());
        second->succeed(QStringList{"ana@x.pt"});
        QTRY_VERIFY(!progress->isVisible());
        QVERIFY(box->isEnabled());
        QCOMPARE(dialog.recipients(), QStringList{"ana@x.pt"});
        // One call when the dialog opened and one for the click: the dialog does not retry by
        // itself.
        QCOMPARE(calls, 2);
        // The recipient retry fetched no second PDF.
        QCOMPARE(printRequests(backend), 1);
    }

    void statementListsNoRecipients()
    {
        FakeBackend backend;
        backend.onPath(QStringLiteral("/print"), [](const FakeBackend::Request &) { return servedReply(Served::pdf); });
        // An empty loader means there is nothing to load, so neither progress nor an error may
        // appear.
        DocumentPreviewDialog dialog(backend.url(QStringLiteral("/print")), {}, {});
        dialog.show();
        QVERIFY(!dialog.findChild<QProgressBar *>(QStringLiteral("recipientProgress"))->isVisible());
        QVERIFY(!dialog.findChild<QLabel *>(QStringLiteral("recipientError"))->isVisible());
        QCOMPARE(dialog.findChild<QComboBox *>(QStringLiteral("recipientBox"))->count(), 0);
        QVERIFY(!dialog.findChild<QPushButton *>(QStringLiteral("sendEmail"))->isEnabled());
        auto *unavailable = dialog.findChild<QLabel *>(QStringLiteral("emailUnavailable"));
        QVERIFY(unavailable->isVisible());
        QCOMPARE(unavailable->text(), QStringLiteral("Envio de e-mail ainda não disponível nesta ligação."));
    }

    // Closed while the recipients load: "Fechar" ends the wait, and the late answer is dropped.
    void closedWhileLoading()
    {
        FakeBackend backend;
        backend.onPath(QStringLiteral("/print"), [](const FakeBackend::Request &) { return servedReply(Served::pdf); });
        QWidget window;
        Navigator navigator(&window);
        navigator.resetTo(new QLabel(QStringLiteral("home")));
        window.show();
        // Nothing completes this before the dialog is closed, so the load is certain to be pending
        // at the click.
        auto late = std::make_shared<Async::SharedOutcome<QStringList>>();
        // Shared with the coroutine below, so its frame can still write the flag if it ends after
        // this function has returned.
        auto closed = std::make_shared<bool>(false);
        // Task and flag are passed as parameters because the lambda object goes away at the end of
        // this statement, while the coroutine frame lives on until the preview closes.
        [](QCoro::Task<void> task, std::shared_ptr<bool> done) -> QCoro::Task<void> {
            co_await std::move(task);
            *done = true;
        }(showDocumentPreview(navigator.currentPage(), backend.url(QStringLiteral("/print")),
                              [late] { return heldRecipients(late); }),
          closed);
        // The task runs at once up to its first wait, so the dialog already exists here. The
        // QPointer becomes null when the dialog is deleted, which the test waits for below.
        QPointer<DocumentPreviewDialog> dialog = window.findChild<DocumentPreviewDialog *>();
        QVERIFY(dialog);
        QVERIFY(dialog->loadingRecipients());
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("closePreview")), Qt::LeftButton);
        QTRY_VERIFY(*closed);
        QTRY_VERIFY(!dialog);
        // The late answer resumes the load of a dialog that is gone: nothing may touch it.
        late->succeed(QStringList{"ana@x.pt"});
        // Two rounds of the event loop give the resumed load time to run to its end, so that a use
        // of the deleted dialog would happen inside this test.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        // Only the home page is left, so closing took the preview's own route with it.
        QCOMPARE(navigator.routeCount(), 1);
    }

    // Each opener shows its own address form and its own recipients, and ends cleanly when the
    // preview closes (the loaders it hands over are released once, with the dialog).
    void openers_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QByteArray>("queryStart");
        QTest::addColumn<QStringList>("recipients");
        // Session S1, company x, type FT and document 12 from the descriptor, in exactly this
        // order. The entity's address comes before the user's.
        QTest::newRow("document") << "document" << QByteArray("s=S1&e=x&t=FT&d=12&")
                                  << QStringList{"ana@x.pt", "me@x.pt"};
        // The statement opener gets no lookup and lists nobody, though the descriptor holds a user
        // address.
        QTest::newRow("statement") << "statement" << QByteArray("m=debt&c=PT&s=S1&e=x&p=PT&u=demo&ent=C1&")
                                   << QStringList{};
        // The same two addresses as for the document, the other way round: the fiscal loader puts
        // the user's first.
        QTest::newRow("fiscal document") << "fiscal" << QByteArray("m=fiscal-document&d=12&s=S1&e=x&u=demo&")
                                         << QStringList{"me@x.pt", "ana@x.pt"};
    }

    void openers()
    {
        QFETCH(QString, opener);
        QFETCH(QByteArray, queryStart);
        QFETCH(QStringList, recipients);
        FakeBackend backend;
        backend.onPath(QStringLiteral("/print"), [](const FakeBackend::Request &) { return servedReply(Served::pdf); });
        QWidget window;
        Navigator navigator(&window);
        navigator.resetTo(new QLabel(QStringLiteral("home")));
        window.show();
        // One descriptor has the fields of all three openers, so each has to pick its own. The
        // server address goes in without a query, because the opener adds that itself.
        const Row descriptor{{"Servidor", backend.url(QStringLiteral("/print")).toString(QUrl::RemoveQuery)},
                             {"Sessao", "S1"}, {"Empresa", "x"}, {"Pais", "PT"}, {"Codigo_Lingua", "PT"},
                             {"Relatorio", "Fatura"}, {"Documento", "12"}, {"Tipo_Documento", "FT"},
                             {"Utilizador", "demo"}, {"Entidade", "C1"}, {"Data_Inicio", "2026-01-01"},
                             {"Data_Fim", "2026-12-31"}, {"Moeda", "EUR"}, {"Morada", "1"},
                             {"E_Mail_Utilizador", "me@x.pt"}};
        // Captures nothing, so it can be a coroutine itself. Actions it does not know, such as the
        // contact query, get no rows.
        const DocumentQuery lookup = [](QString action, QString query) -> QCoro::Task<Rows> {
            if (action == u"Fiscal.Document.Print.Query" && query == u"12") {
                co_return Rows{Row{{"Entidade", "C1"}, {"E_Mail_Utilizador", "me@x.pt"}}};
            }
            if (action == u"Entity.Read") {
                co_return Rows{Row{{"E_Mail", "ana@x.pt"}}};
            }
            co_return Rows{};
        };
        // The opener starts here and not when the task is awaited, so the dialog is already up
        // when the lines below look for it.
        QCoro::Task<void> task = opener == u"document" ? openDocumentPrint(navigator.currentPage(), descriptor, lookup)
                                 : opener == u"statement" ? openDebtPrint(navigator.currentPage(), descriptor)
                                                           : openFiscalPrint(navigator.currentPage(), descriptor, lookup);
        auto closed = std::make_shared<bool>(false);
        [](QCoro::Task<void> shown, std::shared_ptr<bool> done) -> QCoro::Task<void> {
            co_await std::move(shown);
            *done = true;
        }(std::move(task), closed);
        QPointer<DocumentPreviewDialog> dialog = window.findChild<DocumentPreviewDialog *>();
        QVERIFY(dialog);
        QTRY_COMPARE(dialog->pdfView()->state(), NativePdfPreview::State::shown);
        // The recipients load apart from the PDF, so a PDF on screen does not mean that the list
        // is complete.
        QTRY_VERIFY(!dialog->loadingRecipients());
        QCOMPARE(dialog->recipients(), recipients);
        // The first request is the preview's own download. Its raw path is compared, so the order
        // and the encoding of the query count.
        const QByteArray path = backend.requests().first().path;
        QVERIFY2(path.startsWith("/print?" + queryStart), path.constData());
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("closePreview")), Qt::LeftButton);
        QTRY_VERIFY(*closed);
        QTRY_VERIFY(!dialog);
        QCOMPARE(navigator.routeCount(), 1);
    }

    // A whole document print through the workspace's opener: the PDF, the recipients read
    // through the lookup, the browser; the log never holds the session id.
    void printLogsNoSessionId()
    {
        // Messages come from the network and PDF threads too.
        static QMutex capturing;
        // A message handler is a plain function pointer and cannot capture, so the list and its
        // mutex have to be static.
        static QStringList captured;
        // Static data outlives a call, so lines from an earlier run have to go first.
        captured.clear();
        // Replaces the usual output for the length of the print and keeps each line for the check
        // at the end.
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
            const QMutexLocker lock(&capturing);
            captured.append(m);
        });
        const QString sessionId = QStringLiteral("7d0c6a52-secret-session");
        FakeBackend backend;
        backend.onPath(QStringLiteral("/print"), [](const FakeBackend::Request &) { return servedReply(Served::pdf); });
        QWidget window;
        Navigator navigator(&window);
        navigator.resetTo(new QLabel(QStringLiteral("home")));
        window.show();
        const Row descriptor{{"Servidor", backend.url(QStringLiteral("/print")).toString(QUrl::RemoveQuery)},
                             {"Sessao", sessionId}, {"Empresa", "x"}, {"Pais", "PT"}, {"Codigo_Lingua", "PT"},
                             {"Relatorio", "Fatura"}, {"Documento", "12"}, {"Tipo_Documento", "FT"},
                             {"Entidade", "C1"}, {"E_Mail_Utilizador", "me@x.pt"}};
        // The lookup writes to this by reference, so it is declared before the task that calls it.
        QStringList reads;
        auto closed = std::make_shared<bool>(false);
        [](QCoro::Task<void> task, std::shared_ptr<bool> done) -> QCoro::Task<void> {
            co_await std::move(task);
            *done = true;
        }(openDocumentPrint(navigator.currentPage(), descriptor,
                            [&reads](QString action, QString query) -> QCoro::Task<Rows> {
                                // Logged in a plain lambda, which uses the captured reference at
                                // once. The coroutine it returns gets the action as a parameter
                                // and captures nothing, so it does not depend on this closure.
                                reads.append(action + QLatin1Char('|') + query);
                                return [](QString a) -> QCoro::Task<Rows> {
                                    if (a == u"Entity.Read") {
                                        co_return Rows{Row{{"E_Mail", "ana@x.pt"}}};
                                    }
                                    co_return Rows{};
                                }(action);
                            }),
          closed);
        QPointer<DocumentPreviewDialog> dialog = window.findChild<DocumentPreviewDialog *>();
        QVERIFY(dialog);
        QTRY_COMPARE(dialog->pdfView()->state(), NativePdfPreview::State::shown);
        QTRY_COMPARE(dialog->recipients(), (QStringList{"ana@x.pt", "me@x.pt"}));
        // The contact query returned no rows, so no contact method read follows.
        QCOMPARE(reads, (QStringList{"Entity.Read|C1", "Entity.Contact.Query|C1"}));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("openInBrowser")), Qt::LeftButton);
        QTRY_COMPARE(m_plugins.urlLauncher->launched.size(), 1);
        // Proves that the session id really was in the address handed to the browser; otherwise
        // its absence from the log would say nothing.
        QVERIFY(m_plugins.urlLauncher->launched.first().toString().contains(sessionId));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("closePreview")), Qt::LeftButton);
        QTRY_VERIFY(*closed);
        // Put back before the lock below is taken: the mutex is not recursive, so a message logged
        // from this thread while it is held would block in the handler for good.
        qInstallMessageHandler(previous);
        const QMutexLocker lock(&capturing);
        // Checked only after the preview has closed, so the lines of download, recipients, browser
        // and closing are all covered.
        for (const QString &line : captured) {
            QVERIFY2(!line.contains(sessionId), qPrintable(line));
        }
        QCOMPARE(printRequests(backend), 1);
        // The server received the session id too, so the download ran with the real value and
        // still left it out of the log.
        QVERIFY(backend.requests().first().path.contains(sessionId.toUtf8()));
    }

private:
    // One set of fakes for the whole class, installed once in initTestCase; init() resets the
    // launcher before each test.
    FakePlugins m_plugins;
};

// The dialogs and views are widgets and need an application object and a running event loop, which
// this macro's main() sets up before the tests run.
QTEST_MAIN(TestDocumentPreviewDialog)
#include "tst_document_preview_dialog.moc"
