/*
 * Offers the KIVO views as office menu entries that can share one embedded view. entry() describes
 * a face, view() builds the widget through a factory from the workspace extensions, and showIn()
 * switches an existing view to this module's face. Without that factory available() is false and
 * view() returns null.
 */
#include "repair/repairs/repair_module.h"

#include "office/shell/workspace_embedded_view.h"
#include "office/shell/workspace_extensions.h"
#include "office/shell/workspace_modules.h"
#include "office/shell/workspace_screen_state.h"

RepairModule::RepairModule(OfficeModuleContext context, int face)
    : OfficeModule(std::move(context))
    , m_face(face)
{
}

bool RepairModule::available() const
{
    return bool(workspaceExtensions().kivoView);
}

// Nothing is fetched here, so loading, error and rows are reset to keep earlier state from
// showing.
void RepairModule::enter()
{
    WorkspaceScreenState *state = context().state;
    state->loading = false;
    state->errorText.reset();
    state->replaceRows({});
}

WorkspaceEmbeddedView *RepairModule::view()
{
    const WorkspaceExtensions::KivoView &factory = workspaceExtensions().kivoView;
    if (!factory) {
        return nullptr;
    }
    std::function<void(int)> select = context().select;
    // The entries are numbered consecutively, so taking the face off the index gives the first
    // one: face 2 at kivoFirst + 2 yields kivoFirst. The callback captures copies, so it does not
    // refer back to this module.
    const int first = context().index - m_face;
    return factory(context().service, context().session, m_face, true, [select, first] { select(first); });
}

bool RepairModule::showIn(WorkspaceEmbeddedView &view, const OfficeModule &shown)
{
    // One service-module view serves all three of its entries.
    if (!dynamic_cast<const RepairModule *>(&shown)) {
        return false;
    }
    view.setView(m_face);
    return true;
}

OfficeModuleEntry RepairModule::entry(int face)
{
    // The faces in their places from WorkspaceModules::kivoFirst: the board, the repairs, the
    // service order.
    static const QStringList labels{QStringLiteral("KIVO"), QStringLiteral("Reparações"), QStringLiteral("Ordem Serviço")};
    static const QStringList icons{QStringLiteral("view-grid"), QStringLiteral("applications-engineering"),
                                   QStringLiteral("view-list-details")};
    OfficeModuleDescription description;
    description.index = WorkspaceModules::kivoFirst + face;
    description.label = labels.value(face);
    description.action = QStringLiteral("KIVO");
    description.icon = icons.value(face);
    description.section = OfficeMenuSection::service;
    description.kind = OfficeModuleKind::view;
    return officeModuleEntry<RepairModule>(std::move(description), face);
}
