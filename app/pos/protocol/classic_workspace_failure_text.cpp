#include "pos/protocol/classic_workspace_failure_text.h"

#include "core/errors/quenzor_exception.h"
#include "core/texts/pos_text.h"
#include "platform/argument_error.h"
#include "platform/async/deadline.h"
#include "platform/data/xml_parse_error.h"
#include "platform/errors/format_error.h"
#include "platform/errors/general_error.h"
#include "platform/errors/state_error.h"
#include "pos/protocol/pos_close_record_unavailable_exception.h"
#include "pos/protocol/pos_close_uncertain_exception.h"
#include "pos/protocol/pos_refused_exception.h"
#include "pos/protocol/pos_session_expired_exception.h"
#include "pos/protocol/shared_functions.h"

#include <QRegularExpression>

namespace {

// Words of the wire (action names, protocol, request ids, markup) are no sentence for a cashier.
bool technical(const QString &message)
{
    // "POS.Close" is an action; "acesso ao POS." is a sentence.
    static const QRegularExpression wire(QStringLiteral("(?:POS|Pos)\\.[A-Za-z]|SOAP|Soap_|ComI[dD]|<|&lt;"));
    return wire.match(message).hasMatch();
}

} // namespace

namespace ClassicWorkspaceFailureText {

QString describe(std::exception_ptr error, const PosText &text)
{
    // A failure that came from no answer at all says so, whatever the step was waiting for.
    const QString unreachable = text.ui(QStringLiteral("serverUnreachable"));
    const auto orUnreachable = [&](const QString &message) {
        if (SharedFunctions::serverUnreachable()) {
            return unreachable;
        }
        return technical(message) ? text.serverError() : message;
    };
    try {
        std::rethrow_exception(error);
    } catch (const PosRefusedException &e) {
        return e.reason();
    } catch (const StateError &e) {
        return orUnreachable(e.message());
    } catch (const GeneralError &e) {
        // A close's outcome, which must be read whatever the network did.
        return technical(e.message()) ? text.serverError() : e.message();
    } catch (const XmlParseError &) {
        return orUnreachable(text.serverError()); // the parser's words mean nothing to a cashier
    } catch (const FormatError &e) {
        return orUnreachable(e.message());
    } catch (const QuenzorException &e) {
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
        return technical(e.message()) ? text.serverError() : e.message();
    } catch (const std::exception &e) {
        return orUnreachable(QString::fromUtf8(e.what()));
    } catch (...) {
        return orUnreachable(text.serverError());
    }
}

} // namespace ClassicWorkspaceFailureText
