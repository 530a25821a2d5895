#pragma once

#include "platform/app_export.h"

#include <QString>

#include <stdexcept>

// The failure of every office operation. Callers branch on `code` and show `message()`.
class APP_EXPORT QuenzorException : public std::runtime_error
{
public:
    QuenzorException(QString rawMessage, QString code, bool fromServer = false);
    ~QuenzorException() override;

    // The text shown to the operator.
    QString message() const;
    QString toString() const { return message(); }

    QString rawMessage; // a client text, a text written by the back end, or an error code
    QString code;
    bool fromServer = false; // rawMessage was written by the back end
};
