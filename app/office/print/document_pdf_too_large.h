#pragma once

#include "platform/errors/format_error.h"

// A document's PDF past documentPdfMaximumBytes(): its download was stopped.
class DocumentPdfTooLarge : public FormatError
{
public:
    DocumentPdfTooLarge()
        : FormatError(QStringLiteral("the PDF is past its size limit"))
    {
    }
};
