#include "pos/protocol/pos_session_expired_exception.h"

#include "pos/protocol/pos_error.h"

PosSessionExpiredException::PosSessionExpiredException()
    : std::runtime_error(PosError::sessionMessage().toStdString())
{
}

PosSessionExpiredException::~PosSessionExpiredException() = default;
