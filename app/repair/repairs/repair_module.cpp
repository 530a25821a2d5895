#include "repair/repairs/repair_module.h"

#include "office/shell/workspace_embedded_view.h"
#include "office/shell/workspace_extensions.h"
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
