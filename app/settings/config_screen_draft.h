#pragma once

#include "core/settings/app_config.h"
#include "platform/app_export.h"
#include "settings/config_screen_connections.h"
#include "settings/config_screen_printer.h"
#include "settings/config_screen_security.h"
#include "settings/config_screen_terminal.h"
#include "settings/config_screen_updates.h"
#include "settings/config_screen_voice.h"

#include <QString>

#include <optional>

// Everything the settings page edits, made from the stored record (or the defaults) and
// turned back into a record on saving. "Unsaved changes" is a draft unequal to the loaded one.
struct APP_EXPORT ConfigScreenDraft
{
    ConnectionsDraft connections;
    PrinterDraft printer;
    VoiceDraft voice;
    TerminalDraft terminal;
    SecurityDraft security;
    UpdatesDraft updates;
    // Not shown; carried from the loaded record to the saved one.
    AiMode aiMode = AiMode::zundo;
    QString scalePort;
    int scaleBaudRate = 9600;
    ScaleParity scaleParity = ScaleParity::none;
    ScaleProtocol scaleProtocol = ScaleProtocol::genericAsciiStable;

    bool operator==(const ConfigScreenDraft &) const = default;

    // Without a record: one default connection, and the test country of `deviceCountry`.
    static ConfigScreenDraft fromRecord(const std::optional<AppConfig> &record, const QString &deviceCountry);
    AppConfig toRecord() const;
};
