#include "pos/screen/classic/classic_workspace_failure_text.h"

#include "platform/argument_error.h"
#include "platform/async/deadline.h"
#include "platform/errors/format_error.h"
#include "platform/errors/general_error.h"
#include "platform/errors/state_error.h"
#include "pos/functions/i18n/pos_text.h"
#include "pos/functions/pos_session_expired_exception.h"
#include "pos/services/pos_close_record_unavailable_exception.h"
#include "pos/services/pos_close_uncertain_exception.h"
#include "pos/services/pos_refused_exception.h"
#include "services/quenzor_exception.h"

namespace ClassicWorkspaceFailureText {

QString describe(std::exception_ptr error, const PosText &text)
{
    try {
        std::rethrow_exception(error);
    } catch (const PosRefusedException &e) {
        return e.reason();
    } catch (const StateError &e) {
        return QStringLiteral("Bad state: ") + e.message();
    } catch (const GeneralError &e) {
        return QStringLiteral("Exception: ") + e.message();
    } catch (const FormatError &e) {
        return QStringLiteral("FormatException: ") + e.message();
    } catch (const QuenzorException &e) {
        return e.message();
    } catch (const PosSessionExpiredException &e) {
        return e.toString();
    } catch (const PosCloseUncertainException &e) {
        return QString::fromUtf8(e.what());
    } catch (const PosCloseRecordUnavailableException &) {
        return text.ui(QStringLiteral("closeRecordUnavailable"));
    } catch (const Async::DeadlineExceeded &) {
        return QStringLiteral("Exception: ") + text.ui(QStringLiteral("serverTimeoutRetry"));
    } catch (const ArgumentError &e) {
        return QStringLiteral("Exception: ") + e.message();
    } catch (const std::exception &e) {
        return QStringLiteral("Exception: ") + QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Exception");
    }
}

} // namespace ClassicWorkspaceFailureText
