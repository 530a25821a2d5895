#pragma once

#include "platform/app_export.h"

#include <QString>

// Recognises a back-end reply that says the company session has ended.
class APP_EXPORT PosError
{
public:
    // True when the text, lower-cased and without accents on vowels, holds one of the
    // expiry phrases anywhere (element, message or fault text).
    static bool responseHasExpiredSession(const QString &text);
    // The sentence shown when the session has ended, in the configured language.
    static QString sessionMessage();
    // The title of the session-ended warning, in the configured language.
    static QString sessionTitle();
};
