/*
 * Turns the registered module descriptions into the lists that the drawer and the top bar show.
 * Entries carry a module's registration index, so a choice made there leads straight back to its
 * module. The lists are read anew from the registry on each call; nothing is kept here.
 */
#include "office/shell/workspace_modules.h"

#include "office/shell/office_module.h"

namespace WorkspaceModules {

QList<OfficeModuleDescription> all()
{
    QList<OfficeModuleDescription> modules;
    const int count = officeModuleCount();
    for (int index = 0; index < count; ++index) {
        modules.append(officeModuleDescription(index));
    }
    return modules;
}

const OfficeModuleDescription &at(int index)
{
    return officeModuleDescription(index);
}

// Sections follow the order of the list in this loop, and modules within one keep index order.
// With modules 0 and 2 in main and 1 in base, the result is main {0, 2}, then base {1}.
QList<MenuSection> menuSections()
{
    QList<MenuSection> sections;
    const QList<OfficeModuleDescription> modules = all();
    for (const OfficeMenuSection section : {OfficeMenuSection::service, OfficeMenuSection::main, OfficeMenuSection::base,
                                            OfficeMenuSection::finance, OfficeMenuSection::management}) {
        MenuSection shown{officeMenuSectionLabel(section), {}};
        for (int index = 0; index < modules.size(); ++index) {
            if (modules[index].section == section) {
                shown.modules.append(index);
            }
        }
        if (!shown.modules.isEmpty()) {
            sections.append(shown);
        }
    }
    return sections;
}

QList<TopShortcut> topShortcuts()
{
    QList<TopShortcut> shortcuts;
    const QList<OfficeModuleDescription> modules = all();
    for (int index = 0; index < modules.size(); ++index) {
        if (modules[index].topShortcut) {
            shortcuts.append({modules[index].label, modules[index].icon, index});
        }
    }
    return shortcuts;
}

} // namespace WorkspaceModules

int fiscalModuleIndex()
{
    const QList<OfficeModuleDescription> modules = WorkspaceModules::all();
    for (int i = 0; i < modules.size(); ++i) {
        if (modules[i].action == QLatin1String("Fiscal.Query")) {
            return i;
        }
    }
    return -1;
}
