#include "entities/office/entities_module.h"

#include "core/client/quenzor_service.h"
#include "core/errors/quenzor_error_text.h"
#include "entities/office/entity_list_bar.h"
#include "office/shell/workspace_list_content.h"
#include "office/shell/office_record_rows.h"
#include "office/shell/workspace_screen_state.h"

EntitiesModule::EntitiesModule(OfficeModuleContext context)
    : OfficeModule(std::move(context))
{
}

OfficeListRequest EntitiesModule::listRequest() const
{
    const WorkspaceScreenState &state = *context().state;
    if (!QuenzorService::hasMinimumEntitySearch(state.searchText.trimmed())) {
        return OfficeListRequest::nothing();
    }
    if (std::optional<OfficeListRequest> refused = OfficeListRequest::wildcardRefused(state.searchText)) {
        return *refused;
    }
    OfficeListRequest request;
    request.text = state.searchText;
    request.fields = Row{{QStringLiteral("Limite"), QStringLiteral("50")},
                        {QStringLiteral("Aberto"), state.entities.open},
                        {QStringLiteral("Fechado"), state.entities.closed},
                        {QStringLiteral("Divida"), state.entities.debt}};
    return request;
}

QList<TableColumn> EntitiesModule::columns() const
{
    const QList<QStringList> &keys = OfficeRecordRows::entityListKeys();
    return {TableColumn(QStringLiteral("Código"), keys[0], 96), TableColumn(QStringLiteral("Nome"), keys[1], std::nullopt, 3),
            TableColumn(QStringLiteral("Contribuinte"), keys[2], std::nullopt),
            TableColumn(QStringLiteral("Tipo"), keys[3], 80), TableColumn(QStringLiteral("País"), keys[4], 70)};
}

QString EntitiesModule::cell(const Row &row, const TableColumn &column) const
{
    return OfficeRecordRows::presentText(row, column.keys);
}

bool EntitiesModule::loadsWithoutPause() const
{
    // Too short a text is never sent: the list says so at once.
    return !QuenzorService::hasMinimumEntitySearch(context().state->searchText);
}

QWidget *EntitiesModule::filters(WorkspaceListContent *list)
{
    m_bar = new EntityListBar(list);
    QObject::connect(m_bar, &EntityListBar::newRequested, list, &WorkspaceListContent::newRecordRequested);
    return m_bar;
}

void EntitiesModule::refreshFilters(bool editing)
{
    if (m_bar) {
        m_bar->setVisible(!editing);
    }
}

std::optional<QString> EntitiesModule::hint() const
{
    if (!QuenzorService::hasMinimumEntitySearch(context().state->searchText)) {
        return QuenzorErrorText::entitySearchMinimumHint();
    }
    return std::nullopt;
}
