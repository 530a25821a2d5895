/*
 * Carries a message, a code and a server flag through a standard exception; message() gives the
 * raw text unchanged.
 */
#include "services/quenzor_exception.h"

namespace {
QString quenzorExceptionDisplayText(const QString &rawMessage, const QString &code, bool fromServer)
{
    Q_UNUSED(code);
    Q_UNUSED(fromServer);
    return rawMessage;
}
} // namespace

// The base is initialised first, so toStdString reads the parameter before it is moved from.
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
