#pragma once

#include "platform/plugins/pdf_pages.h"

class QPdfDocument;
class QPrinter;

// PDF pages through Qt PDF and Qt Print Support.
class Q_DECL_EXPORT QtPdfPages : public PdfPages
{
public:
    QWidget *createView(QByteArray pdf, QWidget *parent) override;
    QCoro::Task<bool> print(QByteArray pdf, QString jobName) override;

    // Every page of `document` on `printer`, as pictures of at most this resolution; false when
    // the printer refused.
    static constexpr int pictureDotsPerInch = 300;
    static bool drawPages(QPdfDocument &document, QPrinter &printer);
    // Prints `pdf` (read as `document`): "print to file" of the whole document gets the PDF
    // itself, text as text and lines as lines; a printer gets the pages as pictures.
    static bool printPages(const QByteArray &pdf, QPdfDocument &document, QPrinter &printer);
};
