#pragma once

#include "platform/app_export.h"

#include <QString>

#include <stdexcept>

// Why a product image could not be loaded. A time-out arrives as Async::DeadlineExceeded.
class APP_EXPORT ProductImageError : public std::runtime_error
{
public:
    enum class Kind {
        InvalidAddress, // a format error: the address is not one the cache will fetch
        InvalidReply,   // a state error: the reply is not an acceptable image
        Network,        // the HTTP client's own failure
    };

    ProductImageError(Kind kind, const QString &message);
    ~ProductImageError() override;

    Kind kind() const { return m_kind; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    Kind m_kind;
};
