#include "screens/workspace/workspace_extensions.h"

#include "pos/screen/embedded_pos_screen.h"
#include "services/documents/document_print.h"
#include "services/documents/fiscal_print.h"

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
    extensions.openDocumentPrint = [](QWidget *context, Row descriptor, WorkspaceExtensions::PrintLookup lookup) {
        return openDocumentPrint(context, std::move(descriptor), std::move(lookup));
    };
    extensions.openFiscalPrint = [](QWidget *context, Row descriptor, WorkspaceExtensions::PrintLookup lookup) {
        return openFiscalPrint(context, std::move(descriptor), std::move(lookup));
    };
}
