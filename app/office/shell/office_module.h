#pragma once

#include "controls/table_column.h"
#include "core/client/quenzor_session.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QuenzorService;
class QWidget;
class WorkspaceListLoader;
class WorkspaceScreenState;

// What the workspace lends a module for the module's life; the module owns none of it.
struct APP_EXPORT OfficeModuleContext
{
    int index = -1; // the module's fixed index
    QuenzorService *service = nullptr;
    QuenzorSession session;
    WorkspaceScreenState *state = nullptr;  // rows, paging, search text, error, the open records
    WorkspaceListLoader *loader = nullptr;  // the workspace's one list load
    QWidget *workspace = nullptr;           // parent of dialogs and snack bars
    bool supplierSide = false;              // the nested supplier-documents workspace
    std::function<void()> reload;           // starts the list load (first page); its failure shows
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
// sent as it is, and a blank one sends nothing.
class APP_EXPORT OfficeModule
{
public:
    explicit OfficeModule(OfficeModuleContext context);
    virtual ~OfficeModule();
    OfficeModule(const OfficeModule &) = delete;
    OfficeModule &operator=(const OfficeModule &) = delete;

    const OfficeModuleContext &context() const { return m_context; }
    // Whether the workspace shows this module now.
    bool shown() const;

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
    // The column drawn in demi-bold (the name a row is known by), or -1.
    virtual int emphasisedColumn() const { return -1; }
    // The list ends with a delete button on each row.
    virtual bool hasDeleteColumn() const { return false; }

private:
    OfficeModuleContext m_context;
};

// A module's place in the registry: its fixed index and what makes it.
struct APP_EXPORT OfficeModuleEntry
{
    int index = -1;
    std::function<std::unique_ptr<OfficeModule>(OfficeModuleContext context)> make;
};

// Registers (or replaces) the module of `entry.index`; filled once at start-up.
APP_EXPORT void registerOfficeModule(OfficeModuleEntry entry);
// The module of `context.index` as registered, or a plain list when none is.
APP_EXPORT std::unique_ptr<OfficeModule> makeOfficeModule(OfficeModuleContext context);
