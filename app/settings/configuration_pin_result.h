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

// Why the secure store could not tell the PIN state: none, no keyring on this system at all,
// or a keyring that is there but refused (locked, its password prompt cancelled).
enum class ConfigurationPinProblem { none, noKeyring, refused };

// The PIN state as the settings page takes it. With a problem, `state` is the page's safe
// reading: `set` keeps the page locked, `none` opens it without PIN protection.
struct ConfigurationPinReading
{
    ConfigurationPinState state = ConfigurationPinState::none;
    ConfigurationPinProblem problem = ConfigurationPinProblem::none;
};
