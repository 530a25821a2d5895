#include "screens/workspace/workspace_extensions.h"

#include "pos/screen/embedded_pos_screen.h"
#include "screens/service/kanban/kanban_screen.h"

WorkspaceExtensions &workspaceExtensions()
{
    static WorkspaceExtensions extensions;
    return extensions;
}

void registerWorkspaceExtensions()
{
    // Each office piece adds its line here as it arrives.
    WorkspaceExtensions &extensions = workspaceExtensions();
    extensions.posPage = [](QuenzorSession session, QUrl endpoint) -> QWidget * {
        return new EmbeddedPosScreen(std::move(session), std::move(endpoint));
    };
    extensions.kanbanPage = [](QuenzorService *service, QuenzorSession session) -> QWidget * {
        return new KanbanScreen(service, std::move(session));
    };
}
