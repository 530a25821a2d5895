/*
 * Gives the base a UTF-8 copy and keeps the QString itself.
 */
#include "platform/errors/state_error.h"

StateError::StateError(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

StateError::~StateError() = default;
