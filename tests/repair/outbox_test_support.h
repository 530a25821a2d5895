#pragma once

// The unanswered writes one test leaves in the outbox file never reach the next.
#include "core/client/write_outbox.h"


inline void clearOutboxForTest()
{
    WriteOutbox::clearForTesting();
}
