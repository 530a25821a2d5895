/*
 * Connects the fiscal view to the office shell and carries its print requests. The view and the
 * print window both come from factories in workspaceExtensions(), and the module is available when
 * the view's factory is set. A preview first asks the service for the document's print descriptor
 * and then takes the same path as a direct print, printFiscal(). The view's callbacks hold the
 * module through a QPointer, because they may run after it is destroyed.
 */
#include "office/finance/fiscal/fiscal_module.h"

#include "controls/unavailable_page.h"
#include "core/client/no_answer.h"
#include "core/client/quenzor_service.h"
#include "core/errors/quenzor_exception.h"
#include "office/finance/finance_print.h"
#include "office/shell/workspace_extensions.h"
#include "office/shell/workspace_modules.h"
#include "office/shell/workspace_screen_state.h"
#include "platform/ui/snack_bar.h"

#include <QPointer>

namespace {
// A task that is already finished, so a callback whose module is gone still returns something that
// can be awaited.
QCoro::Task<void> fiscalModuleGone()
{
    co_return;
}
} // namespace

FiscalModule::FiscalModule(OfficeModuleContext context)
    : OfficeModule(std::move(context))
{
}

bool FiscalModule::available() const
{
    return bool(workspaceExtensions().fiscalView);
}

void FiscalModule::enter()
{
    // The shell's state shows neither loading nor an error on entry; the fiscal view has its own
    // progress bar and error label.
    context().state->loading = false;
    context().state->errorText.reset();
}

WorkspaceEmbeddedView *FiscalModule::view()
{
    const WorkspaceExtensions::FiscalView &factory = workspaceExtensions().fiscalView;
    if (!factory) {
        // Null when no factory is registered, the same condition under which available() is false.
        return nullptr;
    }
    QPointer<FiscalModule> self(this);
    return factory(
        context().service, context().session,
        [self](Row row) { return self ? self->previewFiscal(std::move(row)) : fiscalModuleGone(); },
        [self](Row row) { return self ? self->printFiscal(std::move(row)) : fiscalModuleGone(); });
}

bool FiscalModule::showIn(WorkspaceEmbeddedView &view, const OfficeModule &shown)
{
    Q_UNUSED(view);
    return &shown == this; // chosen again: the view stays with what the user has in it
}

QCoro::Task<void> FiscalModule::previewFiscal(Row row)
{
    QPointer<FiscalModule> self(this);
    // Service and session are taken before the first suspension, so the request does not depend on
    // the module while it waits.
    QuenzorService *service = context().service;
    const QuenzorSession session = context().session;
    const QString document = row.value(QStringLiteral("Documento"));
    Row fields{{QStringLiteral("Documento"), document}};
    const Rows reply =
        co_await service->execute(session, QStringLiteral("Fiscal.Document.Print.Query"), document, 0, std::move(fields));
    // An empty reply is raised as an error, which the awaiting caller receives; past this point
    // constFirst() has a row to return.
    if (reply.isEmpty()) {
        throw noAnswer();
    }
    // The user may have left the module, or it may have been destroyed, while the query ran; then
    // the answer is dropped and no print opens.
    if (!self || !self->shown()) {
        co_return;
    }
    co_await self->printFiscal(reply.constFirst());
}

QCoro::Task<void> FiscalModule::printFiscal(Row row)
{
    QWidget *workspace = context().workspace;
    const auto &opener = workspaceExtensions().openFiscalPrint;
    if (!opener) {
        // Without a registered print the user gets a message and the task ends normally, so the
        // caller sees no failure.
        SnackBar::show(workspace, UnavailablePage::message());
        co_return;
    }
    WorkspaceExtensions::PrintLookup lookup = financePrintLookup(context(), true);
    QCoro::Task<void> shown = opener(workspace, std::move(row), std::move(lookup));
    // Waits for the opener's task, so the caller's own busy state can last as long as the print
    // does.
    co_await std::move(shown);
}

OfficeModuleEntry FiscalModule::entry()
{
    OfficeModuleDescription description;
    description.index = WorkspaceModules::fiscal;
    description.label = QStringLiteral("e Fatura");
    description.action = QStringLiteral("Fiscal.Query");
    description.icon = QStringLiteral("bank");
    description.section = OfficeMenuSection::finance;
    description.kind = OfficeModuleKind::view;
    return officeModuleEntry<FiscalModule>(std::move(description));
}
