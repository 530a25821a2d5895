#pragma once

#include "office/shell/office_module.h"
#include "platform/app_export.h"

// Supplier documents: a second workspace pushed over this one, its documents list and editor
// on the supplier side.
class APP_EXPORT SupplierDocumentsModule : public OfficeModule
{
public:
    explicit SupplierDocumentsModule(OfficeModuleContext context);
    // Its place, its name and tile, and what makes it: registered once at start-up.
    static OfficeModuleEntry entry();

    QCoro::Task<void> open() override;
};
