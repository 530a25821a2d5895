#pragma once

#include "platform/app_export.h"
#include "platform/errors/format_error.h"

// A text holds a character the printer's code table cannot print; nothing is sent.
class APP_EXPORT EscPosEncodingError : public FormatError
{
public:
    using FormatError::FormatError;
    ~EscPosEncodingError() override;
};
