#pragma once

// What every point-of-sale transport test starts from: fresh plug-in fakes and a
// transport deadline short enough for a failing test to end quickly.

#include "fake_plugins.h"

#include "pos/functions/shared_functions.h"

#include <chrono>

inline void resetPosTestEnvironment(FakePlugins &fakes)
{
    fakes = FakePlugins();
    fakes.install();
    SharedFunctions::setDefaultTimeoutForTesting(std::chrono::seconds(5));
}
