/*
 * Keeps the message as UTF-8 for what() and as a QString.
 */
#include "platform/errors/format_error.h"

FormatError::FormatError(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

FormatError::~FormatError() = default;
