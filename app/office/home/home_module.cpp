/*
 * Connects the home page to the workspace shell. entry() describes the module and how to make it,
 * listRequest() says what to read, and body() supplies the widget that shows the rows. Request,
 * body and hint all work on the one screen state of the module's context.
 */
#include "office/home/home_module.h"

#include "office/home/home_body.h"
#include "office/shell/workspace_list_content.h"
#include "office/shell/workspace_modules.h"
#include "office/shell/workspace_screen_state.h"

HomeModule::HomeModule(OfficeModuleContext context)
    : OfficeModule(std::move(context))
{
}

OfficeListRequest HomeModule::listRequest() const
{
    OfficeListRequest request;
    request.query = true;
    request.text = context().state->searchText;
    return request;
}

QWidget *HomeModule::body(WorkspaceListContent *list)
{
    // The list becomes the body's Qt parent and so owns it.
    return new HomeBody(context().state, list);
}

std::optional<QString> HomeModule::hint() const
{
    // An empty optional means that the module has no hint of its own to give.
    if (context().state->idleEmpty()) {
        return QStringLiteral("Sem dados.");
    }
    return std::nullopt;
}

OfficeModuleEntry HomeModule::entry()
{
    OfficeModuleDescription description;
    description.index = WorkspaceModules::home;
    description.label = QStringLiteral("Início");
    description.action = QStringLiteral("Home.Read");
    description.icon = QStringLiteral("go-home");
    description.section = OfficeMenuSection::main;
    description.topShortcut = true;
    description.opensWorkspace = true;
    description.signOutShown = false;
    description.asksForFilter = false;
    return officeModuleEntry<HomeModule>(std::move(description));
}
