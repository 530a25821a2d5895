/*
 * Serves two menu entries with one module class, a flag choosing between document types and users,
 * and opens the page through a factory registered with the workspace.
 */
#include "office/admin/admin_module.h"

#include "controls/unavailable_page.h"
#include "office/shell/workspace_extensions.h"
#include "office/shell/workspace_modules.h"

AdminModule::AdminModule(OfficeModuleContext context, bool documentsMode)
    : OfficeModule(std::move(context))
    , m_documentsMode(documentsMode)
{
}

// The factory is looked up at each call, so one registered after this module was made still
// counts.
bool AdminModule::available() const
{
    return bool(workspaceExtensions().adminPage);
}

QCoro::Task<void> AdminModule::open()
{
    const auto &factory = workspaceExtensions().adminPage;
    // Opening does not depend on available(): without a factory the user gets a placeholder page
    // bearing the entry's label.
    QWidget *admin = factory ? factory(context().service, context().session, m_documentsMode)
                             : new UnavailablePage(description().label);
    co_await pushOverWorkspace(context().workspace, admin);
}

OfficeModuleEntry AdminModule::entry(bool documentsMode)
{
    OfficeModuleDescription description;
    description.index = documentsMode ? WorkspaceModules::adminDocuments : WorkspaceModules::adminUsers;
    description.label = documentsMode ? QStringLiteral("Tipos / Séries") : QStringLiteral("Utilizador");
    description.action = QStringLiteral("Admin");
    description.icon = documentsMode ? QStringLiteral("x-office-document") : QStringLiteral("user-identity");
    description.section = OfficeMenuSection::management;
    description.kind = OfficeModuleKind::page;
    // The same flag is handed on here, so the module opens the page its label promises.
    return officeModuleEntry<AdminModule>(std::move(description), documentsMode);
}
