#pragma once

#include "entities/office/entity_filters.h"
#include "office/shell/office_module.h"
#include "platform/app_export.h"
#include "platform/async/latest_only.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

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
    // The open form is gone: a create it left unanswered is no longer its own.
    void editorClosed() override;

    // The record read by "Entity.Read" in place of the row it was opened from, when it is that
    // customer.
    static Row recordAsRead(const Row &listRow, const Row &read);
    // Reads the entity of a list row ("Entity.Read") and opens it; only the newest open counts,
    // and only while the list it came from is still shown.
    QCoro::Task<void> openEntity(Row row);
    // "Entity.Create" or "Entity.Update", then back to the list read again. A create of this
    // form whose reply was lost and that the outbox no longer keeps (another program settled
    // it) is decided first by reading the customers again: when it was made, the form takes
    // that customer (the edits since go as its change) and nothing is created twice.
    QCoro::Task<void> saveEntity(Row values, bool isNew);

private:
    // The create the open form sent and got no answer to, as first sent.
    struct KeptCreate
    {
        QString query;
        Row values;
        // The customers of its name just before it went.
        QString baseline;
    };
    EntityFilters m_filters;
    bool isEntityOpenCurrent(int ticket, int module, int generation) const;
    bool outboxKeeps(const KeptCreate &kept) const;
    // Reads the customer `code` and opens it in place of the new form.
    QCoro::Task<bool> takeOver(QString code);
    QCoro::Task<QString> baselineFor(Row values);
    // Every kept write on the record `code` decided before it opens; what was applied is said.
    QCoro::Task<void> decideBeforeOpening(QString code);

    std::optional<KeptCreate> m_keptCreate;

    QPointer<EntityListBar> m_bar;
    LatestOnly m_entityOpens;
};
