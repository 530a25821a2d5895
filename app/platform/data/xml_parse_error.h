#pragma once

#include "platform/errors/format_error.h"

// A text that is not well-formed XML (or that carries a document type declaration).
class APP_EXPORT XmlParseError : public FormatError
{
public:
    explicit XmlParseError(const QString &message);
    ~XmlParseError() override;
};
