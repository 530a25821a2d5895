// The print openers: the address first (a bad descriptor opens nothing and sends nothing),
// then the preview.
#include "controls/document_preview_dialog.h"
#include "services/documents/document_print.h"
#include "services/documents/fiscal_print.h"

// The parameters come in by value, so the coroutine keeps its own copies while it is suspended;
// context is a plain pointer and gets no such protection.
QCoro::Task<void> openDocumentPrint(QWidget *context, Row descriptor, DocumentQuery query)
{
    const QUrl address = documentPrintUri(descriptor);
    const QString document = descriptor.value(QStringLiteral("Documento"));
    const QString entity = descriptor.value(QStringLiteral("Entidade"));
    const QString userEmail = descriptor.value(QStringLiteral("E_Mail_Utilizador"));
    // Recipients go in as a callable, so no lookup starts here. It captures copies and does not
    // lean on this coroutine's locals.
    co_await showDocumentPreview(context, address, [document, entity, query, userEmail] {
        return loadDocumentEmailRecipients(document, entity, query, userEmail);
    });
}

QCoro::Task<void> openDebtPrint(QWidget *context, Row descriptor)
{
    const QUrl address = debtPrintUri(descriptor);
    // No recipient loader is passed here, unlike in the other two openers.
    co_await showDocumentPreview(context, address);
}

QCoro::Task<void> openFiscalPrint(QWidget *context, Row descriptor, DocumentQuery query)
{
    const QUrl address = fiscalPrintUri(descriptor);
    // The loader takes the whole descriptor, not picked fields.
    co_await showDocumentPreview(context, address,
                                 [descriptor, query] { return loadFiscalEmailRecipients(descriptor, query); });
}
