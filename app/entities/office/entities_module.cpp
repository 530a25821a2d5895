/*
 * Runs the customer and supplier screen of the office: the list request, its columns, and the
 * opening, creating and saving of a record. A chosen row is read again from the service before its
 * form opens, and a save ends by closing the form and reloading the list. Creates left without an
 * answer are the delicate part: m_keptCreate remembers the one belonging to the open form, so that
 * a second press settles it instead of making the customer twice. The long operations are
 * coroutines, so they check after waiting that the module and the editor host still exist.
 */
#include "entities/office/entities_module.h"

#include "core/client/kept_write_rule.h"
#include "core/client/no_answer.h"
#include "core/client/write_outbox.h"
#include "core/client/quenzor_service.h"
#include "core/errors/office_failure_text.h"
#include "core/errors/quenzor_error_text.h"
#include "core/errors/quenzor_exception.h"
#include "core/texts/office_texts.h"
#include "entities/office/entity_form_dialog.h"
#include "entities/office/entity_kept_writes.h"
#include "entities/office/entity_list_bar.h"
#include "office/shell/office_kept_writes.h"
#include "office/shell/workspace_editor_host.h"
#include "office/shell/workspace_list_content.h"
#include "office/shell/workspace_list_loader.h"
#include "office/shell/office_record_rows.h"
#include "office/shell/workspace_modules.h"
#include "office/shell/workspace_screen_state.h"
#include "platform/ui/snack_bar.h"

#include <QWidget>

#include <algorithm>
#include <chrono>

EntitiesModule::EntitiesModule(OfficeModuleContext context)
    : OfficeModule(std::move(context))
{
}

OfficeListRequest EntitiesModule::listRequest() const
{
    const WorkspaceScreenState &state = *context().state;
    // The minimum length is tested before the wildcard rule, so a text that is too short gives the
    // empty request and not a refusal.
    if (!QuenzorService::hasMinimumEntitySearch(state.searchText.trimmed())) {
        return OfficeListRequest::nothing();
    }
    if (std::optional<OfficeListRequest> refused = OfficeListRequest::wildcardRefused(state.searchText)) {
        return *refused;
    }
    OfficeListRequest request;
    request.text = state.searchText;
    request.fields = Row{{QStringLiteral("Limite"), QStringLiteral("50")},
                        {QStringLiteral("Aberto"), m_filters.open},
                        {QStringLiteral("Fechado"), m_filters.closed},
                        {QStringLiteral("Divida"), m_filters.debt}};
    return request;
}

QList<TableColumn> EntitiesModule::columns() const
{
    // The key lists are taken by position: 0 code, 1 name, 2 tax number, 3 type, 4 country. A
    // change of order in entityListKeys() would put values under the wrong headings.
    const QList<QStringList> &keys = OfficeRecordRows::entityListKeys();
    return {TableColumn(QStringLiteral("Código"), keys[0], 96), TableColumn(QStringLiteral("Nome"), keys[1], std::nullopt, 3),
            TableColumn(QStringLiteral("Contribuinte"), keys[2], std::nullopt),
            TableColumn(QStringLiteral("Tipo"), keys[3], 80), TableColumn(QStringLiteral("País"), keys[4], 70)};
}

QString EntitiesModule::cell(const Row &row, const TableColumn &column) const
{
    return OfficeRecordRows::presentText(row, column.keys);
}

bool EntitiesModule::loadsWithoutPause() const
{
    // Too short a text is never sent: the list says so at once.
    return !QuenzorService::hasMinimumEntitySearch(context().state->searchText);
}

QWidget *EntitiesModule::filters(WorkspaceListContent *list)
{
    m_bar = new EntityListBar(list);
    connect(m_bar, &EntityListBar::newRequested, this, &EntitiesModule::create);
    return m_bar;
}

void EntitiesModule::refreshFilters(bool editing)
{
    // Without a bar there is nothing to hide; with one, it gives way while a record is being
    // edited.
    if (m_bar) {
        m_bar->setVisible(!editing);
    }
}

std::optional<QString> EntitiesModule::hint() const
{
    // The hint follows the same minimum-length rule as listRequest(), so it explains why the list
    // stays empty.
    if (!QuenzorService::hasMinimumEntitySearch(context().state->searchText)) {
        return QuenzorErrorText::entitySearchMinimumHint(officeTexts());
    }
    return std::nullopt;
}

