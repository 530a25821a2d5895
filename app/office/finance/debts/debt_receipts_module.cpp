/*
 * Makes the debts and receipts screen available to the office shell, finance section. entry()
 * describes the tile and how the module is made. Both available() and view() depend on the
 * debtReceiptView factory in the workspace extensions, so without it there is neither a module to
 * offer nor a view.
 */
#include "office/finance/debts/debt_receipts_module.h"

#include "office/finance/finance_print.h"
#include "office/shell/workspace_extensions.h"
#include "office/shell/workspace_modules.h"
#include "office/shell/workspace_screen_state.h"

DebtReceiptsModule::DebtReceiptsModule(OfficeModuleContext context)
    : OfficeModule(std::move(context))
{
}

bool DebtReceiptsModule::available() const
{
    return bool(workspaceExtensions().debtReceiptView);
}

void DebtReceiptsModule::enter()
{
    context().state->loading = false;
    context().state->errorText.reset();
}

WorkspaceEmbeddedView *DebtReceiptsModule::view()
{
    const WorkspaceExtensions::DebtReceiptView &factory = workspaceExtensions().debtReceiptView;
    if (!factory) {
        return nullptr;
    }
    // Copied out and captured by value, so a print asked for later by the view does not reach back
    // into this module object.
    const OfficeModuleContext print = context();
    return factory(print.service, print.session, [print](Row row) { return printFinanceDocument(print, std::move(row)); });
}

bool DebtReceiptsModule::showIn(WorkspaceEmbeddedView &view, const OfficeModule &shown)
{
    Q_UNUSED(view);
    // Compared by address: another module object, even of the same class, gets false.
    return &shown == this; // chosen again: the view stays with what the user has in it
}

OfficeModuleEntry DebtReceiptsModule::entry()
{
    OfficeModuleDescription description;
    description.index = WorkspaceModules::debtReceipts;
    description.label = QStringLiteral("Dívida / Recibo");
    description.action = QStringLiteral("DebtReceipt.Query");
    description.icon = QStringLiteral("document-print");
    description.section = OfficeMenuSection::finance;
    description.kind = OfficeModuleKind::view;
    return officeModuleEntry<DebtReceiptsModule>(std::move(description));
}
