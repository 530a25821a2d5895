#include "screens/workspace/workspace_extensions.h"

#include "pos/screen/embedded_pos_screen.h"
#include "screens/service/kivo/kivo_native_screen.h"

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
    extensions.kivoView = [](QuenzorService *service, QuenzorSession session, int view, bool embedded,
                             std::function<void()> onBack) -> WorkspaceEmbeddedView * {
        return new KivoNativeScreen(service, std::move(session), view, embedded, std::move(onBack));
    };
}
