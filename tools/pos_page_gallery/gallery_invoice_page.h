#pragma once

#include "pos/models/pos_invoice.h"

#include <QWidget>

class QLabel;
class QPushButton;

// Stands in for the invoice preview in the gallery until the preview page is plugged in:
// lists what the reopened document was built with and prints it on the receipt printer.
class GalleryInvoicePage : public QWidget
{
    Q_OBJECT
public:
    explicit GalleryInvoicePage(PosInvoice invoice, QWidget *parent = nullptr);

    static QString describe(const PosInvoice &invoice);

private:
    PosInvoice m_invoice;
    QLabel *m_status = nullptr;
    QPushButton *m_print = nullptr;
};
