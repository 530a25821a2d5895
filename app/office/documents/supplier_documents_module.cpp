/*
 * Describes the supplier documents entry of the office menu and opens it by asking the current
 * workspace for its supplier side.
 */
#include "office/documents/supplier_documents_module.h"

#include "office/shell/workspace_modules.h"
#include "office/shell/workspace_screen.h"

SupplierDocumentsModule::SupplierDocumentsModule(OfficeModuleContext context)
    : OfficeModule(std::move(context))
{
}

QCoro::Task<void> SupplierDocumentsModule::open()
{
    // The cast gives null for a missing workspace or one of another type, and opening then ends
    // without doing anything.
    if (auto *workspace = qobject_cast<WorkspaceScreen *>(context().workspace)) {
        co_await workspace->openSupplierSide(context().index);
    }
}

OfficeModuleEntry SupplierDocumentsModule::entry()
{
    OfficeModuleDescription description;
    description.index = WorkspaceModules::supplierDocuments;
    description.label = QStringLiteral("Documento de Fornecedor");
    // Names the query action tied to this entry.
    description.action = QStringLiteral("Supplier.Document.Query");
    description.icon = QStringLiteral("x-office-document");
    description.section = OfficeMenuSection::main;
    description.kind = OfficeModuleKind::page;
    return officeModuleEntry<SupplierDocumentsModule>(std::move(description));
}
