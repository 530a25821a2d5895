#pragma once

#include "office/shell/workspace_extensions.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

// The writes of a customer's tab rows and files. A create goes with the rows its tab held just
// before it; after a lost reply the tab is read again and the create recognised by what was
// sent. A correction made after a lost create is one row either way: when the create arrived,
// the correction changes the row it made; when it never arrived, the correction replaces it
// (the kept create is not sent beside it); when the read cannot tell, nothing goes and the
// clerk is told.
namespace EntityTabWrites {

// The create a dialog (or the files tab) sent and got no answer to, as first sent.
struct PendingCreate
{
    Row fields;
    QString baseline;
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
};

// Sends `write`; ends with what the clerk is told when a lost reply was found stored (empty
// otherwise), throws what the clerk is told when it was refused, or cannot be told, or never
// arrived.
APP_EXPORT QCoro::Task<QString> send(Write write, Pending pending);

} // namespace EntityTabWrites
