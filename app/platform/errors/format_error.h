#pragma once

#include "platform/app_export.h"

#include <QString>

#include <stdexcept>

// Input that does not have the expected form: a malformed reply, an amount or a code
// that does not read. XML and other parsing failures derive from it, so one catch
// shows them all the same way.
class APP_EXPORT FormatError : public std::runtime_error
{
public:
    explicit FormatError(const QString &message);
    ~FormatError() override;

    QString message() const { return m_message; }

private:
    QString m_message;
};
