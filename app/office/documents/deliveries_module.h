#pragma once

#include "office/shell/office_module.h"
#include "platform/app_export.h"

// Deliveries: a plain list of what the search text finds.
class APP_EXPORT DeliveriesModule : public OfficeModule
{
public:
    using OfficeModule::OfficeModule;
    // Its place, its name and tile, and what makes it: registered once at start-up.
    static OfficeModuleEntry entry();
};
