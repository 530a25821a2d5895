#include "office/documents/supplier_documents_module.h"

#include "office/shell/workspace_screen.h"

SupplierDocumentsModule::SupplierDocumentsModule(OfficeModuleContext context)
    : OfficeModule(std::move(context))
{
}

QCoro::Task<void> SupplierDocumentsModule::open()
{
    if (auto *workspace = qobject_cast<WorkspaceScreen *>(context().workspace)) {
        co_await workspace->openSupplierSide(context().index);
    }
}