QWidget *EntitiesModule::editor(const OpenRecord &open)
{
    WorkspaceEditorCallbacks calls = context().editors->callbacks(QStringLiteral("Entity"), open.row, open.isNew);
    // The callback is stored with the form and may run after the module is gone; it then answers
    // with noAnswerTask() instead of touching a dead object.
    QPointer<EntitiesModule> self(this);
    const bool isNew = open.isNew;
    // Replaces the host's general save with saveEntity(), which knows about creates left
    // unanswered. The new-record flag is fixed when the form is built.
    calls.save = [self, isNew](Row values) -> QCoro::Task<void> {
        return self ? self->saveEntity(std::move(values), isNew) : noAnswerTask();
    };
    return recordEditorOn(open, std::move(calls));
}

void EntitiesModule::activate(Row row)
{
    // Forgotten before anything else, so a create remembered for the earlier form cannot be
    // matched with the one about to open.
    m_keptCreate.reset();
    WorkspaceEditorHost *editors = context().editors;
    // Another customer's form: what an earlier form left unanswered stays kept as itself, never
    // this form's next save.
    editors->keptWrites().formClosed(QStringLiteral("Entity"));
    editors->run(openEntity(std::move(row)));
}

void EntitiesModule::create()
{
    m_keptCreate.reset();
    // A new customer's form: an earlier form's unanswered create is never taken for this one's.
    context().editors->keptWrites().formClosed(QStringLiteral("Entity"));
    // Starting values of a new record: type "C", active, not private, country "PT" and activity
    // "00". The last argument marks it as new, which later makes the save an Entity.Create.
    context().editors->show(QStringLiteral("Entity"),
                            Row{{QStringLiteral("Tipo_Entidade"), QStringLiteral("C")},
                                {QStringLiteral("Activo"), QStringLiteral("1")},
                                {QStringLiteral("Privado"), QStringLiteral("0")},
                                {QStringLiteral("Pais"), QStringLiteral("PT")},
                                {QStringLiteral("Actividade"), QStringLiteral("00")}},
                            true);
}

QCoro::Task<Row> EntitiesModule::save(Row values, bool isNew)
{
    // The caller gets an empty row on success, since saveEntity() itself closes the form and
    // reloads the list; a failure arrives as an exception.
    co_await saveEntity(std::move(values), isNew);
    co_return Row();
}

// Opens a row in three steps: settle the writes kept on this customer, read the record, show it.
// After each wait the open is checked again and dropped silently if it has been overtaken.
QCoro::Task<void> EntitiesModule::openEntity(Row row)
{
    QPointer<EntitiesModule> self(this);
    WorkspaceScreenState *state = context().state;
    QPointer<WorkspaceEditorHost> editors(context().editors);
    QWidget *workspace = context().workspace;
    // The reply counts only while this open is current: no newer open, module switch or list load.
    const int ticket = m_entityOpens.start();
    const int module = state->selectedModule;
    const int generation = state->requestGeneration;
    const QStringList codeKeys{QStringLiteral("Codigo"), QStringLiteral("Entidade")};
    const QString code = row.firstNonBlank(codeKeys).trimmed();
    std::optional<QString> failure;
    try {
        if (code.isEmpty()) {
            // Thrown inside the try, so a row without a code ends in the same message as a failed
            // read.
            throw QuenzorException(QStringLiteral("A lista não devolveu uma entidade válida."), QStringLiteral("SERVICE_ERROR"));
        }
        // The writes kept on this customer go again under their ids before it is read: the
        // form then shows the record as their answers left it.
        co_await self->settleBeforeOpening(code, self->isSupplier(row));
        if (!self || !editors || !self->isEntityOpenCurrent(ticket, module, generation)) {
            co_return;
        }
        QuenzorService *service = context().service;
        const QuenzorSession session = context().session;
        const Rows reply = co_await service->query(session, QStringLiteral("Entity.Read"), code);
        // The wait may have outlived the module or the host, or the user may have moved on;
        // showing the reply then would replace what is now on screen.
        if (!self || !editors || !self->isEntityOpenCurrent(ticket, module, generation)) {
            co_return;
        }
        std::optional<Row> record;
        for (const Row &candidate : reply) {
            // Only a row with exactly the requested code is accepted: if "12" was asked for and
            // the reply holds just "120", the open fails instead of showing another customer.
            if (candidate.firstNonBlank(codeKeys).trimmed() == code) {
                record = candidate;
                break;
            }
        }
        if (!record) {
            throw QuenzorException(QStringLiteral("O servidor não confirmou a leitura da entidade."),
                                   QStringLiteral("SERVICE_ERROR"));
        }
        state->errorText.reset();
        editors->show(QStringLiteral("Entity"), *record, false);
    } catch (const std::exception &) {
        failure = OfficeFailureText::describe(std::current_exception());
    }
    // An overtaken open keeps its failure to itself, so no message appears about a record the user
    // has already left.
    if (failure && self && editors && self->isEntityOpenCurrent(ticket, module, generation)) {
        SnackBar::show(workspace, *failure);
    }
}

