#pragma once

#include "office/shell/office_module.h"
#include "platform/app_export.h"

#include <QPointer>

class CategoryFilterPanel;

// The category list: every category, asked for without a text.
class APP_EXPORT CategoriesModule : public OfficeModule
{
public:
    explicit CategoriesModule(OfficeModuleContext context);
    // Its place, its name and tile, and what makes it: registered once at start-up.
    static OfficeModuleEntry entry();

    OfficeListRequest listRequest() const override;
    QList<TableColumn> columns() const override;
    QString cell(const Row &row, const TableColumn &column) const override;
    QWidget *filters(WorkspaceListContent *list) override;
    void refreshFilters(bool editing) override;
    QWidget *editor(const OpenRecord &open) override;
    // A tap opens the category as its editor reads it (by its code), over the list row.
    void activate(Row row) override;
    // A new category, active and not on the point of sale.
    void create() override;
    // "Category.Save" of the values given (saveCatalogueRecord): the editor's GUARDAR comes here
    // too.
    QCoro::Task<Row> save(Row values, bool isNew) override;

private:
    QPointer<CategoryFilterPanel> m_panel;
};
