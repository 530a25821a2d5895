#pragma once

#include "platform/plugins/pdf_pages.h"

// PDF pages through Qt PDF and Qt Print Support.
class QtPdfPages : public PdfPages
{
public:
    QWidget *createView(QByteArray pdf, QWidget *parent) override;
    QCoro::Task<bool> print(QByteArray pdf, QString jobName) override;
};
