#pragma once

#include "core/client/kept_write_rule.h"
#include "core/client/write_outbox.h"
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
    // it) goes again first, under its own id: the customer its answer names is taken over (the
    // edits since go as its change) and nothing is created twice.
    QCoro::Task<void> saveEntity(Row values, bool isNew);

private:
    // The create the open form sent and got no answer to, as first sent, and what it carried.
    struct KeptCreate
    {
        OutboxWrite write;
        Row values;
    };
    EntityFilters m_filters;
    bool isEntityOpenCurrent(int ticket, int module, int generation) const;
    std::optional<OutboxWrite> keptCreateOf(const QString &query, const Row &values) const;
    bool isSupplier(const Row &values) const;
    // How a kept write of a customer goes again: as first sent, under its id, through the host.
    KeptWriteRule::Resend resend() const;
    // Reads the customer `code` and opens it in place of the new form.
    QCoro::Task<bool> takeOver(QString code);
    // Every kept write on the customer `code` sent again under its id, oldest first; what each
    // answer says is told.
    QCoro::Task<void> settleBeforeOpening(QString code, bool supplier);
    // The kept create sent again under its id: true when it was settled (taken over), false when
    // it was refused and this press is a create of its own; throws while it has no answer.
    QCoro::Task<bool> settleKeptCreate(Row values);

    std::optional<KeptCreate> m_keptCreate;

    QPointer<EntityListBar> m_bar;
    LatestOnly m_entityOpens;
};
