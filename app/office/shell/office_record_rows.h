#pragma once

#include "controls/lookup_value.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Readers of the office record rows that the inline editors are opened, keyed and saved with.
// Plain functions without widgets or coroutines.
namespace OfficeRecordRows {

// The value of the first of `keys` present in `row`, trimmed; a later key counts only when the
// earlier ones are absent, so a present but blank value gives "".
APP_EXPORT QString presentText(const Row &row, const QStringList &keys);

// A documents-list row joined with the document's header: the header's fields over the row,
// keeping the list's name when the header names nobody.
APP_EXPORT Row mergeDocumentHeader(const Row &listRow, const Row &header);

// `base` with every field of `top` written over it.
APP_EXPORT Row overlay(Row base, const Row &top);

// The number a document save's reply gives: "Documento", else "Numero", else "Codigo" of its
// first row (the first of them present), trimmed; none when the reply names no number field.
APP_EXPORT std::optional<QString> savedDocumentNumber(const Rows &reply);

// The catalogue's "Categoria" value list from a category reply: active rows only, each with a
// code that is never blank; reply order, equal codes kept.
APP_EXPORT QList<LookupValue> categoryItems(const Rows &rows);

// The cells of the customer/supplier list, by column: Código, Nome, Contribuinte, Tipo, País.
APP_EXPORT const QList<QStringList> &entityListKeys();

} // namespace OfficeRecordRows
