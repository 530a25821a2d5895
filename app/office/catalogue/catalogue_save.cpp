#include "office/catalogue/catalogue_save.h"

#include "office/shell/workspace_editor_host.h"
#include "office/shell/workspace_list_loader.h"
#include "office/shell/workspace_screen_state.h"

#include <QPointer>

QCoro::Task<void> saveCatalogueRecord(OfficeModuleContext context, CatalogueSave save, Row values)
{
    // The workspace's pieces, each alive while its editor host is.
    QPointer<WorkspaceEditorHost> editors(context.editors);
    QuenzorService *service = context.service;
    const QuenzorSession session = context.session;
    // A save of a code already kept unanswered is that save again: the first try may be what
    // made the code, so it is not refused as taken.
    if (save.newCode && !editors->keeps(save.action, save.query, values)) {
        co_await OfficeCodeGuard::refuseTaken(service, session, *save.newCode);
        if (!editors) {
            co_return;
        }
    }
    co_await editors->execute(save.editor, save.action, save.query, std::move(values));
    if (!editors) {
        co_return;
    }
    WorkspaceScreenState *state = context.state;
    state->closeRecord(save.editor);
    state->notify();
    WorkspaceListLoader *loader = context.loader;
    co_await loader->load(false);
}
