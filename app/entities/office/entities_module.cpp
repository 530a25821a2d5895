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
    if (m_bar) {
        m_bar->setVisible(!editing);
    }
}

std::optional<QString> EntitiesModule::hint() const
{
    if (!QuenzorService::hasMinimumEntitySearch(context().state->searchText)) {
        return QuenzorErrorText::entitySearchMinimumHint(officeTexts());
    }
    return std::nullopt;
}

QWidget *EntitiesModule::editor(const OpenRecord &open)
{
    WorkspaceEditorCallbacks calls = context().editors->callbacks(QStringLiteral("Entity"), open.row, open.isNew);
    QPointer<EntitiesModule> self(this);
    const bool isNew = open.isNew;
    calls.save = [self, isNew](Row values) -> QCoro::Task<void> {
        return self ? self->saveEntity(std::move(values), isNew) : noAnswerTask();
    };
    return recordEditorOn(open, std::move(calls));
}

void EntitiesModule::activate(Row row)
{
    m_keptCreate.reset();
    WorkspaceEditorHost *editors = context().editors;
    editors->run(openEntity(std::move(row)));
}

void EntitiesModule::create()
{
    m_keptCreate.reset();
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
    co_await saveEntity(std::move(values), isNew);
    co_return Row();
}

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
            throw QuenzorException(QStringLiteral("A lista não devolveu uma entidade válida."), QStringLiteral("SERVICE_ERROR"));
        }
        QuenzorService *service = context().service;
        const QuenzorSession session = context().session;
        const Rows reply = co_await service->query(session, QStringLiteral("Entity.Read"), code);
        if (!self || !editors || !self->isEntityOpenCurrent(ticket, module, generation)) {
            co_return;
        }
        std::optional<Row> record;
        for (const Row &candidate : reply) {
            if (candidate.firstNonBlank(codeKeys).trimmed() == code) {
                record = candidate;
                break;
            }
        }
        if (!record) {
            throw QuenzorException(QStringLiteral("O servidor não confirmou a leitura da entidade."),
                                   QStringLiteral("SERVICE_ERROR"));
        }
        // A change of this customer left unanswered is decided before the form shows it: the
        // clerk's own stored change is never offered as another user's.
        co_await self->decideBeforeOpening(code);
        if (!self || !editors || !self->isEntityOpenCurrent(ticket, module, generation)) {
            co_return;
        }
        state->errorText.reset();
        editors->show(QStringLiteral("Entity"), *record, false);
    } catch (const std::exception &) {
        failure = OfficeFailureText::describe(std::current_exception());
    }
    if (failure && self && editors && self->isEntityOpenCurrent(ticket, module, generation)) {
        SnackBar::show(workspace, *failure);
    }
}

Row EntitiesModule::recordAsRead(const Row &listRow, const Row &read)
{
    const QStringList codeKeys{QStringLiteral("Entidade"), QStringLiteral("Codigo")};
    return read.firstNonBlank(codeKeys).trimmed() == listRow.firstNonBlank(codeKeys).trimmed() ? read : listRow;
}

bool EntitiesModule::isEntityOpenCurrent(int ticket, int module, int generation) const
{
    const WorkspaceScreenState *state = context().state;
    return m_entityOpens.isLatest(ticket) && state->selectedModule == module && state->requestGeneration == generation;
}

void EntitiesModule::editorClosed()
{
    m_keptCreate.reset();
    OfficeModule::editorClosed();
}

bool EntitiesModule::outboxKeeps(const KeptCreate &kept) const
{
    const QString request = OutboxWrite::officeRequest(kept.query, kept.values);
    const QList<OutboxWrite> creates = context().editors->outbox().all(QStringLiteral("Entity.Create"));
    return std::any_of(creates.cbegin(), creates.cend(),
                       [&request](const OutboxWrite &write) { return write.request == request; });
}

QCoro::Task<QString> EntitiesModule::baselineFor(Row values)
{
    QPointer<WorkspaceEditorHost> editors(context().editors);
    try {
        const Rows listed = co_await editors->lookup(QStringLiteral("Entity"), QStringLiteral("Entity.Query"),
                                                     EntityKeptWrites::createQuery(values));
        co_return EntityKeptWrites::createBaseline(listed);
    } catch (...) {
        // Unknown: after a lost reply this create cannot be told from an older customer.
        co_return QString();
    }
}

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

