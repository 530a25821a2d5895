#pragma once

#include "office/shell/office_module.h"
#include "platform/app_export.h"

// The home page: its figures are one plain query, read whatever the search text says, and
// show as the dashboard in the table's place.
class APP_EXPORT HomeModule : public OfficeModule
{
public:
    explicit HomeModule(OfficeModuleContext context);
    // Its place, its name and tile, and what makes it: registered once at start-up.
    static OfficeModuleEntry entry();

    OfficeListRequest listRequest() const override;
    QWidget *body(WorkspaceListContent *list) override;
    std::optional<QString> hint() const override;
};
