#pragma once

#include "entities/office/jq_entity_tab_dialog.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QPointer>
#include <QString>

#include <functional>

class EntityFormDialog;

// What the row dialog of a customer's sub-record tab is opened with, less its value lists:
// title, fields, hidden fields, the reads and writes it calls back. The callbacks hold the
// editor weakly: the dialog may outlive it, and then they fail.
namespace EntityTabDialogArgs {

struct Source
{
    QPointer<EntityFormDialog> editor;
    int tab = 0;
    Row row;    // as read; empty for a new row
    Row fields; // the dialog's fields for that row
    std::function<QCoro::Task<Rows>(QString action, QString query)> lookup;
};

APP_EXPORT JqEntityTabDialogArgs build(const Source &source);

} // namespace EntityTabDialogArgs
