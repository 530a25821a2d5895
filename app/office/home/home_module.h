#pragma once

#include "office/shell/office_module.h"
#include "platform/app_export.h"

// The home page: its figures are one plain query, read whatever the search text says.
class APP_EXPORT HomeModule : public OfficeModule
{
public:
    explicit HomeModule(OfficeModuleContext context);

    OfficeListRequest listRequest() const override;
};
