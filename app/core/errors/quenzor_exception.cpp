/*
 * Keeps a failure's raw text, code and origin, and words them only when message() is called, so
 * the sentence follows the language in force then.
 */
#include "core/errors/quenzor_exception.h"

#include "core/errors/quenzor_error_text.h"

namespace {
QString quenzorExceptionDisplayText(const QString &rawMessage, const QString &code, bool fromServer)
{
    return QuenzorErrorText::localize(rawMessage, code, fromServer);
}
} // namespace

// The base is initialised first, so what() gets the raw text before the member takes it by move.
QuenzorException::QuenzorException(QString rawMessage, QString code, bool fromServer)
    : std::runtime_error(rawMessage.toStdString())
    , rawMessage(std::move(rawMessage))
    , code(std::move(code))
    , fromServer(fromServer)
{
}

QuenzorException::~QuenzorException() = default;

QString QuenzorException::message() const
{
    return quenzorExceptionDisplayText(rawMessage, code, fromServer);
}
