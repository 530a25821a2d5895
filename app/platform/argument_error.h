#pragma once

#include "platform/app_export.h"

#include <QString>

#include <optional>
#include <stdexcept>

// A caller passed a value that an operation cannot take. Raised before any request is
// built or sent. `what()` is the message; the argument's name and value travel beside it.
class APP_EXPORT ArgumentError : public std::invalid_argument
{
public:
    explicit ArgumentError(const QString &message, const QString &name = QString(),
                           std::optional<QString> invalidValue = std::nullopt);
    ~ArgumentError() override;

    QString name() const { return m_name; }
    std::optional<QString> invalidValue() const { return m_invalidValue; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    QString m_name;
    std::optional<QString> m_invalidValue;
};
