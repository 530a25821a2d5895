/*
 * Keeps the message twice: for what() and as a QString.
 */
#include "assistant/client/jq_ai_exception.h"

JqAiException::JqAiException(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

JqAiException::~JqAiException() = default;
