#pragma once

#include "platform/app_export.h"

#include <QString>

#include <stdexcept>

// A failure of the assistant client, with one message meant for the user (it may be empty:
// the screen then words it).
class APP_EXPORT JqAiException : public std::runtime_error
{
public:
    explicit JqAiException(const QString &message);
    ~JqAiException() override;

    QString message() const { return m_message; }

private:
    QString m_message;
};
