#pragma once

#include "platform/app_export.h"
#include "pos/documents/email/pos_email_suggestion_result.h"
#include "pos/models/global_data.h"
#include "pos/models/pos_invoice.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

// Suggested recipients of a point-of-sale document, and the addresses remembered per
// customer tax id for customers without an entity record.
namespace PosEmailSuggestionService {

// The ui keys of the sources' captions, in the order they are asked.
APP_EXPORT QString userCaption();
APP_EXPORT QString entityZeroCaption();
APP_EXPORT QString customerRecordCaption();
APP_EXPORT QString documentHistoryCaption();
APP_EXPORT QString localCaption();

// Preferences key of the addresses remembered for a normalised tax id.
APP_EXPORT QString rememberedKey(const QString &vat);
// At most this many addresses are remembered per tax id, newest first.
inline constexpr int maxRemembered = 8;

// Asks the sources one after another: the signed-in user, entity "0", then the customer's
// record when an entity has the document's tax id, else the addresses of its earlier
// documents and those remembered here. Back-end failures add nothing; a failing
// preferences store fails the call.
APP_EXPORT QCoro::Task<PosEmailSuggestionResult> resolve(GlobalData data, PosInvoice invoice);

// Puts `email` first in the list remembered for `result.vat`, only while no customer
// entity exists for a real tax id and the address is valid.
APP_EXPORT QCoro::Task<void> rememberManualEmail(QString email, PosEmailSuggestionResult result);

} // namespace PosEmailSuggestionService
