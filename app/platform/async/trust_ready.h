#pragma once

#include "platform/app_export.h"

#include <QCoroTask>

#include <functional>

// The certificate authorities a build trusts besides the system's are read on a worker while
// the first screen paints (reading every system authority takes a good part of a start-up).
// Each client awaits ready() before its request leaves, so no handshake starts before they are
// trusted: a request sent earlier would be refused by a server only they vouch for.
namespace TrustReady {

// Runs `load` on a worker; ready() waits for it. UI thread only.
APP_EXPORT void loadBeside(std::function<void()> load);

// Ends when the last load has ended; at once when none runs. UI thread only.
APP_EXPORT QCoro::Task<void> ready();

} // namespace TrustReady
