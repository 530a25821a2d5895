#pragma once

#include "core/texts/pos_text.h"
#include "platform/app_export.h"
#include "pos/documents/paper/pos_invoice_pdf.h"
#include "pos/documents/preview/pos_invoice_mail_page.h"
#include "pos/documents/preview/pos_invoice_preview_args.h"

#include <QCoroTask>
#include <QWidget>

#include <exception>

class QComboBox;
class QProgressBar;
class QPushButton;
class PosDocumentPaperWidget;

// The finished document before it leaves the shop: on-screen paper in either width and a
// second language, print on the receipt printer, PDF, e-mail. Popped with true after a
// successful print; nothing when the operator goes back.
class APP_EXPORT PosInvoicePreviewScreen : public QWidget, public PosInvoiceMailPage
{
    Q_OBJECT
public:
    enum class PreviewLayout { mm58, mm80 };

    explicit PosInvoicePreviewScreen(PosInvoicePreviewArgs args, QWidget *parent = nullptr);

    // Pushes the page on `owner`'s navigator; true after a successful print. `owner` is not
    // touched after the wait.
    static QCoro::Task<bool> open(QWidget *owner, PosInvoicePreviewArgs args);

    PreviewLayout paperLayout() const { return m_layout; }
    bool printing() const { return m_printing; }
    bool sending() const { return m_sending; }
    PosDocumentPaperWidget *paper() const { return m_paper; }

    void setPaperLayout(PreviewLayout layout);
    void setSecondLanguage(PosDocumentLanguage language);

    // PosInvoiceMailPage
    QWidget *pageWidget() override { return this; }
    PosInvoice invoice() const override { return m_args.invoice; }
    GlobalData data() const override { return m_args.data; }
    PosDocumentLanguage secondLanguage() const override { return m_secondLanguage; }
    QCoro::Task<QByteArray> buildPdf() override;
    QString pdfFileName() const override;
    void setSending(bool sending) override;

    // The failure's own words, without a kind prefix.
    static QString failureText(std::exception_ptr error, const PosText &text);

private:
    QCoro::Task<void> loadDefaultLayout();
    QCoro::Task<void> printInvoice();
    QCoro::Task<void> openPdf();
    QCoro::Task<void> sendPdfByEmail();
    void refresh();
    QPushButton *pill(const QString &name, const QString &text);

    PosInvoicePreviewArgs m_args;
    PosText m_texts;
    bool m_printing = false;
    bool m_sending = false;
    PreviewLayout m_layout = PreviewLayout::mm58;
    PosDocumentLanguage m_secondLanguage = PosDocumentLanguage::none;

    QPushButton *m_print = nullptr;
    QProgressBar *m_printProgress = nullptr;
    QComboBox *m_language = nullptr;
    QPushButton *m_mm58 = nullptr;
    QPushButton *m_mm80 = nullptr;
    QPushButton *m_pdf = nullptr;
    QPushButton *m_email = nullptr;
    PosDocumentPaperWidget *m_paper = nullptr;
};
