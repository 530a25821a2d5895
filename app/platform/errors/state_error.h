#pragma once

#include "platform/app_export.h"

#include <QString>

#include <stdexcept>

// An operation that cannot go on in the present state (for example the server answered
// with an error where data was expected). Shown with the kind "Bad state".
class APP_EXPORT StateError : public std::runtime_error
{
public:
    explicit StateError(const QString &message);
    ~StateError() override;

    QString message() const { return m_message; }

private:
    QString m_message;
};
