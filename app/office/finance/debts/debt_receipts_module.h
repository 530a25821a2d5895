#pragma once

#include "office/shell/office_module.h"
#include "platform/app_export.h"

// Debts and receipts: a view of its own in the content area, kept while it is chosen again;
// its documents print as every finance document does.
class APP_EXPORT DebtReceiptsModule : public OfficeModule
{
public:
    explicit DebtReceiptsModule(OfficeModuleContext context);

    OfficeModuleKind kind() const override { return OfficeModuleKind::view; }
    bool available() const override;
    void enter() override;
    WorkspaceEmbeddedView *view() override;
    bool showIn(WorkspaceEmbeddedView &view, const OfficeModule &shown) override;
};
