#pragma once

#include "platform/plugins/printing.h"

// PDF documents on a Linux desktop: sharing saves the file where the user chooses and opens
// it in the desktop's PDF viewer; printing goes through the system print dialog (the PDF
// pages module, loaded on the first print).
class APP_EXPORT DesktopPrinting : public Printing
{
public:
    QCoro::Task<bool> printPdf(QByteArray pdf, QString jobName) override;
    QCoro::Task<std::optional<PdfShareOutcome>> sharePdf(QByteArray pdf, QString fileName, QString title) override;
};
