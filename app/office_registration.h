#pragma once

#include "platform/app_export.h"

// The one place that names every office piece: called once at start-up, it fills the
// workspace's registry with every page, view, editor and print opener that exists.
APP_EXPORT void registerWorkspaceExtensions();

// The modules of the office workspace by their fixed indexes, and the top bar's pages:
// called once at start-up, before any workspace is made.
APP_EXPORT void registerOfficeModules();
