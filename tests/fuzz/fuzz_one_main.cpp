// The libFuzzer program of every fuzz target: KIVO_FUZZ_TARGET names the one it runs, e.g.
//   KIVO_FUZZ_TARGET=xml_tree build-fuzz/tests/fuzz/kivo_fuzz -runs=1000 corpus/xml_tree
// One program links the readers once, where a program per target linked them all again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz_replay_targets.h"

namespace {
int (*chosenTarget)(const uint8_t *data, size_t size) = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    const char *name = std::getenv("KIVO_FUZZ_TARGET");
    for (const FuzzReplayTarget *target = kFuzzReplayTargets; name && target->name; ++target) {
        if (std::strcmp(target->name, name) == 0) {
            chosenTarget = target->run;
            return 0;
        }
    }
    std::fprintf(stderr, "KIVO_FUZZ_TARGET names no fuzz target of this program (%s); targets:\n",
                 name ? name : "unset");
    for (const FuzzReplayTarget *target = kFuzzReplayTargets; target->name; ++target) {
        std::fprintf(stderr, "  %s\n", target->name);
    }
    std::exit(2);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return chosenTarget(data, size);
}
