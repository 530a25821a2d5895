#include "office/shell/office_module.h"

#include "core/errors/quenzor_error_text.h"
#include "office/shell/workspace_screen_state.h"

#include <QHash>

namespace {
QHash<int, OfficeModuleEntry> &registry()
{
    static QHash<int, OfficeModuleEntry> entries;
    return entries;
}
} // namespace

OfficeListRequest OfficeListRequest::nothing(std::optional<QString> refusal)
{
    OfficeListRequest request;
    request.send = false;
    request.refusal = std::move(refusal);
    return request;
}

std::optional<OfficeListRequest> OfficeListRequest::wildcardRefused(const QString &filter)
{
    if (filter.trimmed() != QLatin1String("%")) {
        return std::nullopt;
    }
    return nothing(QuenzorErrorText::localize(QStringLiteral("Indique um filtro válido para pesquisar."),
                                              QStringLiteral("INVALID_REQUEST")));
}

OfficeModule::OfficeModule(OfficeModuleContext context)
    : m_context(std::move(context))
{
}

OfficeModule::~OfficeModule() = default;

bool OfficeModule::shown() const
{
    return m_context.state && m_context.state->selectedModule == m_context.index;
}

OfficeListRequest OfficeModule::listRequest() const
{
    const QString &text = m_context.state->searchText;
    if (text.trimmed().isEmpty()) {
        return OfficeListRequest::nothing();
    }
    if (std::optional<OfficeListRequest> refused = OfficeListRequest::wildcardRefused(text)) {
        return *refused;
    }
    OfficeListRequest request;
    request.text = text;
    return request;
}

OfficeListPage OfficeModule::keep(const Rows &reply) const
{
    return OfficeListPage{reply, false};
}

QString OfficeModule::cell(const Row &row, const TableColumn &column) const
{
    return firstText(row, column.keys);
}

void registerOfficeModule(OfficeModuleEntry entry)
{
    const int index = entry.index;
    registry().insert(index, std::move(entry));
}

std::unique_ptr<OfficeModule> makeOfficeModule(OfficeModuleContext context)
{
    const auto found = registry().constFind(context.index);
    if (found != registry().cend() && found->make) {
        return found->make(std::move(context));
    }
    return std::make_unique<OfficeModule>(std::move(context));
}
