#include "platform/plugins/linux/qt_pdf_pages.h"

#include "await_task.h"
#include "platform/plugins/pdf_check.h"
#include "written_pdf.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>

namespace {
// Width and height of every picture in `file` (not their transparency masks), read by pdfimages.
QList<QSize> pdfPagesPictures(const QString &file)
{
    QProcess list;
    list.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file});
    if (!list.waitForFinished(30000) || list.exitCode() != 0) {
        return {};
    }
    QList<QSize> sizes;
    const QStringList lines = QString::fromLocal8Bit(list.readAllStandardOutput()).split(u'\n');
    for (const QString &line : lines.mid(2)) { // two lines of heading
        const QStringList cells = line.simplified().split(u' ');
        if (cells.size() > 4 && cells.at(2) == QLatin1String("image")) {
            sizes.append(QSize(cells.at(3).toInt(), cells.at(4).toInt()));
        }
    }
    return sizes;
}
// A PDF of `pages` pages read for printing, and a PDF printer writing `printed`.
struct PdfPagesJob
{
    PdfPagesJob(int pages, const QString &file)
        : source(writtenPdf(pages))
        , printed(file)
    {
        buffer.setData(source);
        buffer.open(QIODevice::ReadOnly);
        document.load(&buffer);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        printer.setPageSize(QPageSize(QPageSize::A4));
    }

    QByteArray source;
    QString printed;
    QBuffer buffer;
    QPdfDocument document;
    QPrinter printer{QPrinter::HighResolution};
};

// While alive: the longest stretch the event loop went without a timer, and every print dialog
// it saw answered "print to `file`".
class PrintDialogAnswerer : public QObject
{
public:
    explicit PrintDialogAnswerer(QString file)
        : m_file(std::move(file))
    {
        m_sinceTick.start();
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            m_longest = std::max(m_longest, m_sinceTick.restart());
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<QPrintDialog *>(widget);
                if (dialog && dialog->isVisible()) {
                    ++m_dialogs;
                    dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
                    dialog->printer()->setOutputFileName(m_file);
                    dialog->done(QDialog::Accepted);
                }
            }
        });
        m_timer.start();
    }
    qint64 longest() const { return std::max(m_longest, m_sinceTick.elapsed()); }
    int dialogs() const { return m_dialogs; }

private:
    QString m_file;
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_longest = 0;
    int m_dialogs = 0;
};
} // namespace

class TestQtPdfPages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pagesArePrintedAsPicturesOfAtMost300Dpi_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("printerDpi");
        QTest::addColumn<int>("pictureDpi"); // what an A4 page's picture may hold at most
        QTest::newRow("one page, 1200 dpi printer") << 1 << 1200 << 300;
        QTest::newRow("three pages, 1200 dpi printer") << 3 << 1200 << 300;
        QTest::newRow("300 dpi printer") << 1 << 300 << 300;
        QTest::newRow("150 dpi printer: never finer than the printer") << 2 << 150 << 150;
    }

    void pagesArePrintedAsPicturesOfAtMost300Dpi()
    {
        QFETCH(int, pages);
        QFETCH(int, printerDpi);
        QFETCH(int, pictureDpi);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        PdfPagesJob job(pages, folder.filePath(QStringLiteral("printed.pdf")));
        QCOMPARE(job.document.status(), QPdfDocument::Status::Ready);
        job.printer.setResolution(printerDpi);
        QVERIFY(QtPdfPages::drawPages(job.document, job.printer));
        const QString printed = job.printed;

        QFile file(printed);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QPdfDocument result;
        result.load(&file);
        QCOMPARE(result.pageCount(), pages);
        const QList<QSize> pictures = pdfPagesPictures(printed);
        QCOMPARE(pictures.size(), pages);
        // A4 is 8.27 x 11.69 inches; the picture fits the printable area, so never more.
        const QSize most(qCeil(8.27 * pictureDpi) + 1, qCeil(11.70 * pictureDpi) + 1);
        for (const QSize &picture : pictures) {
            QVERIFY2(picture.width() <= most.width() && picture.height() <= most.height(),
                     qPrintable(QStringLiteral("%1x%2").arg(picture.width()).arg(picture.height())));
            // Not shrunk below what the page needs either (half the resolution would blur text).
            QVERIFY(picture.width() > most.width() * 3 / 4);
        }
    }

    // "Print to file" of the whole document writes the PDF itself (its text stays text); a page
    // range, or a real printer, gets the pages as pictures.
    void printingToAFileKeepsThePdf_data()
    {
        QTest::addColumn<bool>("range");
        QTest::addColumn<bool>("samePdf");
        QTest::newRow("whole document to a file") << false << true;
        QTest::newRow("a page range to a file") << true << false;
    }

    void printingToAFileKeepsThePdf()
    {
        QFETCH(bool, range);
        QFETCH(bool, samePdf);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        PdfPagesJob job(2, folder.filePath(QStringLiteral("printed.pdf")));
        QCOMPARE(job.document.status(), QPdfDocument::Status::Ready);
        if (range) {
            job.printer.setPrintRange(QPrinter::PageRange);
            job.printer.setFromTo(1, 1);
        }
        QVERIFY(QtPdfPages::printPages(job.source, job.document, job.printer));
        QFile file(job.printed);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll() == job.source, samePdf);
        QCOMPARE(pdfPagesPictures(job.printed).isEmpty(), samePdf);
    }

    void cleanup() { setPdfReadDeadlineForTesting(std::nullopt); }

    // A PDF whose page list names itself keeps the engine reading for half a minute: it is read
    // away first, and past the deadline nothing is printed, no dialog asked, the loop ran on.
    void aPdfTooSlowToReadIsNotPrinted()
    {
        using namespace std::chrono_literals;
        setPdfReadDeadlineForTesting(1500ms);
        QFile fixture(QFINDTESTDATA(QStringLiteral("office/fixtures/pdf_page_tree_loop.pdf")));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString printed = folder.filePath(QStringLiteral("printed.pdf"));
        PrintDialogAnswerer answerer(printed);
        QElapsedTimer clock;
        clock.start();
        QtPdfPages pages;
        const auto outcome = awaitTask(pages.print(fixture.readAll(), QStringLiteral("FS A/1")));
        QVERIFY(outcome.errorAs<PdfTooSlowError>());
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(answerer.longest() < 1000, qPrintable(QString::number(answerer.longest())));
        QCOMPARE(answerer.dialogs(), 0);
        QVERIFY(!QFile::exists(printed));
    }

    void aReadablePdfIsPrinted()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString printed = folder.filePath(QStringLiteral("printed.pdf"));
        const QByteArray source = writtenPdf(2);
        PrintDialogAnswerer answerer(printed);
        QtPdfPages pages;
        const auto outcome = awaitTask(pages.print(source, QStringLiteral("FS A/1")));
        QVERIFY2(!outcome.error, outcome.what().c_str());
        QVERIFY(*outcome.value);
        QCOMPARE(answerer.dialogs(), 1);
        QFile file(printed);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), source);
    }
};

QTEST_MAIN(TestQtPdfPages)
#include "tst_qt_pdf_pages.moc"
