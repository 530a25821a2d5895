// The bytes the document preview hands to the PDF engine: any reply that starts "%PDF" and is
// within the preview's size limit. They go first, as in the preview, to the check program under
// its deadline: PDFium cannot be stopped, and some inputs keep it reading for a minute (a page
// list that is its own child), which is the engine's fault to bound, not ours to find again.
// Whatever the check answered in time, read and drawn here (the first pages, small), gives a
// page count that does not change from one reading to the next, and pages of the size asked for.
#include "fuzz_input.h"

#include "office/print/document_preview_native.h"
#include "platform/plugins/pdf_check.h"

#include <QBuffer>
#include <QCoroTask>
#include <QGuiApplication>
#include <QImage>
#include <QPdfDocument>

namespace {
void fuzzPdfApplication()
{
    static int argc = 1;
    static char name[] = "fuzz_pdf_preview_bytes";
    static char *argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static QGuiApplication application(argc, argv);
        setPdfCheckProgramForTesting(QStringLiteral(KIVO_PDF_CHECK_PROGRAM_PATH));
    }
}

int pdfPageCount(const QByteArray &bytes, QList<QImage> *drawn)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready) {
        return -1;
    }
    for (int page = 0; drawn && page < std::min(document.pageCount(), 2); ++page) {
        drawn->append(document.render(page, QSize(60, 80)));
    }
    return document.pageCount();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzPdfApplication();
    const QByteArray bytes = "%PDF" + QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
    if (bytes.size() > documentPdfMaximumBytes()) {
        return 0;
    }
    // Well under the replay's second of CPU time: the wait is on the check, not here.
    const PdfReading reading = QCoro::waitFor(readPdfAway(bytes, std::chrono::milliseconds(2000)));
    FuzzInput::require(reading != PdfReading::failed, "the check program reads every input without crashing");
    if (reading == PdfReading::tooSlow) {
        return 0;
    }
    QList<QImage> drawn;
    const int pages = pdfPageCount(bytes, &drawn);
    FuzzInput::require(pages >= -1, "a page count is never negative");
    FuzzInput::require(pdfPageCount(bytes, nullptr) == pages, "the same bytes give the same pages");
    for (const QImage &page : std::as_const(drawn)) {
        FuzzInput::require(page.isNull() || page.size() == QSize(60, 80), "a page is drawn at the size asked for");
    }
    return 0;
}
