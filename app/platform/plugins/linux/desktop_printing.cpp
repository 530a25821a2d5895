/*
 * Carries out sharing and printing by passing the document on to other plug-ins. Sharing awaits
 * the file chooser first and gives the saved path to the URL launcher, so nothing is opened unless
 * it was saved; printing is left entirely to the PDF pages plug-in.
 */
#include "platform/plugins/linux/desktop_printing.h"

#include "platform/plugins/file_chooser.h"
#include "platform/plugins/pdf_pages.h"
#include "platform/plugins/plugin_registry.h"
#include "platform/plugins/url_launcher.h"

#include <QUrl>

QCoro::Task<std::optional<PdfShareOutcome>> DesktopPrinting::sharePdf(QByteArray pdf, QString fileName, QString title)
{
    const std::optional<QString> path = co_await plugin<FileChooser>().saveFile(title, fileName, pdf);
    // No path means nothing was chosen; a failed save arrives as an exception instead.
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
    co_return co_await pdfPages().print(std::move(pdf), std::move(jobName));
}
