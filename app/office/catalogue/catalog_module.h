#pragma once

#include "office/catalogue/catalog_filters.h"
#include "office/shell/office_module.h"
#include "platform/app_export.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

class CatalogFilterPanel;

// The catalogue list: every article when neither a text nor a category narrows it, a page
// at a time; its categories are read once, before the first list.
class APP_EXPORT CatalogModule : public QObject, public OfficeModule
{
    Q_OBJECT
public:
    explicit CatalogModule(OfficeModuleContext context);
    // Its place, its name and tile, and what makes it: registered once at start-up.
    static OfficeModuleEntry entry();
    // Its filters, kept across visits to other modules.
    CatalogFilters &filterValues() { return m_filters; }
    const CatalogFilters &filterValues() const { return m_filters; }

    OfficeListRequest listRequest() const override;
    QList<TableColumn> columns() const override;
    QString cell(const Row &row, const TableColumn &column) const override;
    void enter() override;
    QWidget *filters(WorkspaceListContent *list) override;
    void refreshFilters(bool editing) override;
    // The article editor, which may also open the assistant.
    QWidget *editor(const OpenRecord &open) override;
    // A tap opens the article as its editor reads it (by its reference), over the list row.
    void activate(Row row) override;
    // A new article, active and for sale, in the chosen category.
    void create() override;
    // "Catalog.Save" of every field (saveCatalogueRecord), then back to the list read again:
    // the editor's GUARDAR comes here too.
    QCoro::Task<Row> save(Row values, bool isNew) override;

    // Start of the catalogue: categories when none are loaded, then the list (every category
    // unless one is chosen).
    QCoro::Task<void> prepareCatalog();
    QCoro::Task<void> loadCatalogCategories();
    // A category was chosen ("" for none): the list is read again under it.
    void chooseCategory(const QString &code);

private:
    CatalogFilters m_filters;
    QPointer<CatalogFilterPanel> m_panel;
};
