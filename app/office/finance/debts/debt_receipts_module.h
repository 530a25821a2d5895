#pragma once

#include "office/shell/office_module.h"
#include "platform/app_export.h"

// Debts and receipts: a view of its own in the content area, kept while it is chosen again;
// its documents print as every finance document does.
class APP_EXPORT DebtReceiptsModule : public OfficeModule
{
public:
    explicit DebtReceiptsModule(OfficeModuleContext context);
    // Its place, its name and tile, and what makes it: registered once at start-up.
    static OfficeModuleEntry entry();

    bool available() const override;
    void enter() override;
    WorkspaceEmbeddedView *view() override;
    bool showIn(WorkspaceEmbeddedView &view, const OfficeModule &shown) override;
};
