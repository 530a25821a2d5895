/*
 * Hands out the one PDF plug-in, loaded from its module on demand, and defines the errors that
 * printing can end with, each with a fixed technical message.
 */
#include "platform/plugins/pdf_pages.h"

#include "platform/plugins/plugin_module.h"

PdfPages &pdfPages()
{
    // Building this only stores names; get() does the loading, so a failed load can be retried.
    static PluginModule module(QStringLiteral("kivo_pdf"), QByteArrayLiteral("kivoCreatePdfPages"),
                               QStringLiteral("PDF pages are not available on this system"));
    return module.get<PdfPages>();
}

PdfTooSlowError::PdfTooSlowError()
    : PluginError(QStringLiteral("the PDF was still being read at its deadline"))
{
}

PdfTooSlowError::~PdfTooSlowError() = default;

PdfUnreadableError::PdfUnreadableError()
    : PluginError(QStringLiteral("the PDF could not be read for printing"))
{
}

PdfUnreadableError::~PdfUnreadableError() = default;

PrinterRefusedError::PrinterRefusedError()
    : PluginError(QStringLiteral("the printer did not take the pages"))
{
}

PrinterRefusedError::~PrinterRefusedError() = default;
