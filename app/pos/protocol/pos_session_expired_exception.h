#pragma once

#include "core/errors/user_readable_failure.h"
#include "platform/app_export.h"

#include <QString>

#include <stdexcept>

// Raised to every point-of-sale caller whose request met an ended session, once the
// hand-over back to the sign-in has completed. Its text is the session-ended sentence.
class APP_EXPORT PosSessionExpiredException : public std::runtime_error, public UserReadableFailure
{
public:
    PosSessionExpiredException();
    ~PosSessionExpiredException() override;
    QString userText(const PosText &texts) const override;
    QString toString() const { return QString::fromStdString(what()); }
};
