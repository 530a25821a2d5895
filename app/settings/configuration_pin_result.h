#pragma once

#include <chrono>

enum class ConfigurationPinStatus { valid, invalid, locked, notConfigured };

// Outcome of one PIN check; `remaining` is the time left of a lock, zero otherwise.
struct ConfigurationPinResult
{
    ConfigurationPinStatus status = ConfigurationPinStatus::invalid;
    std::chrono::milliseconds remaining{0};
};

// What the secure store holds: nothing, a whole salt and hash, or only one of them
// (a write or delete that stopped halfway).
enum class ConfigurationPinState { none, set, halfWritten };
