#pragma once

#include "office/shell/office_module.h"
#include "office/shell/office_record_editor.h"

#include <QString>

// The record editor a module's entry brings, as a test plugs it: made by `make` from now on (a
// stub, or none when `make` is empty: the workspace then says it is not in this build). Its
// write rules stay the module's; the next registerOfficeModules() puts the module's own back.
inline void plugRecordEditor(const QString &root, OfficeRecordEditor::Make make)
{
    if (const OfficeRecordEditor *registered = officeRecordEditor(root)) {
        OfficeRecordEditor editor = *registered;
        editor.make = std::move(make);
        registerOfficeRecordEditor(std::move(editor));
    }
}

// Every registered module's record editor plugged with `make`.
inline void plugEveryRecordEditor(const OfficeRecordEditor::Make &make)
{
    for (int index = 0; index < officeModuleCount(); ++index) {
        const QString root = officeModuleDescription(index).editor;
        if (!root.isEmpty()) {
            plugRecordEditor(root, make);
        }
    }
}
