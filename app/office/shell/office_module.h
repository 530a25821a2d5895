#pragma once

#include "controls/table_column.h"
#include "core/client/quenzor_session.h"
#include "office/shell/office_module_description.h"
#include "office/shell/office_record_editor.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class OfficeListTable;
class OfficeModule;
class QObject;
class QuenzorService;
class QWidget;
class WorkspaceEditorHost;
class WorkspaceEmbeddedView;
class WorkspaceListContent;
class WorkspaceListLoader;
class WorkspaceScreenState;
struct OpenRecord;

// What the workspace lends a module for the module's life; the module owns none of it.
struct APP_EXPORT OfficeModuleContext
{
    int index = -1; // the module's fixed index
    QuenzorService *service = nullptr;
    QuenzorSession session;
    WorkspaceScreenState *state = nullptr; // rows, paging, search text, error, the open record
    WorkspaceListLoader *loader = nullptr; // the workspace's one list load
    WorkspaceEditorHost *editors = nullptr; // opens records in place and runs their writes
    QWidget *workspace = nullptr; // parent of dialogs, snack bars and pages
    bool supplierSide = false; // the nested supplier-documents workspace
    std::function<void()> reload; // starts the list load (first page); its failure shows
    // As the drawer chooses a module (an open editor is asked first).
    std::function<void(int index)> select;
    // Shows a module at once: whoever calls it has asked the open editors already.
    std::function<void(int index)> show;
    // Tells the user the session is over, then closes the workspace.
    std::function<QCoro::Task<void>()> sessionEnded;
    // The workspace's module of another index, through this interface only.
    std::function<OfficeModule *(int index)> module;
};

// What the list load of a module sends, or that it sends nothing.
struct APP_EXPORT OfficeListRequest
{
    // QuenzorService::query with `text` alone, else execute with `text` and `fields`.
    bool query = false;
    QString text;
    Row fields;
    // False: nothing is sent and the list empties, showing `refusal` as its error when given.
    bool send = true;
    std::optional<QString> refusal;
    // A back end without the action (or that says it is not available) answers an empty list.
    bool missingIsEmpty = true;

    // Nothing to send, silently or with the reason shown.
    static OfficeListRequest nothing(std::optional<QString> refusal = std::nullopt);
    // Refused when `filter` (trimmed) is "%" alone, which names no filter; else none.
    static std::optional<OfficeListRequest> wildcardRefused(const QString &filter);
};

// What the list keeps of one reply page.
struct APP_EXPORT OfficeListPage
{
    Rows rows;
    // The kept rows are the list's total (rows were dropped or the reply's "Total" counts
    // something else); otherwise the reply's "Total" stands.
    bool countKept = false;
};

// One module of the office workspace, made by its registered factory when the workspace is
// made and kept as long as it. The defaults are those of a plain list: the search text is
// sent as it is, a blank one sends nothing, and the rows show under their own fields.
class APP_EXPORT OfficeModule
{
public:
    explicit OfficeModule(OfficeModuleContext context);
    virtual ~OfficeModule();
    OfficeModule(const OfficeModule &) = delete;
    OfficeModule &operator=(const OfficeModule &) = delete;

    const OfficeModuleContext &context() const { return m_context; }
    // What it is, as registered for its index (a bare list when nothing is).
    const OfficeModuleDescription &description() const;
    // Whether the workspace shows this module now.
    bool shown() const;

    // Whether it leads somewhere in this build (its page or view is there).
    virtual bool available() const { return true; }
    // Chosen: the search, the category and the editors are cleared, the module is current
    // and its content not made yet. The default reads the list.
    virtual void enter();

    // The request of the list's load; may throw FormatError for filters that do not read.
    virtual OfficeListRequest listRequest() const;
    // What the list keeps of a reply page (may throw FormatError: nothing of the page shows).
    virtual OfficeListPage keep(const Rows &reply) const;
    // A search edit loads at once instead of after a pause in typing (the text cannot be
    // searched yet, and the list says so at once).
    virtual bool loadsWithoutPause() const { return false; }

    // The list's columns; none: one column per field of the first row.
    virtual QList<TableColumn> columns() const { return {}; }
    // The text of a cell: by default the first of the column's keys that is not blank.
    virtual QString cell(const Row &row, const TableColumn &column) const;

