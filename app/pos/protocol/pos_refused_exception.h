#pragma once

#include "platform/app_export.h"

#include <QString>

#include <stdexcept>

// The back end refused a request and said why: its words are shown as they are.
class APP_EXPORT PosRefusedException : public std::runtime_error
{
public:
    explicit PosRefusedException(QString reason);
    ~PosRefusedException() override;

    QString reason() const { return m_reason; }

private:
    QString m_reason;
};
