#pragma once

#include "platform/app_export.h"

#include <QString>

#include <stdexcept>

// A failure with a message and no more precise kind. Shown with the kind "Exception".
class APP_EXPORT GeneralError : public std::runtime_error
{
public:
    explicit GeneralError(const QString &message);
    ~GeneralError() override;

    QString message() const { return m_message; }

private:
    QString m_message;
};
