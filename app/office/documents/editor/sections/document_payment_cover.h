#pragma once

#include "office/documents/editor/document_form_values.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QString>

#include <optional>

// What is paid on a document bounds how low its total may go: a change of its lines or its
// discounts that would take the total below the payments recorded on it is refused before
// it is sent, with the reason. The back end refuses it too; this keeps the clerk's change on
// screen with the sentence instead of a round trip.
namespace DocumentPaymentCover {

// The sentence refusing `after` (the document as a change would leave it) when its total falls
// below what `payments` (rows of "Document.Payment.Query") add up to; none when it does not,
// or when a line has no VAT rate and the total cannot be worked out here.
APP_EXPORT std::optional<QString> refusal(DocumentFormValues after, const Rows &payments);

// The same for a whole-document write about to be sent: the close as the document is, the
// delete of every line, a discount of a percentage on every line. Other writes pass.
APP_EXPORT std::optional<QString> refusalOfAction(const DocumentFormValues &values, const QString &action,
                                                  const Rows &payments);

} // namespace DocumentPaymentCover
