#pragma once

#include "platform/app_export.h"

#include <QString>

// How the workspace shows a module: a list in its content area, a view of its own there, or
// a page pushed over the workspace.
enum class OfficeModuleKind { list, view, page };

// The drawer's titled groups, in the drawer's order; a module in none has no tile.
enum class OfficeMenuSection { none, service, main, base, finance, management };

// What a module is, as the drawer, the top bar and the list content show it. Each module says
// it once, in its own folder; the workspace reads it and names no module.
struct APP_EXPORT OfficeModuleDescription
{
    int index = -1; // its fixed place (WorkspaceModules::Index)
    QString label;
    QString action; // the back-end action its list is read with
    QString icon;   // icon theme name
    OfficeMenuSection section = OfficeMenuSection::none; // tiles follow their indexes
    bool topShortcut = false; // also a button of the top bar
    OfficeModuleKind kind = OfficeModuleKind::list;
    bool implemented = true;

    // What the workspace asks of a module by its part, never by its name: the module it opens
    // on (and the supplier-documents workspace's), the one the top bar's point-of-sale button
    // chooses, and the one a page over the workspace hands the document it issued.
    bool opensWorkspace = false;
    bool opensSupplierWorkspace = false;
    bool topBarPointOfSale = false;
    bool takesIssuedDocuments = false;

    // The sign-out beside the title (none on the home page).
    bool signOutShown = true;
    // The shell's search field above the list.
    bool hasSearchField = false;
    // A tap on a row opens it; false: rows act only through their buttons.
    bool rowsOpen = true;
    // The count line over the table ("1 de 3 resultados").
    bool showsCount = true;
    // An empty list without a search text asks for one.
    bool asksForFilter = true;
    // The column drawn in demi-bold (the name a row is known by), or -1.
    int emphasisedColumn = -1;
    // The list ends with a delete button on each row.
    bool hasDeleteColumn = false;
    // The root of the records its editor shows ("Document"), of a registered record editor
    // (OfficeRecordEditor); empty: it edits nothing in place.
    QString editor;
};

// The index of the first registered module whose `part` is set, or -1.
APP_EXPORT int officeModuleWhere(bool OfficeModuleDescription::*part);

// The title of a drawer section.
APP_EXPORT QString officeMenuSectionLabel(OfficeMenuSection section);
