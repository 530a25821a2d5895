#pragma once

#include "platform/app_export.h"
#include "pos/documents/paper/invoice_paper_block.h"
#include "pos/documents/pos_document_language.h"
#include "pos/models/pos_invoice.h"

#include <QList>
#include <QWidget>

// The document on screen: the PDF's blocks drawn at the paper's own sizes, always 338
// logical pixels wide; the width choice changes proportions and sizes only.
class APP_EXPORT PosDocumentPaperWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PosDocumentPaperWidget(QWidget *parent = nullptr);

    void setDocument(const PosInvoice &invoice, bool narrow, PosDocumentLanguage language);

    const QList<InvoicePaperBlock> &blocks() const { return m_blocks; }
    bool narrow() const { return m_narrow; }
    // The faces of the paper, read from the assets once.
    static QString family();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<InvoicePaperBlock> m_blocks;
    bool m_narrow = true;
};
