/*
 * Stores the message twice: UTF-8 for what(), QString for message().
 */
#include "platform/errors/general_error.h"

GeneralError::GeneralError(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

GeneralError::~GeneralError() = default;
