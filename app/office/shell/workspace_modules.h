#pragma once

#include "office/shell/office_module_description.h"
#include "platform/app_export.h"

#include <QList>
#include <QString>

// A titled group of modules in the drawer.
struct APP_EXPORT MenuSection
{
    QString label;
    QList<int> modules;
};

// A button of the top bar that chooses a module; the registered pages follow them
// (officePages()).
struct APP_EXPORT TopShortcut
{
    QString label;
    QString icon;
    int module = 0;
};

// The modules' fixed places. Other modules and screens reach a module by its place (the
// document search opens its find in the documents module), so a place never moves.
namespace WorkspaceModules {
enum Index {
    home = 0,
    pointOfSale = 1,
    documents = 2,
    deliveries = 3,
    entities = 4,
    catalog = 5,
    categories = 6,
    currentAccount = 7,
    debtReceipts = 8,
    documentSearch = 9,
    adminDocuments = 10,
    adminUsers = 11,
    fiscal = 12,
    supplierDocuments = 13,
    kivoFirst = 14, // the service module's faces: board, repairs, service order
};

// The registered modules' descriptions by index, with a bare one where nothing is registered.
APP_EXPORT QList<OfficeModuleDescription> all();
APP_EXPORT const OfficeModuleDescription &at(int index);
// The drawer's sections in order, each with its modules by index; empty sections are left out.
APP_EXPORT QList<MenuSection> menuSections();
APP_EXPORT QList<TopShortcut> topShortcuts();
} // namespace WorkspaceModules

// The index of the first module whose action is "Fiscal.Query", or -1.
APP_EXPORT int fiscalModuleIndex();