    // The module's widgets above the list (filters, "NOVO"), made as children of `list`; they
    // act on the module or through the list's signals. Null: none.
    virtual QWidget *filters(WorkspaceListContent *list);
    // Brings those widgets in line with the state; `editing` while the module's editor takes
    // the list's place.
    virtual void refreshFilters(bool editing);
    // A table the module draws itself, made in `frame`; null: the plain one.
    virtual std::unique_ptr<OfficeListTable> table(WorkspaceListContent *list, QWidget *frame);
    // The plain table of `list` is made: the module adds its delegates (the delete buttons).
    virtual void decorateTable(WorkspaceListContent *list);
    // What shows in the table's place (the home page's figures), made as a child of `list`;
    // null: a table.
    virtual QWidget *body(WorkspaceListContent *list);
    // A text shown in place of the rows before any other (a hint about the filters), or none.
    virtual std::optional<QString> hint() const { return std::nullopt; }

    // Records edited in place (the description names their editor): the editor of the open
    // record, made by the record editor its entry brings with the callbacks the module gives;
    // null when it is not part of this build.
    virtual QWidget *editor(const OpenRecord &open);
    // The editor its description names (OfficeRecordEditor::make, registered with the entry that
    // brings it) on `open` with `callbacks`; null when it edits nothing in place or this build
    // has no such editor.
    QWidget *recordEditorOn(const OpenRecord &open, WorkspaceEditorCallbacks callbacks) const;
    // A tap on a row of the list.
    virtual void activate(Row row);
    // "NOVO": a new record in the editor.
    virtual void create() {}
    // The editor's save under the id of the user's action: it writes, reads again what the list
    // shows and closes or keeps the editor; ends with the saved record where the editor goes on
    // with it.
    virtual QCoro::Task<Row> save(Row values, bool isNew);
    // The module's editor was closed: the list shows again.
    virtual void editorClosed();

    // A view shown in the content area, or null when it is not part of this build.
    virtual WorkspaceEmbeddedView *view();
    // Chosen while `shown` shows `view`: true when that view serves this module too (it is
    // then shown as it is, or switched to this module's face).
    virtual bool showIn(WorkspaceEmbeddedView &view, const OfficeModule &shown);
    // A page: opens it over the workspace and ends when it is closed.
    virtual QCoro::Task<void> open();
    // A page over the workspace asks for `row`'s record: the module shows itself with that
    // record open in its editor.
    virtual void openRecord(Row row);

private:
    OfficeModuleContext m_context;
};

// A module's place in the registry: what it is and what makes it.
struct APP_EXPORT OfficeModuleEntry
{
    OfficeModuleDescription description;
    std::function<std::unique_ptr<OfficeModule>(OfficeModuleContext context)> make;
    // The record editor the module brings, registered with it; other modules may name it.
    std::optional<OfficeRecordEditor> recordEditor;
};

// The entry of `Module`, made with the context and `arguments` after it.
template<typename Module, typename... Arguments>
OfficeModuleEntry officeModuleEntry(OfficeModuleDescription description, Arguments... arguments)
{
    return OfficeModuleEntry{std::move(description),
                             [arguments...](OfficeModuleContext context) -> std::unique_ptr<OfficeModule> {
                                 return std::make_unique<Module>(std::move(context), arguments...);
                             },
                             std::nullopt};
}

// Registers (or replaces) the module of `entry.description.index`; filled once at start-up.
APP_EXPORT void registerOfficeModule(OfficeModuleEntry entry);
// The module of `context.index` as registered, or a plain list when none is.
APP_EXPORT std::unique_ptr<OfficeModule> makeOfficeModule(OfficeModuleContext context);
// The registered description of `index`; a bare one (no label) for an index nobody registered.
APP_EXPORT const OfficeModuleDescription &officeModuleDescription(int index);
// One more than the highest registered index: the workspace makes that many modules.
APP_EXPORT int officeModuleCount();

// Runs a module's task from a tap or button while `owner` lives; a failure nobody else words
// goes to the list's error card.
APP_EXPORT void runOfficeTask(QObject *owner, WorkspaceScreenState *state, QCoro::Task<void> task);

// A page the top bar opens over the workspace (the agenda, the card board), after the module
// shortcuts and in the order registered.
struct APP_EXPORT OfficePageEntry
{
    QString label;
    QString icon; // icon theme name
    // The page, or null when it is not part of this build.
    std::function<QWidget *(QuenzorService *service, QuenzorSession session)> make;
};

// Registers the top bar's page of `entry.label`, replacing one registered under that label.
APP_EXPORT void registerOfficePage(OfficePageEntry entry);
APP_EXPORT const QList<OfficePageEntry> &officePages();

// Pushes `page` over `workspace`'s route and waits until it is closed; without a navigator
// the page is dropped.
APP_EXPORT QCoro::Task<void> pushOverWorkspace(QWidget *workspace, QWidget *page);
