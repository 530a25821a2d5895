#pragma once

#include "core/errors/user_readable_failure.h"
#include "platform/app_export.h"

#include <stdexcept>

// The outcome of an earlier close of this ticket is not known: only the very same
// request, with the same ComId, may be repeated until that close is confirmed.
class APP_EXPORT PosCloseUncertainException : public std::runtime_error, public UserReadableFailure
{
public:
    PosCloseUncertainException();
    ~PosCloseUncertainException() override;
    QString userText(const PosText &texts) const override;
};
