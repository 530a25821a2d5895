#pragma once

#include "office/print/document_email_recipients.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QUrl>

class QWidget;

// Addresses of printable office documents on the back end's print server, built from the
// print descriptor (the one row of a print query), and the preview that shows them.
// Every builder raises a FormatError with the text the operator reads on a bad server or a
// blank required field. The address carries the session id: it is never logged or shown.

// s, e, t, d, p, c, r of one office document.
APP_EXPORT Row documentPrintParameters(const Row &descriptor);
APP_EXPORT QUrl documentPrintUri(const Row &descriptor);
// The current-account statement of one entity: m=debt, c, s, e, p, u, ent, i, f, moeda, morada.
APP_EXPORT QUrl debtPrintUri(const Row &descriptor);

// Builds the address (a failure reaches the caller and nothing opens), then shows the preview
// with the document's e-mail recipients read through `query`; completes when it closes.
APP_EXPORT QCoro::Task<void> openDocumentPrint(QWidget *context, Row descriptor, DocumentQuery query);
// The same for a statement, which lists no recipients.
APP_EXPORT QCoro::Task<void> openDebtPrint(QWidget *context, Row descriptor);
