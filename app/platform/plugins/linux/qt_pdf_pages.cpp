// Built into its plug-in module only (see platform/plugins/modules).
#ifdef KIVO_PLUGIN_MODULE

#include "platform/plugins/linux/qt_pdf_pages.h"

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
    auto document = std::make_shared<QPdfDocument>();
    auto buffer = std::make_shared<QBuffer>();
    buffer->setData(pdf);
    buffer->open(QIODevice::ReadOnly);
    document->load(buffer.get());
    if (document->status() != QPdfDocument::Status::Ready || document->pageCount() <= 0) {
        throw PluginError(QStringLiteral("O PDF não pôde ser lido para imprimir."));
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
    QPainter painter;
    if (!painter.begin(printer.get())) {
        throw PluginError(QStringLiteral("A impressora não aceitou o documento."));
    }
    // Each page drawn as an image at the printer's resolution, scaled to fit its page.
    const QRect target = painter.viewport();
    for (int page = 0; page < document->pageCount(); ++page) {
        if (page > 0) {
            printer->newPage();
        }
        const QSizeF points = document->pagePointSize(page);
        const double scale = std::min(target.width() / points.width(), target.height() / points.height());
        const QSize pixels(int(points.width() * scale), int(points.height() * scale));
        const QImage image = document->render(page, pixels);
        painter.drawImage(QRect(target.topLeft(), pixels), image);
    }
    painter.end();
    co_return true;
}

extern "C" Q_DECL_EXPORT Plugin *kivoCreatePdfPages()
{
    return new QtPdfPages();
}

#endif // KIVO_PLUGIN_MODULE
