/*
 * Keeps the message in the base class as UTF-8, which message() decodes back.
 */
#include "platform/argument_error.h"

ArgumentError::ArgumentError(const QString &message, const QString &name, std::optional<QString> invalidValue)
    : std::invalid_argument(message.toStdString())
    , m_name(name)
    , m_invalidValue(std::move(invalidValue))
{
}

ArgumentError::~ArgumentError() = default;
