#include "core/errors/failure_text.h"

#include "core/errors/quenzor_error_text.h"
#include "core/errors/quenzor_exception.h"
#include "core/errors/user_readable_failure.h"
#include "core/texts/pos_text.h"
#include "platform/argument_error.h"
#include "platform/async/deadline.h"
#include "platform/data/xml_parse_error.h"
#include "platform/errors/general_error.h"
#include "platform/plugins/pdf_pages.h"
#include "platform/plugins/plugin.h"

#include <nlohmann/json.hpp>

#include <QRegularExpression>

namespace FailureText {

bool technical(const QString &message)
{
    // "POS.Close" is an action; "acesso ao POS." is a sentence. "Zeze_Duz", "Soap_Jq" and
    // "S_POS_XML" name the back end's components and procedures, which a user does not know; nor
    // does a user know the reply's format.
    static const QRegularExpression wire(
        QStringLiteral("(?:POS|Pos)\\.[A-Za-z]|SOAP|Soap_|Zeze_|\\bS_POS|\\bXML\\b|ComI[dD]|<|&lt;"));
    static const QRegularExpression bareCode(QStringLiteral("^[A-Z][A-Z0-9_]*$"));
    const QString text = message.trimmed();
    return wire.match(text).hasMatch() || bareCode.match(text).hasMatch();
}

QString describe(const std::exception_ptr &error, const PosText &texts, bool noAnswer)
{
    const QString unreachable = texts.ui(QStringLiteral("serverUnreachable"));
    // A sentence of the client, unless no server answered or it holds words of the wire.
    const auto sentence = [&](const QString &message) {
        if (noAnswer) {
            return unreachable;
        }
        return message.trimmed().isEmpty() || technical(message) ? texts.serverError() : message;
    };
    if (!error) {
        return sentence(QString());
    }
    try {
        std::rethrow_exception(error);
    } catch (const UserReadableFailure &e) {
        return noAnswer && e.mayMeanNoAnswer() ? unreachable : e.userText(texts);
    } catch (const QuenzorException &e) {
        // Its code and origin decide the wording, not only its text.
        if (e.code == QLatin1String("CONNECTION") || e.code == QLatin1String("TIMEOUT")) {
            // A write that got no answer may be recorded all the same: the clerk must be told so.
            const QString raw = e.rawMessage.trimmed();
            const QString unconfirmed = texts.ui(QStringLiteral("writeUnconfirmed"));
            const QString portuguese = PosText::fromCode(QStringLiteral("pt")).ui(QStringLiteral("writeUnconfirmed"));
            const bool write = raw == unconfirmed || raw == portuguese;
            return write ? unconfirmed : unreachable;
        }
        const QString shown = QuenzorErrorText::localize(e.rawMessage, e.code, e.fromServer, texts);
        return technical(shown) ? texts.serverError() : shown;
    } catch (const Async::DeadlineExceeded &) {
        return texts.ui(QStringLiteral("serverTimeoutRetry"));
    } catch (const XmlParseError &) {
        return sentence(QString()); // the parser's words mean nothing to a user
    } catch (const nlohmann::json::exception &) {
        return sentence(QString()); // nor do the reader's of a reply
    } catch (const GeneralError &e) {
        // A close's outcome, which must be read whatever the network did.
        return technical(e.message()) ? texts.serverError() : e.message();
    } catch (const PdfTooSlowError &) {
        return texts.ui(QStringLiteral("printPdfTooSlow")); // nothing was printed
    } catch (const PdfUnreadableError &) {
        return texts.ui(QStringLiteral("printPdfUnreadable"));
    } catch (const PrinterRefusedError &) {
        return texts.ui(QStringLiteral("printerRefused"));
    } catch (const PluginError &) {
        return texts.ui(QStringLiteral("deviceServiceFailed")); // its own words are the system's, not a user's
    } catch (const ArgumentError &) {
        // A caller broke a function's contract: its words are the code's, in one language. One a
        // user may cause words itself (UserReadableFailure, above).
        return sentence(QString());
    } catch (const std::exception &e) {
        return sentence(QString::fromUtf8(e.what()));
    } catch (...) {
        return sentence(QString());
    }
}

} // namespace FailureText
