#include "office/catalogue/catalogue_save.h"

#include "core/client/quenzor_service.h"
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
    if (save.newCode && !editors->retrying(save.kind, save.action, save.query, values)) {
        co_await OfficeCodeGuard::refuseTaken(service, session, *save.newCode);
        if (!editors) {
            co_return;
        }
    }
    const QString comId = editors->actionId(save.kind, save.action, save.query, values);
    try {
        QCoro::Task<Rows> saving =
            service->execute(session, save.action, save.query, 0, std::move(values), save.includeEmpty, comId);
        co_await std::move(saving);
    } catch (const std::exception &e) {
        if (editors) {
            editors->actionFailed(save.kind, save.action, comId, e);
        }
        throw;
    }
    if (!editors) {
        co_return;
    }
    editors->actionAnswered(save.kind, save.action, comId);
    WorkspaceScreenState *state = context.state;
    if (save.kind == OfficeRecordRows::EditorKind::catalog) {
        state->openCatalog.reset();
    } else {
        state->openCategory.reset();
    }
    state->notify();
    WorkspaceListLoader *loader = context.loader;
    co_await loader->load(false);
}
