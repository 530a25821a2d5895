#pragma once

#include "platform/app_export.h"

#include <QString>

// Recognises a back-end reply that says the company session has ended.
class APP_EXPORT PosError
{
public:
    // True when the reply says the session has ended: an expiry phrase in its SOAP fault or
    // in a status or error field (also of a payload it carries), or anywhere in a reply that
    // is not XML. Names, descriptions and notes never count.
    static bool responseHasExpiredSession(const QString &text);
    // The sentence shown when the session has ended, in the configured language.
    static QString sessionMessage();
    // The title of the session-ended warning, in the configured language.
    static QString sessionTitle();
};
