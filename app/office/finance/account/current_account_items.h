#pragma once

#include "controls/lookup_value.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QList>
#include <QString>

// The value lists of the current account read from their replies, and the test that a
// cancellation took effect. Plain functions: the module and the fuzz target share them.

// "Moeda": codes upper-cased, the euro first (the reply's own "EUR" item, or "EUR" / "Euro"
// when it has none), then the others in reply order.
APP_EXPORT QList<LookupValue> accountCurrencyItems(const Rows &rows);
// "Cliente": the first item of each code compared ignoring case, in reply order.
APP_EXPORT QList<LookupValue> accountCustomerItems(const Rows &rows);
// "Morada": a customer's addresses, in reply order.
APP_EXPORT QList<LookupValue> accountAddressItems(const Rows &rows);
// The single euro item the currencies fall back to.
APP_EXPORT LookupValue accountEuro();
// True when `code` (trimmed) is exactly the code of an item.
APP_EXPORT bool accountListHas(const QList<LookupValue> &items, const QString &code);
// A cancellation counts only when a reply row names the same document (both trimmed) and
// has "Anulado" set.
APP_EXPORT bool accountCancelConfirmed(const Rows &reply, const QString &document);
