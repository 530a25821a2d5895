/*
 * Supplies what the shell needs to register the deliveries list: its position, label, icon and
 * query action, tied to the DeliveriesModule type.
 */
#include "office/documents/deliveries_module.h"

#include "office/shell/workspace_modules.h"

OfficeModuleEntry DeliveriesModule::entry()
{
    OfficeModuleDescription description;
    description.index = WorkspaceModules::deliveries;
    description.label = QStringLiteral("Entregas");
    description.action = QStringLiteral("Delivery.Query");
    description.icon = QStringLiteral("mail-send");
    return officeModuleEntry<DeliveriesModule>(std::move(description));
}