Row EntitiesModule::recordAsRead(const Row &listRow, const Row &read)
{
    const QStringList codeKeys{QStringLiteral("Entidade"), QStringLiteral("Codigo")};
    // The fresh reading replaces the list's row only when both carry the same code. With "12" in
    // the list and "15" or nothing in the reading, the list's row is kept.
    return read.firstNonBlank(codeKeys).trimmed() == listRow.firstNonBlank(codeKeys).trimmed() ? read : listRow;
}

bool EntitiesModule::isEntityOpenCurrent(int ticket, int module, int generation) const
{
    // All three must hold: the ticket catches a newer open, the module number a switch of screen,
    // and the generation a new list request.
    const WorkspaceScreenState *state = context().state;
    return m_entityOpens.isLatest(ticket) && state->selectedModule == module && state->requestGeneration == generation;
}

void EntitiesModule::editorClosed()
{
    // The remembered create belongs to the form being closed, so the next form must not inherit
    // it.
    m_keptCreate.reset();
    OfficeModule::editorClosed();
}

std::optional<OutboxWrite> EntitiesModule::keptCreateOf(const QString &query, const Row &values) const
{
    // Finds the kept create by rebuilding its request text and comparing it whole. The code and
    // values must therefore be the ones that were sent; a single changed field finds nothing.
    const QString request = OutboxWrite::officeRequest(query, values);
    for (const OutboxWrite &write : context().editors->outbox().all(QStringLiteral("Entity.Create"))) {
        if (write.request == request) {
            return write;
        }
    }
    return std::nullopt;
}

bool EntitiesModule::isSupplier(const Row &values) const
{
    // The supplier side of the office settles it whatever the row says; elsewhere type "S" does.
    // The result chooses the wording of the messages about kept writes.
    return context().supplierSide || values.value(QStringLiteral("Tipo_Entidade")).trimmed() == u"S";
}

KeptWriteRule::Resend EntitiesModule::resend() const
{
    QPointer<WorkspaceEditorHost> editors(context().editors);
    KeptWriteRule::Resend out;
    // Holds the host weakly, since the rule may call this after the screen has closed; the resend
    // then counts as having no answer.
    out.send = [editors](OutboxWrite write) -> QCoro::Task<Rows> {
        return editors ? editors->keptWrites().resendKeptChange(std::move(write)) : noAnswerTask<Rows>();
    };
    return out;
}

// Turns the form of a new customer into that of an existing one, by reading the code and showing
// the matching record as not new. False means that the screen went away or no row carried the
// code. The code must come trimmed, as it is compared with trimmed values.
QCoro::Task<bool> EntitiesModule::takeOver(QString code)
{
    QPointer<EntitiesModule> self(this);
    QPointer<WorkspaceEditorHost> editors(context().editors);
    QuenzorService *service = context().service;
    const QuenzorSession session = context().session;
    const Rows read = co_await service->query(session, QStringLiteral("Entity.Read"), code);
    if (!self || !editors) {
        co_return false;
    }
    for (const Row &record : read) {
        if (record.firstNonBlank({QStringLiteral("Entidade"), QStringLiteral("Codigo")}).trimmed() == code) {
            m_keptCreate.reset();
            editors->show(QStringLiteral("Entity"), record, false);
            co_return true;
        }
    }
    co_return false;
}

