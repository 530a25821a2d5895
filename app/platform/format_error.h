#pragma once

#include "platform/app_export.h"

#include <stdexcept>

// The platform's format-failure kind: input that does not have the expected form (a reply,
// a number, a table number...). Error texts treat it as invalid input.
class APP_EXPORT FormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
    ~FormatError() override;
};
