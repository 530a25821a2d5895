#pragma once

// What every point-of-sale transport test starts from: fresh plug-in fakes and a
// transport deadline short enough for a failing test to end quickly.

#include "fake_plugins.h"

#include "core/client/write_outbox.h"
#include "core/texts/pos_locale_controller.h"
#include "pos/protocol/shared_functions.h"
#include "pos/sale/close/classic_close_read_back.h"

#include <chrono>

// An outbox with nothing kept, as on a till used for the first time.
inline void resetPosTestOutbox()
{
    WriteOutbox::clearForTesting();
}

inline void resetPosTestEnvironment(FakePlugins &fakes)
{
    fakes = FakePlugins();
    fakes.install();
    resetPosTestOutbox();
    SharedFunctions::setDefaultTimeoutForTesting(std::chrono::seconds(5));
}

// A sale test's start: the transport's, no configured language, and the close's deliberate
// waits shortened to `wait`.
inline void resetSaleTestEnvironment(FakePlugins &fakes, std::chrono::milliseconds wait)
{
    resetPosTestEnvironment(fakes);
    PosLocaleController::useConfiguredCode(std::nullopt);
    ClassicCloseTimings timings;
    timings.confirmationWait = wait;
    timings.fiscalWait = wait;
    ClassicCloseTimings::setForTesting(timings);
}
