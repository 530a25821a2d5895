#pragma once

#include "office/print/document_email_recipients.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QStringList>
#include <QUrl>

class QWidget;

// Electronic fiscal documents on the print server: one document's own report (when the
// descriptor names "Relatorio_Documento"), one document, or the summary of a selection.
// Raises a FormatError with the text the operator reads, as the document address does.
APP_EXPORT QUrl fiscalPrintUri(const Row &descriptor);

// Shows the preview of the fiscal address with the recipients of the documents it covers;
// completes when it closes. `query` answers "Fiscal.Document.Print.Query" for one document
// number and the entity reads.
APP_EXPORT QCoro::Task<void> openFiscalPrint(QWidget *context, Row descriptor, DocumentQuery query);

// The recipients of every document of "Documentos" (or "Documento"), one after the other:
// each document's user address, then the addresses of each named entity, read once each.
APP_EXPORT QCoro::Task<QStringList> loadFiscalEmailRecipients(Row descriptor, DocumentQuery query);
