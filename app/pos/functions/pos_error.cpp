#include "pos/functions/pos_error.h"

#include "pos/functions/pos_session_state.h"
#include "services/quenzor_error_text.h"

bool PosError::responseHasExpiredSession(const QString &text)
{
    return PosSessionState::saysExpired(text);
}

// Portuguese until the error-text lookup is available; then these become its
// localised session texts (message with code "SESSION_INVALID", and the session title).
QString PosError::sessionMessage()
{
    return QuenzorErrorText::localize(QStringLiteral("A sessão terminou. Volte a entrar."),
                                      QStringLiteral("SESSION_INVALID"));
}

QString PosError::sessionTitle()
{
    return QuenzorErrorText::sessionTitle();
}
