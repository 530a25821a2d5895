#pragma once

#include "core/errors/user_readable_failure.h"
#include "platform/app_export.h"

#include <QString>

#include <stdexcept>

// The back end refused a request and said why: its words are shown as they are.
class APP_EXPORT PosRefusedException : public std::runtime_error, public UserReadableFailure
{
public:
    explicit PosRefusedException(QString reason);
    ~PosRefusedException() override;
    QString userText(const PosText &texts) const override;

    QString reason() const { return m_reason; }

private:
    QString m_reason;
};
