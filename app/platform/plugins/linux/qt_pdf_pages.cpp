// Built into its plug-in module only (see platform/plugins/modules).
#ifdef KIVO_PLUGIN_MODULE

#include "platform/plugins/linux/qt_pdf_pages.h"

#include "platform/plugins/pdf_check.h"
#include "platform/ui/dialog_waiter.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// The bytes, the document read from them and its view, in one widget.
class PdfBytesView : public QWidget
{
public:
    PdfBytesView(QByteArray pdf, QWidget *parent)
        : QWidget(parent)
        , m_bytes(std::move(pdf))
        , m_buffer(new QBuffer(this))
        , m_document(new QPdfDocument(this))
        , m_view(new QPdfView(this))
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_view);
        m_buffer->setData(m_bytes);
        m_buffer->open(QIODevice::ReadOnly);
        m_document->load(m_buffer);
        m_view->setPageMode(QPdfView::PageMode::MultiPage);
        m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
        m_view->setDocument(m_document);
    }

    ~PdfBytesView() override
    {
        // The viewer renders pages on a thread of its own: it must be gone (its thread
        // stopped) before the document and the bytes it reads.
        delete m_view;
    }

private:
    QByteArray m_bytes;
    QBuffer *m_buffer;
    QPdfDocument *m_document;
    QPdfView *m_view;
};

} // namespace

QWidget *QtPdfPages::createView(QByteArray pdf, QWidget *parent)
{
    return new PdfBytesView(std::move(pdf), parent);
}

QCoro::Task<bool> QtPdfPages::print(QByteArray pdf, QString jobName)
{
    // Read first in a program of its own: a PDF that keeps the engine busy would freeze this
    // thread, and every later PDF of the process behind it. Checked before the dialog, so the
    // user never chooses a printer for a PDF that is not printed.
    const PdfReading reading = co_await readPdfAway(pdf, pdfReadDeadline());
    if (reading == PdfReading::tooSlow) {
        throw PdfTooSlowError();
    }
    if (reading != PdfReading::answered) {
        throw PdfUnreadableError();
    }
    auto document = std::make_shared<QPdfDocument>();
    auto buffer = std::make_shared<QBuffer>();
    buffer->setData(pdf);
    buffer->open(QIODevice::ReadOnly);
    document->load(buffer.get());
    if (document->status() != QPdfDocument::Status::Ready || document->pageCount() <= 0) {
        throw PdfUnreadableError();
    }
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(jobName);
    QPointer<QPrintDialog> dialog(new QPrintDialog(printer.get(), QApplication::activeWindow()));
    dialog->open();
    const int result = co_await awaitDialog(dialog.data());
    if (dialog) {
        dialog->deleteLater();
    }
    if (result != QDialog::Accepted) {
        co_return false;
    }
    if (!printPages(pdf, *document, *printer)) {
        throw PrinterRefusedError();
    }
    co_return true;
}

bool QtPdfPages::printPages(const QByteArray &pdf, QPdfDocument &document, QPrinter &printer)
{
    const bool wholeToFile = printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()
        && printer.printRange() == QPrinter::AllPages && printer.copyCount() == 1;
    if (!wholeToFile) {
        return drawPages(document, printer);
    }
    QSaveFile file(printer.outputFileName());
    return file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size() && file.commit();
}

bool QtPdfPages::drawPages(QPdfDocument &document, QPrinter &printer)
{
    QPainter painter;
    if (!painter.begin(&printer)) {
        return false;
    }
    // Each page drawn as a picture fitted to its page. 300 dots per inch print text sharp; the
    // printer's own resolution (1200 here) would make each A4 page a 500 MB image and a 4 MB file.
    const QRect target = painter.viewport();
    const double toPicture = std::min(1.0, double(pictureDotsPerInch) / printer.resolution());
    for (int page = 0; page < document.pageCount(); ++page) {
        if (page > 0) {
            printer.newPage();
        }
        const QSizeF points = document.pagePointSize(page);
        const double scale = std::min(target.width() / points.width(), target.height() / points.height());
        const QSize placed(int(points.width() * scale), int(points.height() * scale));
        const QImage image = document.render(page, (QSizeF(placed) * toPicture).toSize());
        painter.drawImage(QRect(target.topLeft(), placed), image);
    }
    return painter.end();
}

extern "C" Q_DECL_EXPORT Plugin *kivoCreatePdfPages()
{
    return new QtPdfPages();
}

#endif // KIVO_PLUGIN_MODULE
