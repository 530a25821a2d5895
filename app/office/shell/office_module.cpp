/*
 * Keeps two registries for the whole program, modules sorted by index and pages in order of
 * registration, and gives modules the behaviour they have when they override nothing. Registration
 * comes first: makeOfficeModule() and the lookups see only what is registered and otherwise fall
 * back to a plain module, a bare description or -1. A module reads the search text and the
 * selected module from the screen state in its context. runOfficeTask() reports failures through
 * the screen state it is given.
 */
#include "office/shell/office_module.h"

#include "core/errors/office_failure_text.h"
#include "office/shell/office_list_table.h"
#include "office/shell/workspace_embedded_view.h"
#include "office/shell/workspace_screen_state.h"
#include "platform/ui/navigator.h"
#include "platform/ui/task_runner.h"

#include <QMap>
#include <QWidget>

namespace {
// A static inside the function is built on first use, so modules can register during static
// initialisation in whatever order their files are run.
QMap<int, OfficeModuleEntry> &registry()
{
    static QMap<int, OfficeModuleEntry> entries;
    return entries;
}

QList<OfficePageEntry> &pageRegistry()
{
    static QList<OfficePageEntry> entries;
    return entries;
}
} // namespace

// Without a refusal the list has nothing to ask for and nothing to say; with one it carries the
// sentence that explains why.
OfficeListRequest OfficeListRequest::nothing(std::optional<QString> refusal)
{
    OfficeListRequest request;
    request.send = false;
    request.refusal = std::move(refusal);
    return request;
}

// Refuses only a lone "%", blanks aside: " % " is refused, while "%a" and "%%" pass.
std::optional<OfficeListRequest> OfficeListRequest::wildcardRefused(const QString &filter)
{
    if (filter.trimmed() != QLatin1String("%")) {
        return std::nullopt;
    }
    return nothing(OfficeFailureText::localize(QStringLiteral("Indique um filtro válido para pesquisar."),
                                               QStringLiteral("INVALID_REQUEST")));
}

OfficeModule::OfficeModule(OfficeModuleContext context)
    : m_context(std::move(context))
{
}

OfficeModule::~OfficeModule() = default;

const OfficeModuleDescription &OfficeModule::description() const
{
    return officeModuleDescription(m_context.index);
}

bool OfficeModule::shown() const
{
    return m_context.state && m_context.state->selectedModule == m_context.index;
}

void OfficeModule::enter()
{
    if (m_context.reload) {
        m_context.reload();
    }
}

// Blank text gives a silent empty request, a lone "%" a refusal, and anything else is sent as
// typed, without trimming. Unlike shown(), this needs a state in the context.
OfficeListRequest OfficeModule::listRequest() const
{
    const QString &text = m_context.state->searchText;
    if (text.trimmed().isEmpty()) {
        return OfficeListRequest::nothing();
    }
    if (std::optional<OfficeListRequest> refused = OfficeListRequest::wildcardRefused(text)) {
        return *refused;
    }
    OfficeListRequest request;
    request.text = text;
    return request;
}

OfficeListPage OfficeModule::keep(const Rows &reply) const
{
    return OfficeListPage{reply, false};
}

QString OfficeModule::cell(const Row &row, const TableColumn &column) const
{
    return firstText(row, column.keys);
}

QWidget *OfficeModule::filters(WorkspaceListContent *list)
{
    Q_UNUSED(list);
    return nullptr;
}

void OfficeModule::refreshFilters(bool editing)
{
    Q_UNUSED(editing);
}

std::unique_ptr<OfficeListTable> OfficeModule::table(WorkspaceListContent *list, QWidget *frame)
{
    Q_UNUSED(list);
    Q_UNUSED(frame);
    return nullptr;
}

void OfficeModule::decorateTable(WorkspaceListContent *list)
{
    Q_UNUSED(list);
}

QWidget *OfficeModule::body(WorkspaceListContent *list)
{
    Q_UNUSED(list);
    return nullptr;
}

QWidget *OfficeModule::editor(const OpenRecord &open)
{
    Q_UNUSED(open);
    return nullptr;
}

QWidget *OfficeModule::recordEditorOn(const OpenRecord &open, WorkspaceEditorCallbacks callbacks) const
{
    // As registered with the module's entry (or plugged over it since, by a test).
    const OfficeRecordEditor *brought = officeRecordEditor(description().editor);
    return brought ? brought->build(open, std::move(callbacks)) : nullptr;
}

