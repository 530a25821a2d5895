#pragma once

#include "platform/app_export.h"
#include "pos/documents/email/pos_email_selection.h"
#include "pos/models/global_data.h"
#include "pos/models/pos_invoice.h"

#include <QCoroTask>

#include <chrono>
#include <exception>
#include <optional>

class PosEmailPage;
class PosText;
class QWidget;

// E-mailing a document from the page that shows it: the recipient dialog, then the
// sending, with the outcome in a snack bar on the page.
namespace PosEmailFlow {

inline constexpr std::chrono::milliseconds noInternalIdSnack{4000};

// Gathers the suggestions, then shows the recipient dialog over `page`. Nothing when it
// is cancelled or the page is gone.
APP_EXPORT QCoro::Task<std::optional<PosEmailSelection>> askEmailAddress(QWidget *page, GlobalData data,
                                                                       PosInvoice invoice);

// What the page says when sending failed: our own sentences as they are, anything else as
// every sale failure is worded (a server never reached says there is no connection).
APP_EXPORT QString failureText(std::exception_ptr error, const PosText &texts);

// The whole flow. Never throws; stops touching `page` once its widget is gone.
APP_EXPORT QCoro::Task<void> sendPdfByEmail(PosEmailPage *page, GlobalData data, PosInvoice invoice);

} // namespace PosEmailFlow
