// The print openers: the address first (a bad descriptor opens nothing and sends nothing),
// then the preview.
#include "office/print/document_preview_dialog.h"
#include "office/print/document_print.h"
#include "office/print/fiscal_print.h"

// The loaders are named and the preview's task is started outside the co_await: g++ 12
// destroys a capturing lambda made inside a co_await expression twice, which released the
// captured texts once too often and corrupted the heap when the dialog closed.

QCoro::Task<void> openDocumentPrint(QWidget *context, Row descriptor, DocumentQuery query)
{
    const QUrl address = documentPrintUri(descriptor);
    const QString document = descriptor.value(QStringLiteral("Documento"));
    const QString entity = descriptor.value(QStringLiteral("Entidade"));
    const QString userEmail = descriptor.value(QStringLiteral("E_Mail_Utilizador"));
    RecipientLoader loader = [document, entity, query, userEmail] {
        return loadDocumentEmailRecipients(document, entity, query, userEmail);
    };
    QCoro::Task<void> shown = showDocumentPreview(context, address, std::move(loader));
    co_await std::move(shown);
}

QCoro::Task<void> openDebtPrint(QWidget *context, Row descriptor)
{
    const QUrl address = debtPrintUri(descriptor);
    co_await showDocumentPreview(context, address);
}

QCoro::Task<void> openFiscalPrint(QWidget *context, Row descriptor, DocumentQuery query)
{
    const QUrl address = fiscalPrintUri(descriptor);
    RecipientLoader loader = [descriptor, query] { return loadFiscalEmailRecipients(descriptor, query); };
    QCoro::Task<void> shown = showDocumentPreview(context, address, std::move(loader));
    co_await std::move(shown);
}
