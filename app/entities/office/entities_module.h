#pragma once

#include "office/shell/office_module.h"
#include "platform/app_export.h"

#include <QPointer>

class EntityListBar;

// The customer and supplier list: searched by a text of a few characters at least, with the
// fixed open, closed and debt filters.
class APP_EXPORT EntitiesModule : public OfficeModule
{
public:
    explicit EntitiesModule(OfficeModuleContext context);

    OfficeListRequest listRequest() const override;
    bool loadsWithoutPause() const override;
    // Code, name (in demi-bold), tax number, type and country; a cell takes a later key only
    // when the earlier key is absent from the row.
    QList<TableColumn> columns() const override;
    QString cell(const Row &row, const TableColumn &column) const override;
    int emphasisedColumn() const override { return 1; }
    // The shell's search field, then the bar with "NOVO".
    bool hasSearchField() const override { return true; }
    QWidget *filters(WorkspaceListContent *list) override;
    void refreshFilters(bool editing) override;
    bool showsCount() const override { return false; }
    // Too short a text: says how long it must be.
    std::optional<QString> hint() const override;

private:
    QPointer<EntityListBar> m_bar;
};
