/*
 * The message is fixed when the exception is built, as UTF-8 in that moment's language.
 */
#include "pos/functions/pos_session_expired_exception.h"

#include "pos/functions/pos_error.h"

PosSessionExpiredException::PosSessionExpiredException()
    : std::runtime_error(PosError::sessionMessage().toStdString())
{
}

PosSessionExpiredException::~PosSessionExpiredException() = default;