QCoro::Task<void> EntitiesModule::settleBeforeOpening(QString code, bool supplier)
{
    QPointer<WorkspaceEditorHost> editors(context().editors);
    QPointer<QWidget> workspace(context().workspace);
    if (!editors) {
        co_return;
    }
    // Kept writes are grouped by record: code "120" settles those under "Entity/120".
    const QList<KeptWriteRule::Answer> answers = co_await KeptWriteRule::settleRecord(
        editors->outbox(), QStringLiteral("Entity/") + code.trimmed(), resend());
    for (const KeptWriteRule::Answer &answer : answers) {
        if (!workspace) {
            co_return;
        }
        // A tab number other than 0 marks a write to a sub-record. Applied ones get the tab's own
        // sentence; the record's writes, and row writes that were not applied, get the general
        // sentence with any refusal text.
        const int tab = EntityKeptWrites::tabOf(answer.write.action);
        const QString said = tab != 0 && answer.answer == KeptWriteAnswer::applied
            ? EntityKeptWrites::rowAppliedText(tab, supplier)
            : EntityKeptWrites::recordSentence(answer.write.action, answer.answer, answer.refusedText, supplier);
        SnackBar::show(workspace, said, std::chrono::seconds(8));
    }
}

// Settles the remembered create before a new save. True means this press is finished and the
// caller must stop; false means the create was refused and the caller should send its own. It must
// be called with m_keptCreate set, as saveEntity() checks.
QCoro::Task<bool> EntitiesModule::settleKeptCreate(Row values)
{
    // The form's create, settled here meanwhile by another program on this data folder: it goes
    // again under its own id, and the answer names the customer it made.
    QPointer<EntitiesModule> self(this);
    QPointer<WorkspaceEditorHost> editors(context().editors);
    QWidget *workspace = context().workspace;
    // Copied because opening or closing a form during the waits below resets the member.
    const KeptCreate kept = *m_keptCreate;
    const bool supplier = isSupplier(values);
    const KeptWriteRule::Answer answer = co_await KeptWriteRule::settleByItsId(editors->outbox(), kept.write, resend());
    if (!self || !editors) {
        co_return true;
    }
    // Thrown before the member is cleared, so the next press still finds the create and asks
    // again.
    if (answer.answer == KeptWriteAnswer::unanswered) {
        throw QuenzorException(EntityKeptWrites::keptOnFormText(true, supplier), QStringLiteral("SERVICE_ERROR"));
    }
    m_keptCreate.reset();
    if (answer.answer == KeptWriteAnswer::refused) {
        // Never made: this press is a create of its own.
        SnackBar::show(workspace, answer.sentence, std::chrono::seconds(8));
        co_return false;
    }
    const QString code = answer.reply.isEmpty()
        ? QString()
        : answer.reply.constFirst().firstNonBlank({QStringLiteral("Entidade"), QStringLiteral("Codigo")}).trimmed();
    // The customer exists but the answer does not name it. The exception ends the save here, where
    // returning false would create a second one, and its text sends the clerk to the list first.
    if (code.isEmpty()) {
        throw QuenzorException(EntityKeptWrites::recordSentence(QStringLiteral("Entity.Create"), KeptWriteAnswer::applied,
                                                                QString(), supplier)
                                   + QStringLiteral(" Procure-o na lista antes de o criar de novo."),
                               QStringLiteral("SERVICE_ERROR"));
    }
    // If the clerk corrected the phone number after the first press, for instance, the values
    // differ and an Entity.Update carries them; with identical values the create already holds
    // everything.
    if (!(values == kept.values)) {
        // What the clerk changed since goes as a change of the customer the answer names.
        Row change = values;
        change.insert(QStringLiteral("Entidade"), code);
        co_await editors->execute(QStringLiteral("Entity"), QStringLiteral("Entity.Update"), code, std::move(change));
        if (!self || !editors) {
            co_return true;
        }
    }
    // True is returned even when the record cannot be shown, because the customer has been made
    // and another create would duplicate it. Only the message depends on the takeover.
    const bool taken = co_await takeOver(code);
    if (self && workspace && taken) {
        SnackBar::show(workspace, EntityKeptWrites::takenOverText(code, supplier), std::chrono::seconds(8));
    }
    co_return true;
}