void OfficeModule::activate(Row row)
{
    Q_UNUSED(row);
}

QCoro::Task<Row> OfficeModule::save(Row values, bool isNew)
{
    Q_UNUSED(values);
    Q_UNUSED(isNew);
    co_return Row();
}

void OfficeModule::editorClosed()
{
    m_context.state->notify();
}

WorkspaceEmbeddedView *OfficeModule::view()
{
    return nullptr;
}

bool OfficeModule::showIn(WorkspaceEmbeddedView &view, const OfficeModule &shown)
{
    Q_UNUSED(view);
    Q_UNUSED(shown);
    return false;
}

QCoro::Task<void> OfficeModule::open()
{
    co_return;
}

void OfficeModule::openRecord(Row row)
{
    Q_UNUSED(row);
}

// Registering an index again replaces its entry. The record editor is registered first, while the
// entry still holds it.
void registerOfficeModule(OfficeModuleEntry entry)
{
    if (entry.recordEditor) {
        registerOfficeRecordEditor(*entry.recordEditor);
    }
    const int index = entry.description.index;
    registry().insert(index, std::move(entry));
}

// The reference points into the registry, or to a shared bare description for an unknown index. Do
// not hold it across a later registration, which may replace the entry.
const OfficeModuleDescription &officeModuleDescription(int index)
{
    const auto found = registry().constFind(index);
    if (found != registry().cend()) {
        return found->description;
    }
    static const OfficeModuleDescription bare;
    return bare;
}

// Takes a pointer to one of the description's flags and returns the lowest index that has it set,
// as the map is sorted. Callers must expect -1.
int officeModuleWhere(bool OfficeModuleDescription::*part)
{
    for (const OfficeModuleEntry &entry : std::as_const(registry())) {
        if (entry.description.*part) {
            return entry.description.index;
        }
    }
    return -1;
}

// One more than the highest index, not the number of entries: modules 0, 1 and 5 give 6. Loops up
// to it meet gaps, which have the bare description.
int officeModuleCount()
{
    return registry().isEmpty() ? 0 : registry().lastKey() + 1;
}

QString officeMenuSectionLabel(OfficeMenuSection section)
{
    switch (section) {
    case OfficeMenuSection::service:
        return QStringLiteral("KIVO");
    case OfficeMenuSection::main:
        return QStringLiteral("PRINCIPAL");
    case OfficeMenuSection::base:
        return QStringLiteral("BASE");
    case OfficeMenuSection::finance:
        return QStringLiteral("FINANCEIRO");
    case OfficeMenuSection::management:
        return QStringLiteral("GESTÃO");
    case OfficeMenuSection::none:
        break;
    }
    return QString();
}
// An entry without a make function still gets a working module, the plain base class with its
// defaults.
std::unique_ptr<OfficeModule> makeOfficeModule(OfficeModuleContext context)
{
    const auto found = registry().constFind(context.index);
    if (found != registry().cend() && found->make) {
        return found->make(std::move(context));
    }
    return std::make_unique<OfficeModule>(std::move(context));
}

// The label identifies a page: a second registration takes the first one's place in the order
// instead of adding another entry.
void registerOfficePage(OfficePageEntry entry)
{
    QList<OfficePageEntry> &pages = pageRegistry();
    for (OfficePageEntry &page : pages) {
        if (page.label == entry.label) {
            page = std::move(entry);
            return;
        }
    }
    pages.append(std::move(entry));
}

const QList<OfficePageEntry> &officePages()
{
    return pageRegistry();
}

// The state is captured as a plain pointer, so it must still exist if the task fails. notify()
// comes last so that listeners see loading cleared and the error text set.
void runOfficeTask(QObject *owner, WorkspaceScreenState *state, QCoro::Task<void> task)
{
    std::function<void()> done = [] {};
    std::function<void(std::exception_ptr)> failed = [state](std::exception_ptr error) {
        state->loading = false;
        state->errorText = OfficeFailureText::describe(error);
        state->notify();
    };
    TaskRunner::run<void>(owner, std::move(task), std::move(done), std::move(failed));
}

// Takes over the page: with no navigator above the workspace it is deleted here, so the caller
// must not use it afterwards.
QCoro::Task<void> pushOverWorkspace(QWidget *workspace, QWidget *page)
{
    Navigator *navigator = Navigator::of(workspace);
    if (!navigator) {
        delete page;
        co_return;
    }
    co_await navigator->push(page);
}
