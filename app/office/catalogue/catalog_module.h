#pragma once

#include "office/shell/office_module.h"
#include "platform/app_export.h"

// The catalogue list: every article when neither a text nor a category narrows it, a page
// at a time.
class APP_EXPORT CatalogModule : public OfficeModule
{
public:
    explicit CatalogModule(OfficeModuleContext context);

    OfficeListRequest listRequest() const override;
    QList<TableColumn> columns() const override;
    QString cell(const Row &row, const TableColumn &column) const override;
};
