#pragma once

#include "entities/office/entity_filters.h"
#include "office/shell/office_module.h"
#include "platform/app_export.h"
#include "platform/async/latest_only.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

class EntityListBar;

// The customer and supplier list: searched by a text of a few characters at least, with the
// fixed open, closed and debt filters; a tap reads the entity before its editor opens.
class APP_EXPORT EntitiesModule : public QObject, public OfficeModule
{
    Q_OBJECT
public:
    explicit EntitiesModule(OfficeModuleContext context);
    // Its place, its name and tile, and what makes it: registered once at start-up.
    static OfficeModuleEntry entry();
    // Its filters, kept across visits to other modules.
    EntityFilters &filterValues() { return m_filters; }
    const EntityFilters &filterValues() const { return m_filters; }

    OfficeListRequest listRequest() const override;
    bool loadsWithoutPause() const override;
    // Code, name (in demi-bold), tax number, type and country; a cell takes a later key only
    // when the earlier key is absent from the row.
    QList<TableColumn> columns() const override;
    QString cell(const Row &row, const TableColumn &column) const override;
    QWidget *filters(WorkspaceListContent *list) override;
    void refreshFilters(bool editing) override;
    // Too short a text: says how long it must be.
    std::optional<QString> hint() const override;

    QWidget *editor(const OpenRecord &open) override;
    void activate(Row row) override;
    // A new customer, active and Portuguese.
    void create() override;
    QCoro::Task<Row> save(Row values, bool isNew) override;

    // Reads the entity of a list row ("Entity.Read") and opens it; only the newest open counts,
    // and only while the list it came from is still shown.
    QCoro::Task<void> openEntity(Row row);
    // "Entity.Create" or "Entity.Update", then back to the list read again.
    QCoro::Task<void> saveEntity(Row values, bool isNew);

private:
    EntityFilters m_filters;
    bool isEntityOpenCurrent(int ticket, int module, int generation) const;

    QPointer<EntityListBar> m_bar;
    LatestOnly m_entityOpens;
};
