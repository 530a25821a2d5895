#include "pos/protocol/pos_error.h"

#include "core/errors/quenzor_error_text.h"
#include "pos/protocol/pos_session_state.h"

bool PosError::responseHasExpiredSession(const QString &text)
{
    return PosSessionState::saysExpired(text);
}

// The point of sale's names for the session texts of the error-text lookup.
QString PosError::sessionMessage()
{
    return QuenzorErrorText::sessionMessage();
}

QString PosError::sessionTitle()
{
    return QuenzorErrorText::sessionTitle();
}
