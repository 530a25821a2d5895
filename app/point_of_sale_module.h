#pragma once

#include "office/shell/office_module.h"
#include "platform/app_export.h"

// The point of sale: its own page over the workspace, in the language it was configured in;
// the page reports an expired session, which ends the workspace's too.
class APP_EXPORT PointOfSaleModule : public OfficeModule
{
public:
    explicit PointOfSaleModule(OfficeModuleContext context);
    // Its place, its name and tile, and what makes it: registered once at start-up.
    static OfficeModuleEntry entry();

    bool available() const override;
    QCoro::Task<void> open() override;
};
