#pragma once

#include "platform/app_export.h"

class PluginRegistry;

// Registers this system's nine plug-ins, in this order: file chooser, in-app web view,
// secure storage, text to speech, camera barcode scanner, Bluetooth thermal printer,
// printing, preferences store, URL launcher.
APP_EXPORT void registerPlatformPlugins(PluginRegistry &registry);
