#include "pos/documents/preview/pos_invoice_mail_page.h"

#include "pos/documents/email/pos_email_flow.h"
#include "pos/documents/email/pos_email_page.h"

namespace {

// The preview as the e-mail flow sees it.
class PreviewEmailPage : public PosEmailPage
{
public:
    explicit PreviewEmailPage(PosInvoiceMailPage *page)
        : m_page(page)
    {
    }

    QWidget *emailPageWidget() override { return m_page->pageWidget(); }
    QCoro::Task<QByteArray> buildEmailPdf() override { return m_page->buildPdf(); }
    QString emailPdfFileName() const override { return m_page->pdfFileName(); }
    PosDocumentLanguage emailSecondLanguage() const override { return m_page->secondLanguage(); }
    void setEmailSending(bool sending) override { m_page->setSending(sending); }

private:
    PosInvoiceMailPage *m_page;
};

QCoro::Task<void> sendFromPreview(PosInvoiceMailPage *page)
{
    // Kept in this frame for the whole flow, which stops using it once the page is gone.
    PreviewEmailPage adapter(page);
    co_await PosEmailFlow::sendPdfByEmail(&adapter, page->data(), page->invoice());
}

} // namespace

PosInvoiceMailFlow posInvoiceMailFlow()
{
    return sendFromPreview;
}
