#pragma once

#include "platform/app_export.h"

#include <QList>
#include <QString>

// One module of the office workspace. Indexes are fixed: other screens test them by number.
struct APP_EXPORT WorkspaceModule
{
    QString label;
    QString action;
    QString icon; // icon theme name
    bool implemented = true;
};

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
    supplierDocuments = 13,
    kivoFirst = 14,
};

APP_EXPORT const QList<WorkspaceModule> &all();
APP_EXPORT const WorkspaceModule &at(int index);
APP_EXPORT const QList<MenuSection> &menuSections();
APP_EXPORT const QList<TopShortcut> &topShortcuts();
} // namespace WorkspaceModules

// The index of the first module whose action is "Fiscal.Query", found once.
APP_EXPORT int fiscalModuleIndex();

