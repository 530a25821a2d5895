/*
 * Turns a caught exception into the one line of text the workspace shows the cashier. The
 * exception is thrown again so that its type selects a handler. Some handlers always give their
 * own text, while others pass it through a check that puts the "server unreachable" text in its
 * place when the shared connection flag says so.
 */
#include "pos/screen/classic/classic_workspace_failure_text.h"

#include "platform/argument_error.h"
#include "platform/async/deadline.h"
#include "platform/data/xml_parse_error.h"
#include "platform/errors/format_error.h"
#include "platform/errors/general_error.h"
#include "platform/errors/state_error.h"
#include "pos/functions/i18n/pos_text.h"
#include "pos/functions/pos_session_expired_exception.h"
#include "pos/functions/shared_functions.h"
#include "pos/services/pos_close_record_unavailable_exception.h"
#include "pos/services/pos_close_uncertain_exception.h"
#include "pos/services/pos_refused_exception.h"
#include "services/quenzor_exception.h"

namespace ClassicWorkspaceFailureText {

QString describe(std::exception_ptr error, const PosText &text)
{
    // A failure that came from no answer at all says so, whatever the step was waiting for.
    const QString unreachable = text.ui(QStringLiteral("serverUnreachable"));
    // The flag is read while the text is being built, not when the failure happened. With the flag
    // set, a StateError saying "x" shows the unreachable text; with it clear, "x" is shown.
    const auto orUnreachable = [&](const QString &message) {
        return SharedFunctions::serverUnreachable() ? unreachable : message;
    };
    // The first matching handler wins, so specific types must stay above std::exception. The
    // pointer must hold an exception, because rethrowing a null one is undefined.
    try {
        std::rethrow_exception(error);
    } catch (const PosRefusedException &e) {
        return e.reason();
    } catch (const StateError &e) {
        return orUnreachable(e.message());
    } catch (const GeneralError &e) {
        return e.message(); // a close's outcome, which must be read whatever the network did
    } catch (const XmlParseError &) {
        return orUnreachable(text.serverError()); // the parser's words mean nothing to a cashier
    } catch (const FormatError &e) {
        return orUnreachable(e.message());
    } catch (const QuenzorException &e) {
        // The conditional binds looser than ||, so either code gives the unreachable text without
        // asking the shared flag.
        return e.code == QLatin1String("CONNECTION") || e.code == QLatin1String("TIMEOUT") ? unreachable
                                                                                            : e.message();
    } catch (const PosSessionExpiredException &e) {
        return e.toString();
    } catch (const PosCloseUncertainException &e) {
        return QString::fromUtf8(e.what());
    } catch (const PosCloseRecordUnavailableException &) {
        return text.ui(QStringLiteral("closeRecordUnavailable"));
    } catch (const Async::DeadlineExceeded &) {
        return text.ui(QStringLiteral("serverTimeoutRetry"));
    } catch (const ArgumentError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return orUnreachable(QString::fromUtf8(e.what()));
    } catch (...) {
        // Reached by thrown values that match no handler above and so offer no text to read.
        return orUnreachable(text.serverError());
    }
}

} // namespace ClassicWorkspaceFailureText
