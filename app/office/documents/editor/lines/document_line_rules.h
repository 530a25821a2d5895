#pragma once

#include "controls/lookup_value.h"
#include "office/documents/editor/document_form_values.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QHash>
#include <QString>

#include <optional>

// What the line writes of the document editor decide without widgets or requests: the line
// the creator builds, the checks before a line is sent, the fields sent, how a picked product
// fills the creator, and whether a line's description may change.
namespace DocumentLineRules {

// The creator's line: "Referencia", "Descricao", "Quantidade" ("1" when blank), "Preco",
// "Desconto" and "IVA", each trimmed. The EAN is kept in the creator but not sent.
APP_EXPORT Row creatorLine(const DocumentFormValues &values);
// Empties the creator; the quantity goes back to "1".
APP_EXPORT void clearCreator(DocumentFormValues &values);
// The fields of the creator.
APP_EXPORT QStringList creatorFields();

// What is wrong with each field of `line` that its own rule refuses, in the creator's order:
// the line field ("Referencia", "Quantidade", "Preco", "Desconto") and its sentence, the
// field's name first ("Preço: Obrigatório"). A line without a reference says only that.
APP_EXPORT QList<std::pair<QString, QString>> lineFieldErrors(const Row &line);
// The first reason not to send `line`, or none: no reference, an amount that does not pass its
// rule (prefixed with the field's name), a change without the line's identifier.
APP_EXPORT std::optional<QString> lineError(const Row &line, bool create);
// The fields of a create or update of `line` in document `number`: amounts with "." as the
// decimal mark; a create without the line's identifier, an update without "Lote" and
// "Total_Linha".
APP_EXPORT Row lineFields(const QString &number, const Row &line, bool create);
// The fields of a delete: the document, the identifier, then the line as it is.
APP_EXPORT Row deleteFields(const QString &number, const QString &identifier, const Row &line);
// True when a create's reply names the new line by a whole number above zero.
APP_EXPORT bool createConfirmed(const Rows &reply);

// The line with "Taxa_IVA" set to the rate of its VAT code ("IVA") when `rates` knows the
// code: the code decides the rate, as the back end has it.
APP_EXPORT Row withVatRate(Row line, const QHash<QString, QString> &rates);
// A line kept before the document exists: appended (numbered after the last when it has no
// number) or put in place of the line with its number.
APP_EXPORT void storeLocally(DocumentFormValues &values, const Row &line, bool create);

// Fills the creator from a picked product. The VAT code stays only when the editor's list
// holds exactly that code.
APP_EXPORT void fillFromProduct(DocumentFormValues &values, const Row &product, const QList<LookupValue> &vatCodes);

// A product row of the picker with its price ("Preco_Mostrado", two decimals) and stock
// ("Existencia_Mostrada", its own decimals) written as the office writes numbers; the fields
// the back end sent stay as they came, for the line that is filled from them.
APP_EXPORT Row pickerRow(Row product);

// The description of a line may not change when its article is not a service and keeps stock.
// `article` is what "Catalog.Read" answered for it.
APP_EXPORT bool descriptionLocked(const Row &line, const Rows &article);

} // namespace DocumentLineRules
