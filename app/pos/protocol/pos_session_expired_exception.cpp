/*
 * Builds the ended-session exception with its message fixed at creation, and shows the user that
 * message whatever texts are passed.
 */
#include "pos/protocol/pos_session_expired_exception.h"

#include "core/texts/pos_text.h"

#include "pos/protocol/pos_error.h"

PosSessionExpiredException::PosSessionExpiredException()
    : std::runtime_error(PosError::sessionMessage().toStdString())
{
}

PosSessionExpiredException::~PosSessionExpiredException() = default;

QString PosSessionExpiredException::userText(const PosText &) const
{
    return toString();
}
