#pragma once

#include "office/shell/workspace_extensions.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class QuenzorException;

// The writes of a customer's tab rows and files, each through the workspace's outbox under its
// own request id. A create left with no answer stays kept; pressed again it goes again as first
// sent, under that id, and its answer decides. A correction made meanwhile goes after that
// answer, as a change of the row the answer names: never a second create. Nothing here reads the
// tab to find a write.
namespace EntityTabWrites {

// What a dialog (or the files tab) sent and got no answer to.
struct PendingCreate
{
    // The create as first sent.
    Row fields;
    // Once the create was answered and a correction of it got no answer: the row the answer
    // named, what the clerk typed, and the change as sent.
    QString row;
    Row corrected;
    std::optional<Row> change;
};
// Held by one dialog for its life: a second dialog's create is another row.
using Pending = std::shared_ptr<std::optional<PendingCreate>>;
APP_EXPORT Pending freshPending();

struct Write
{
    WorkspaceEditorCallbacks callbacks;
    QString entityCode;
    // "Entity.Address.Create", "Entity.File.Upload"...
    QString action;
    Row fields;
    // Done only with a reply row whose "Confirmado" is exactly "1".
    bool confirmed = false;
    // The record is a supplier: the clerk is told "fornecedor".
    bool supplier = false;
};

// Sends `write`; ends with what the clerk is told when a kept create was settled by its answer
// (empty otherwise), throws what the clerk is told when it was refused or still has no answer.
APP_EXPORT QCoro::Task<QString> send(Write write, Pending pending);

// A failure after which the tab is read again to show the clerk what is stored (a kept create
// answered with no row the correction could change).
APP_EXPORT bool showsStoredRows(const QuenzorException &failure);

} // namespace EntityTabWrites
