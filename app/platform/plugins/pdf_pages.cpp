#include "platform/plugins/pdf_pages.h"

#include "platform/plugins/plugin_module.h"

PdfPages &pdfPages()
{
    static PluginModule module(QStringLiteral("kivo_pdf"), QByteArrayLiteral("kivoCreatePdfPages"),
                               QStringLiteral("PDF pages are not available on this system"));
    return module.get<PdfPages>();
}
