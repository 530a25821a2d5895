#pragma once

#include "platform/app_export.h"

namespace ProcessMemory {

// Keeps the memory of a large reply, once freed, for the next one instead of handing it back
// to the kernel at once. Called first thing by the program (and by the benchmarks, which
// measure the program as it runs).
APP_EXPORT void keepFreedMemoryForReuse();

} // namespace ProcessMemory
