#pragma once

#include "platform/app_export.h"

#include <QCoroTask>

#include <chrono>
#include <stdexcept>

class QNetworkReply;

namespace Async {

// Raised when a whole exchange did not finish within its total deadline; distinct from a
// reply cancelled for any other reason.
class APP_EXPORT DeadlineExceeded : public std::runtime_error
{
public:
    DeadlineExceeded();
    ~DeadlineExceeded() override;
};

// Waits until `reply` has finished (body included). When `deadline` passes first, the reply
// is aborted and DeadlineExceeded is thrown. The deadline covers the whole exchange, not
// inactivity. The caller keeps ownership of the reply.
APP_EXPORT QCoro::Task<void> finishWithin(QNetworkReply *reply, std::chrono::milliseconds deadline);

} // namespace Async
