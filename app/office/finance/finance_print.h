#pragma once

#include "office/shell/office_module.h"
#include "office/shell/workspace_extensions.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>

// The print of a finance row's document: its report is read ("Document.Print.Query") and
// opened by the registered print opener. One print at a time: the state's printing document
// is the only guard, and the finance grids follow it.
APP_EXPORT QCoro::Task<void> printFinanceDocument(OfficeModuleContext context, Row row);

// The queries of an opened print, through the workspace's service while the workspace lives;
// the fiscal print's lookup reads its descriptors ("Fiscal.Document.Print.Query") too.
APP_EXPORT WorkspaceExtensions::PrintLookup financePrintLookup(OfficeModuleContext context, bool fiscal = false);
