#include "office/admin/admin_module.h"

#include "controls/unavailable_page.h"
#include "office/shell/workspace_extensions.h"
#include "office/shell/workspace_modules.h"

AdminModule::AdminModule(OfficeModuleContext context, bool documentsMode)
    : OfficeModule(std::move(context))
    , m_documentsMode(documentsMode)
{
}

bool AdminModule::available() const
{
    return bool(workspaceExtensions().adminPage);
}

QCoro::Task<void> AdminModule::open()
{
    const auto &factory = workspaceExtensions().adminPage;
    QWidget *admin = factory ? factory(context().service, context().session, m_documentsMode)
                             : new UnavailablePage(WorkspaceModules::at(context().index).label);
    co_await pushOverWorkspace(context().workspace, admin);
}
