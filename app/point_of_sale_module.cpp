/*
 * Describes the point-of-sale entry of the office and opens its page on the workspace's navigator.
 * open() builds the page with the factory from the workspace extensions, or shows an
 * UnavailablePage when none is set, then waits until the route ends. The locale setting and the
 * session callback are read before that wait and used after it.
 */
#include "point_of_sale_module.h"

#include "controls/unavailable_page.h"
#include "core/client/quenzor_service.h"
#include "core/texts/pos_locale_controller.h"
#include "office/shell/workspace_extensions.h"
#include "office/shell/workspace_modules.h"
#include "platform/ui/navigator.h"

#include <QPointer>

PointOfSaleModule::PointOfSaleModule(OfficeModuleContext context)
    : OfficeModule(std::move(context))
{
}

OfficeModuleEntry PointOfSaleModule::entry()
{
    OfficeModuleDescription description;
    description.index = WorkspaceModules::pointOfSale;
    description.label = QStringLiteral("TPV");
    description.action = QStringLiteral("POS.Open");
    description.icon = QStringLiteral("point-of-sale");
    description.section = OfficeMenuSection::main;
    description.kind = OfficeModuleKind::page;
    description.implemented = false;
    description.topBarPointOfSale = true;
    return officeModuleEntry<PointOfSaleModule>(std::move(description));
}

bool PointOfSaleModule::available() const
{
    return bool(workspaceExtensions().posPage);
}

QCoro::Task<void> PointOfSaleModule::open()
{
    QPointer<QWidget> workspace(context().workspace);
    Navigator *navigator = Navigator::of(workspace);
    if (!navigator) {
        co_return;
    }
    const std::function<QCoro::Task<void>()> sessionEnded = context().sessionEnded;
    const std::optional<QString> remembered = PosLocaleController::configuredCode();
    const auto &factory = workspaceExtensions().posPage;
    QWidget *page = factory ? factory(context().session, context().service->endpoint())
                            : new UnavailablePage(description().label);
    const RouteResult result = co_await navigator->push(page);
    // Puts back the locale setting read before the page opened; an empty optional means no code
    // was configured. It precedes the workspace check, so it happens even if the workspace is
    // gone.
    if (remembered) {
        PosLocaleController::useConfiguredCode(remembered);
    } else {
        PosLocaleController::followDevice();
    }
    if (!workspace) {
        co_return;
    }
    // Only a result that converts to true ends the session; no result or false just returns to the
    // workspace.
    if (result && result->toBool()) {
        co_await sessionEnded();
    }
}
