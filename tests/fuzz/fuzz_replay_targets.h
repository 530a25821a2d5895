// The fuzz targets linked into this program (the replay or libFuzzer one), by name; the table
// ends with a null name.
#pragma once

#include <cstddef>
#include <cstdint>

struct FuzzReplayTarget {
    const char *name;
    int (*run)(const uint8_t *data, size_t size);
};

extern const FuzzReplayTarget kFuzzReplayTargets[];
