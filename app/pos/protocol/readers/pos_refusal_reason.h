#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QString>

// The back end's own words for a refused point-of-sale request ("O artigo 123 não existe."),
// so the cashier reads why instead of a generic refusal.
namespace PosRefusalReason {

// The first worded reason among the reply's fields: "Erro_Texto", "Mensagem", then an
// "Error"/"Erro" that is more than a flag or a bare code; "" when none. A SOAP fault string
// is left out: it may carry the back end's internals rather than words for the cashier.
APP_EXPORT QString fromFields(const Row &fields);
// The same, reading a whole reply; "" for a blank or unreadable one.
APP_EXPORT QString fromReply(const QString &reply);

} // namespace PosRefusalReason
