// Built into its own program only (kivo_pdf_check, see platform/plugins/modules).
#ifdef KIVO_PDF_CHECK_PROGRAM

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPdfDocument>

#include <csignal>
#include <cstdio>

#include <sys/prctl.h>

// Reads a PDF from standard input the way the preview does (load, every page's size, the
// first page drawn) and writes "pages N", or "unreadable" when the engine refuses it. The
// preview runs it under a deadline and kills it past that: PDFium cannot be stopped once it
// runs in circles, and in the application it would hold the lock every other PDF of the
// process waits for.
int main()
{
    // Ends with the application too, should it quit while this still reads.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly)) {
        return 2;
    }
    QBuffer buffer;
    buffer.setData(input.readAll());
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    const int pages = document.pageCount();
    if (document.status() != QPdfDocument::Status::Ready || pages <= 0) {
        std::fputs("unreadable\n", stdout);
        std::fflush(stdout);
        return 1;
    }
    for (int page = 0; page < pages; ++page) {
        document.pagePointSize(page);
    }
    document.render(0, QSize(120, 160));
    std::printf("pages %d\n", pages);
    std::fflush(stdout);
    return 0;
}

#endif // KIVO_PDF_CHECK_PROGRAM