// Saves the form in order: settle a remembered create if it has left the outbox, send the write,
// then close the form and reload the list. A failed write leaves as an exception before the
// closing steps, so the form and its values remain.
QCoro::Task<void> EntitiesModule::saveEntity(Row values, bool isNew)
{
    // The workspace's pieces, each alive while its editor host is.
    QPointer<EntitiesModule> self(this);
    QPointer<WorkspaceEditorHost> editors(context().editors);
    WorkspaceScreenState *state = context().state;
    QWidget *workspace = context().workspace;
    WorkspaceListLoader *loader = context().loader;
    const QString action = isNew ? QStringLiteral("Entity.Create") : QStringLiteral("Entity.Update");
    const QString code = values.firstNonBlank({QStringLiteral("Entidade"), QStringLiteral("Codigo")}).trimmed();
    // A create still waiting in the outbox skips this and goes through the ordinary execute()
    // below. Once its id is gone from there, somebody else has settled it, and sending blindly
    // could make the customer twice.
    if (isNew && m_keptCreate && !editors->outbox().byComId(m_keptCreate->write.comId)) {
        const bool settled = co_await settleKeptCreate(values);
        if (!self || !editors || settled) {
            co_return;
        }
    }
    try {
        // The values are not moved, because the handler below needs them to find and remember the
        // write.
        co_await editors->keptWrites().execute(QStringLiteral("Entity"), action, code, values);
    } catch (const QuenzorException &failure) {
        // Only a new customer's first unanswered create is remembered. Its values are stored
        // beside it, so that a later press can tell whether the clerk has changed anything.
        if (self && editors && isNew && !m_keptCreate && QuenzorService::isKeptWrite(failure)) {
            if (const std::optional<OutboxWrite> kept = keptCreateOf(code, values)) {
                m_keptCreate = KeptCreate{*kept, values};
            }
        }
        // Passed on whether or not the write was kept, so the caller learns that the save did not
        // complete.
        throw;
    }
    // From here the host alone decides: if only the module has gone, the record is still closed
    // and the list reloaded.
    if (!editors) {
        co_return;
    }
    if (self) {
        m_keptCreate.reset();
    }
    // The record is closed in the state before listeners are told, so they already see the screen
    // without its form.
    state->closeRecord(QStringLiteral("Entity"));
    state->notify();
    SnackBar::show(workspace, isNew ? QStringLiteral("Entidade criada.") : QStringLiteral("Entidade alterada."));
    co_await loader->load(false);
}

// Describes this screen to the office shell: the menu entry with its list query, and the record
// editor with its form, keys and read action. The name "Entity" ties the two together and is also
// the one used by the show, execute and close calls above, so it has to change everywhere at once.
OfficeModuleEntry EntitiesModule::entry()
{
    OfficeModuleDescription description;
    description.index = WorkspaceModules::entities;
    description.label = QStringLiteral("Clientes/Fornecedores");
    description.action = QStringLiteral("Entity.Query");
    description.icon = QStringLiteral("system-users");
    description.section = OfficeMenuSection::base;
    description.hasSearchField = true;
    description.showsCount = false;
    description.emphasisedColumn = 1; // the name
    description.editor = QStringLiteral("Entity");
    OfficeModuleEntry entry = officeModuleEntry<EntitiesModule>(std::move(description));

    OfficeRecordEditor editor;
    editor.root = QStringLiteral("Entity");
    editor.prefix = QStringLiteral("entity-form-");
    // The first key that is not blank identifies the record, "Entidade" before "Codigo", the same
    // order the save uses to find the code.
    editor.identityKeys = {QStringLiteral("Entidade"), QStringLiteral("Codigo")};
    editor.recordKeys = editor.identityKeys;
    editor.make = [](Row row, bool isNew, WorkspaceEditorCallbacks callbacks) -> QWidget * {
        return new EntityFormDialog(std::move(row), isNew, std::move(callbacks));
    };
    // The customer and category pickers read 100 at a time.
    editor.limitedLookups = {QStringLiteral("Entity.Query"), QStringLiteral("Category.Query")};
    // A customer is saved whole, through the service's entity save.
    editor.savedWhole = {QStringLiteral("Entity.Create"), QStringLiteral("Entity.Update")};
    // The code the back end gave the customer.
    editor.createdKeys = {QStringLiteral("Entidade")};
    // Read again when it opens after a kept change was sent again, so the form shows the record
    // and its stamp as they now are.
    editor.readAction = QStringLiteral("Entity.Read");
    editor.joinRead = &EntitiesModule::recordAsRead;
    entry.recordEditor = std::move(editor);
    return entry;
}
