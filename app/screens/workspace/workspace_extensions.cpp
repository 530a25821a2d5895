#include "screens/workspace/workspace_extensions.h"

WorkspaceExtensions &workspaceExtensions()
{
    static WorkspaceExtensions extensions;
    return extensions;
}

void registerWorkspaceExtensions()
{
    // Each office piece adds its line here as it arrives.
    [[maybe_unused]] WorkspaceExtensions &extensions = workspaceExtensions();
}
