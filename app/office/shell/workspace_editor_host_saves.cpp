#include "office/shell/workspace_editor_host.h"

#include "core/client/quenzor_service.h"
#include "core/errors/quenzor_error_text.h"
#include "core/errors/quenzor_exception.h"
#include "office/documents/document_module_rules.h"
#include "office/shell/workspace_list_loader.h"
#include "office/shell/workspace_modules.h"
#include "office/shell/workspace_screen_state.h"
#include "platform/ui/snack_bar.h"

#include <QPointer>
#include <QWidget>

// Saving the four editors' records: each save writes, re-reads what the list shows and closes
// or keeps its editor.
QCoro::Task<Row> WorkspaceEditorHost::saveDocument(Row values, bool isNew)
{
    QPointer<WorkspaceEditorHost> self(this);
    QuenzorService *service = m_service;
    const QuenzorSession session = m_session;
    QString number = values.firstNonBlank({QStringLiteral("Documento"), QStringLiteral("Numero")}).trimmed();
    const QString action = isNew ? QStringLiteral("Document.Create") : QStringLiteral("Document.Update");
    const QString comId = actionId(EditorKind::document, action, number, values);
    Rows reply;
    try {
        reply = co_await service->execute(session, action, number, 0, values, !isNew, comId);
    } catch (const std::exception &e) {
        if (self) {
            self->actionFailed(EditorKind::document, action, comId, e);
        }
        throw;
    }
    // The workspace may have been left meanwhile (sign-out, an ended session): its client,
    // state and lists are gone with it.
    if (!self) {
        co_return reply.isEmpty() ? values : reply.constFirst();
    }
    actionAnswered(EditorKind::document, action, comId);
    if (const std::optional<QString> given = OfficeRecordRows::savedDocumentNumber(reply)) {
        number = *given;
    }
    const Row saved = reply.isEmpty() ? values : reply.constFirst();
    if (number.isEmpty()) {
        if (isNew) {
            // Without a number the editor would stay "new" and the next save would create the
            // document a second time.
            throw QuenzorException(QStringLiteral("O servidor não confirmou a criação do documento. "
                                                  "Verifique a lista antes de gravar de novo."),
                                   QStringLiteral("SERVICE_ERROR"));
        }
        co_return saved;
    }
    // What is known without the read: the values sent under the number the reply gave.
    Row result = OfficeRecordRows::mergeDocumentHeader(values, saved);
    result.insert(QStringLiteral("Documento"), number);
    bool read = true;
    try {
        const Rows header = co_await m_service->query(session, QStringLiteral("Document.Read"), number);
        if (!header.isEmpty()) {
            result = OfficeRecordRows::mergeDocumentHeader(values, header.constFirst());
        }
    } catch (const QuenzorException &) {
        // Saved all the same: the editor becomes the saved document's, so the next "Gravar"
        // updates it instead of creating it again.
        read = false;
    }
    if (!self) {
        co_return result;
    }
    m_state->openDocument = OpenRecord{result, false};
    if (isNew && m_state->selectedModule == WorkspaceModules::documents) {
        // The list the clerk returns to shows the new document, whatever type it was made as.
        DocumentFilters &filters = m_state->documents;
        if (!DocumentModuleRules::documentRowMatchesType(result, filters.typeFilter)) {
            filters.typeFilter = DocumentModuleRules::all();
        }
    }
    m_state->notify();
    if (!read) {
        SnackBar::show(m_workspace, QStringLiteral("Documento gravado. Não foi possível lê-lo de novo: "
                                                   "os valores mostrados são os que enviou."));
    }
    WorkspaceListLoader *loader = m_loader;
    co_await loader->load(false);
    co_return result;
}

QCoro::Task<void> WorkspaceEditorHost::saveEntity(Row values, bool isNew)
{
    QPointer<WorkspaceEditorHost> self(this);
    QuenzorService *service = m_service;
    const QuenzorSession session = m_session;
    const QString action = isNew ? QStringLiteral("Entity.Create") : QStringLiteral("Entity.Update");
    const QString comId = actionId(EditorKind::entity, action, QString(), values);
    try {
        co_await service->saveEntity(session, std::move(values), isNew, comId);
    } catch (const std::exception &e) {
        if (self) {
            self->actionFailed(EditorKind::entity, action, comId, e);
        }
        throw;
    }
    if (!self) {
        co_return;
    }
    actionAnswered(EditorKind::entity, action, comId);
    m_state->openEntity.reset();
    m_state->notify();
    SnackBar::show(m_workspace, isNew ? QStringLiteral("Entidade criada.") : QStringLiteral("Entidade alterada."));
    WorkspaceListLoader *loader = m_loader;
    co_await loader->load(false);
}

QCoro::Task<void> WorkspaceEditorHost::saveCatalog(Row values)
{
    QPointer<WorkspaceEditorHost> self(this);
    QuenzorService *service = m_service;
    const QuenzorSession session = m_session;
    const QString query = values.firstNonBlank({QStringLiteral("Referencia"), QStringLiteral("Codigo")}).trimmed();
    const QString action = QStringLiteral("Catalog.Save");
    const QString comId = actionId(EditorKind::catalog, action, query, values);
    try {
        // Every field goes, empty ones included: an emptied field is cleared on the server.
        QCoro::Task<Rows> saving = service->execute(session, action, query, 0, std::move(values), true, comId);
        co_await std::move(saving);
    } catch (const std::exception &e) {
        if (self) {
            self->actionFailed(EditorKind::catalog, action, comId, e);
        }
        throw;
    }
    if (!self) {
        co_return;
    }
    actionAnswered(EditorKind::catalog, action, comId);
    m_state->openCatalog.reset();
    m_state->notify();
    WorkspaceListLoader *loader = m_loader;
    co_await loader->load(false);
}

QCoro::Task<void> WorkspaceEditorHost::saveCategory(Row values, bool isNew)
{
    QPointer<WorkspaceEditorHost> self(this);
    QuenzorService *service = m_service;
    const QuenzorSession session = m_session;
    // A new category goes without a query (its code is in its fields), so that the back end
    // refuses a code that already exists instead of overwriting that category.
    const QString query = isNew ? QString()
                                : values.firstNonBlank({QStringLiteral("Categoria"), QStringLiteral("Codigo")}).trimmed();
    const QString action = QStringLiteral("Category.Save");
    const QString comId = actionId(EditorKind::category, action, query, values);
    try {
        // Empty values stay out: "Sem pai" sends no parent at all.
        QCoro::Task<Rows> saving = service->execute(session, action, query, 0, std::move(values), false, comId);
        co_await std::move(saving);
    } catch (const std::exception &e) {
        if (self) {
            self->actionFailed(EditorKind::category, action, comId, e);
        }
        throw;
    }
    if (!self) {
        co_return;
    }
    actionAnswered(EditorKind::category, action, comId);
    m_state->openCategory.reset();
    m_state->notify();
    WorkspaceListLoader *loader = m_loader;
    co_await loader->load(false);
}
