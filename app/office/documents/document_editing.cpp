#include "office/documents/document_editing.h"

#include "core/client/no_answer.h"
#include "core/client/quenzor_service.h"
#include "core/errors/quenzor_exception.h"
#include "office/documents/document_delete.h"
#include "office/documents/document_delete_dialog.h"
#include "office/documents/document_delete_text.h"
#include "office/documents/document_module_rules.h"
#include "office/shell/office_module.h"
#include "office/shell/office_record_rows.h"
#include "office/shell/workspace_editor_host.h"
#include "office/shell/workspace_list_loader.h"
#include "office/shell/workspace_screen_state.h"
#include "platform/ui/snack_bar.h"

#include <QPointer>
#include <QWidget>

DocumentEditing::DocumentEditing(const OfficeModule &module, DocumentFilters &filters, std::function<void()> chooseCustomer,
                                 QObject *parent)
    : QObject(parent)
    , m_module(module)
    , m_filters(filters)
    , m_chooseCustomer(std::move(chooseCustomer))
{
}

QWidget *DocumentEditing::editor(const OpenRecord &open)
{
    const OfficeModuleContext &context = m_module.context();
    WorkspaceEditorCallbacks calls = context.editors->callbacks(QStringLiteral("Document"), open.row, open.isNew);
    QPointer<DocumentEditing> self(this);
    const bool isNew = open.isNew;
    calls.saveDocument = [self, isNew](Row values) -> QCoro::Task<Row> {
        return self ? self->save(std::move(values), isNew) : noAnswerTask<Row>();
    };
    if (!isNew) {
        const Row row = open.row;
        calls.remove = [self, row]() -> QCoro::Task<void> { return self ? self->removeOpenDocument(row) : noAnswerTask(); };
    }
    calls.languageCode = context.session.language;
    calls.supplierSide = context.state && context.state->supplierSide;
    return m_module.recordEditorOn(open, std::move(calls));
}

QCoro::Task<Row> DocumentEditing::save(Row values, bool isNew)
{
    // The workspace's pieces, each alive while its editor host is.
    const OfficeModuleContext context = m_module.context();
    const OfficeModule *module = &m_module;
    QPointer<WorkspaceEditorHost> editors(context.editors);
    QuenzorService *service = context.service;
    const QuenzorSession session = context.session;
    WorkspaceScreenState *state = context.state;
    DocumentFilters *listFilters = &m_filters;
    QString number = values.firstNonBlank({QStringLiteral("Documento"), QStringLiteral("Numero")}).trimmed();
    const QString action = isNew ? QStringLiteral("Document.Create") : QStringLiteral("Document.Update");
    // The host sends it under the id of this document (or of this form's create) and, when the
    // clerk edited it after a try that got no answer, sends that try again first.
    const Rows reply = co_await editors->execute(QStringLiteral("Document"), action, number, values);
    // The workspace may have been left meanwhile (sign-out, an ended session): its client,
    // state and lists are gone with it.
    if (!editors) {
        co_return reply.isEmpty() ? values : reply.constFirst();
    }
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
        const Rows header = co_await service->query(session, QStringLiteral("Document.Read"), number);
        if (!header.isEmpty()) {
            result = OfficeRecordRows::mergeDocumentHeader(values, header.constFirst());
        }
    } catch (const QuenzorException &) {
        // Saved all the same: the editor becomes the saved document's, so the next "Gravar"
        // updates it instead of creating it again.
        read = false;
    }
    if (!editors) {
        co_return result;
    }
    if (!state->openRecord || state->openOf(QStringLiteral("Document"))) {
        state->openRecord = OpenRecord{QStringLiteral("Document"), result, false};
    }
    if (isNew && module->shown()) {
        // The list the clerk returns to shows the new document, whatever type it was made as.
        DocumentFilters &filters = *listFilters;
        if (!DocumentModuleRules::documentRowMatchesType(result, filters.typeFilter)) {
            filters.typeFilter = DocumentModuleRules::all();
        }
    }
    state->notify();
    if (!read) {
        SnackBar::show(context.workspace, QStringLiteral("Documento gravado. Não foi possível lê-lo de novo: "
                                                         "os valores mostrados são os que enviou."));
    }
    WorkspaceListLoader *loader = context.loader;
    co_await loader->load(false);
    co_return result;
}

QCoro::Task<void> DocumentEditing::deleteDocument(Row row)
{
    const OfficeModuleContext context = m_module.context();
    WorkspaceScreenState *state = context.state;
    DocumentFilters *filters = &m_filters;
    if (filters->deleting) {
        co_return;
    }
    QPointer<WorkspaceEditorHost> self(context.editors);
    const std::function<void()> chooseCustomer = m_chooseCustomer;
    const QString number = quenzorDocumentId(row);
    filters->deleting = number;
    state->notify();

    DocumentExecute plainExecute = [self](QString action, QString query, Row fields) -> QCoro::Task<Rows> {
        if (!self) {
            return noAnswerTask<Rows>();
        }
        return self->execute(QStringLiteral("Entity"), std::move(action), std::move(query), std::move(fields));
    };
    DocumentDeleteDialog::DeleteOperation operation = [row, plainExecute]() { return deleteQuenzorDocument(row, plainExecute); };
    QWidget *workspace = context.workspace;
    const QString language = context.session.language;
    // The question names the document as the clerk knows it ("FT A/12"), not by its internal id.
    const QString shownName = row.value(QStringLiteral("Numero_Visivel")).trimmed();
    const QString named = shownName.isEmpty() ? number : shownName;
    const bool deleted = co_await DocumentDeleteDialog::ask(workspace, named, language, std::move(operation));

    std::exception_ptr loadFailure;
    if (deleted && self) {
        const OpenRecord *open = state->openOf(QStringLiteral("Document"));
        if (open && quenzorDocumentId(open->row) == number) {
            state->closeRecord(QStringLiteral("Document"));
        }
        if (chooseCustomer) {
            chooseCustomer();
        }
        state->notify();
        try {
            co_await context.loader->load(false);
        } catch (...) {
            loadFailure = std::current_exception();
        }
        if (self) {
            SnackBar::show(workspace, documentDeleteText(QStringLiteral("success"), language));
        }
    }
    if (self) {
        filters->deleting.reset();
        state->notify();
    }
    if (loadFailure) {
        std::rethrow_exception(loadFailure);
    }
}

QCoro::Task<void> DocumentEditing::removeOpenDocument(Row fallback)
{
    const WorkspaceScreenState *state = m_module.context().state;
    const OpenRecord *open = state->openOf(QStringLiteral("Document"));
    const Row row = open ? open->row : fallback;
    co_await deleteDocument(row);
}
