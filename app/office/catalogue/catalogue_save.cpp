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
    if (save.newCode && !editors->retrying(save.kind, save.action, save.query)) {
        co_await OfficeCodeGuard::refuseTaken(service, session, *save.newCode);
        if (!editors) {
            co_return;
        }
    }
    const QString comId = editors->actionId(save.kind, save.action, save.query, values);
    const bool edited = editors->actionEdited(save.kind, save.action);
    try {
        QCoro::Task<Rows> saving = service->execute(session, save.action, save.query, 0, values, save.includeEmpty, comId);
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
    if (edited) {
        // The answer may be the first try's: the record as the user has it now goes after it,
        // as a save of the record that try made.
        const QString named =
            save.query.isEmpty() ? values.firstNonBlank({QStringLiteral("Categoria"), QStringLiteral("Codigo")}).trimmed()
                                 : save.query;
        const QString changeId = editors->actionId(save.kind, save.action, named, values);
        try {
            QCoro::Task<Rows> saving =
                service->execute(session, save.action, named, 0, std::move(values), save.includeEmpty, changeId);
            co_await std::move(saving);
        } catch (const std::exception &e) {
            if (editors) {
                editors->actionFailed(save.kind, save.action, changeId, e);
            }
            throw;
        }
        if (!editors) {
            co_return;
        }
        editors->actionAnswered(save.kind, save.action, changeId);
    }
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
