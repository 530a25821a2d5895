#pragma once

#include "core/errors/keyed_error.h"
#include "platform/app_export.h"
#include "platform/errors/format_error.h"

// A text holds a character the printer's code table cannot print; nothing is sent. Worded in
// the reader's language, naming the character.
class APP_EXPORT EscPosEncodingError : public KeyedError<FormatError>
{
public:
    explicit EscPosEncodingError(const QString &character);
    ~EscPosEncodingError() override;
};
