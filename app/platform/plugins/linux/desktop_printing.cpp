#include "platform/plugins/linux/desktop_printing.h"

#include "platform/plugins/file_chooser.h"
#include "platform/plugins/plugin_registry.h"
#include "platform/plugins/url_launcher.h"
#include "platform/ui/dialog_waiter.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QUrl>

#include <algorithm>
#include <memory>

QCoro::Task<std::optional<PdfShareOutcome>> DesktopPrinting::sharePdf(QByteArray pdf, QString fileName)
{
    const std::optional<QString> path = co_await plugin<FileChooser>().saveFile(QStringLiteral("Guardar PDF"), fileName, pdf);
    if (!path) {
        co_return std::nullopt;
    }
    PdfShareOutcome outcome{*path, false};
    try {
        outcome.opened = co_await plugin<UrlLauncher>().launch(QUrl::fromLocalFile(*path));
    } catch (const std::exception &) {
        outcome.opened = false; // the file is saved all the same
    }
    co_return outcome;
}

QCoro::Task<bool> DesktopPrinting::printPdf(QByteArray pdf, QString jobName)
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
