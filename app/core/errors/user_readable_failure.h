#pragma once

#include "platform/app_export.h"

#include <QString>

class PosText;

// A failure raised with its own sentence for the user. The failure describer asks it for its
// text in the reader's language, so rooms below the one that raises it need not know its kind.
class APP_EXPORT UserReadableFailure
{
public:
    virtual ~UserReadableFailure();
    virtual QString userText(const PosText &texts) const = 0;
    // True when the failure may only mean that no reply came: when the transport saw no server
    // at all, that is what the user is told instead.
    virtual bool mayMeanNoAnswer() const { return false; }

protected:
    UserReadableFailure() = default;
    UserReadableFailure(const UserReadableFailure &) = default;
    UserReadableFailure &operator=(const UserReadableFailure &) = default;
};
