#pragma once

#include "core/errors/user_readable_failure.h"
#include "platform/app_export.h"

#include <stdexcept>

// The local outbox that keeps a close's record (its request id, before anything is sent)
// cannot be written on this machine: the close goes only once the cashier agreed, because
// without the record a lost reply could not be told from a close never issued.
class APP_EXPORT PosCloseRecordUnavailableException : public std::runtime_error, public UserReadableFailure
{
public:
    PosCloseRecordUnavailableException();
    ~PosCloseRecordUnavailableException() override;
    QString userText(const PosText &texts) const override;
};