QCoro::Task<void> EntitiesModule::decideBeforeOpening(QString code)
{
    QPointer<WorkspaceEditorHost> editors(context().editors);
    QPointer<QWidget> workspace(context().workspace);
    if (!editors) {
        co_return;
    }
    const auto lookup = [editors](QString action, QString query) -> QCoro::Task<Rows> {
        return editors ? editors->lookup(QStringLiteral("Entity"), std::move(action), std::move(query))
                       : noAnswerTask<Rows>();
    };
    const QList<KeptWriteRule::Decision> decisions =
        co_await editors->keptWrites().decideKeptOn(QStringLiteral("Entity"), code, EntityKeptWrites::area(lookup));
    for (const KeptWriteRule::Decision &decision : decisions) {
        if (decision.finding == KeptWriteFinding::applied && workspace) {
            SnackBar::show(workspace, EntityKeptWrites::sentence(decision.write.action, decision.finding));
        }
    }
}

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
    QString baseline;
    if (isNew && m_keptCreate && !EntityKeptWrites::sameCustomer(m_keptCreate->values, values)) {
        // Another customer: the create left unanswered is not this one's to take over.
        m_keptCreate.reset();
    }
    if (isNew && m_keptCreate && !outboxKeeps(*m_keptCreate)) {
        // Settled elsewhere (another program on this data folder sent it again): the customers
        // read again say whether it was made, by what was sent, before anything else goes.
        const KeptCreate kept = *m_keptCreate;
        const auto lookup = [editors](QString readAction, QString query) -> QCoro::Task<Rows> {
            return editors ? editors->lookup(QStringLiteral("Entity"), std::move(readAction), std::move(query))
                           : noAnswerTask<Rows>();
        };
        OfficeKeptWrites::KeptQuestion question{action, kept.query, kept.values, kept.baseline};
        QCoro::Task<KeptWriteRule::Decision> deciding =
            editors->keptWrites().decideKept(std::move(question), EntityKeptWrites::area(lookup));
        const KeptWriteRule::Decision decision = co_await std::move(deciding);
        if (!self || !editors) {
            co_return;
        }
        if (decision.finding == KeptWriteFinding::cannotTell) {
            throw QuenzorException(EntityKeptWrites::sentence(action, decision.finding), QStringLiteral("SERVICE_ERROR"));
        }
        if (decision.finding == KeptWriteFinding::applied) {
            const std::optional<Row> made = SentRows::made(
                decision.write.baseline, decision.record, kept.values, EntityKeptWrites::createShape(kept.values));
            const QString madeCode = made ? made->value(QStringLiteral("Entidade")).trimmed() : QString();
            if (madeCode.isEmpty()) {
                throw QuenzorException(EntityKeptWrites::sentence(action, KeptWriteFinding::cannotTell),
                                       QStringLiteral("SERVICE_ERROR"));
            }
            if (!(values == kept.values)) {
                // What the clerk changed since goes as a change of the customer that was made.
                Row change = values;
                change.insert(QStringLiteral("Entidade"), madeCode);
                co_await editors->execute(QStringLiteral("Entity"), QStringLiteral("Entity.Update"), madeCode,
                                          std::move(change));
                if (!self || !editors) {
                    co_return;
                }
            }
            const bool taken = co_await takeOver(madeCode);
            if (self && workspace && taken) {
                SnackBar::show(workspace, EntityKeptWrites::takenOverText(madeCode), std::chrono::seconds(8));
            }
            co_return;
        }
        // It was not made: this press is a create of its own.
        m_keptCreate.reset();
    }
    if (isNew) {
        if (m_keptCreate) {
            baseline = m_keptCreate->baseline;
        } else {
            baseline = co_await baselineFor(values);
            if (!self || !editors) {
                co_return;
            }
        }
    }
    try {
        co_await editors->keptWrites().execute(QStringLiteral("Entity"), action, code, values, baseline);
    } catch (const QuenzorException &failure) {
        if (self && isNew && !m_keptCreate && QuenzorService::isKeptWrite(failure)) {
            m_keptCreate = KeptCreate{code, values, baseline};
        }
        throw;
    }
    if (!editors) {
        co_return;
    }
    if (self) {
        m_keptCreate.reset();
    }
    state->closeRecord(QStringLiteral("Entity"));
    state->notify();
    SnackBar::show(workspace, isNew ? QStringLiteral("Entidade criada.") : QStringLiteral("Entidade alterada."));
    co_await loader->load(false);
}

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
