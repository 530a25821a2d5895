#pragma once

#include "office/shell/office_module.h"
#include "platform/app_export.h"

// The service module's three drawer entries: one view in the content area, each entry one
// of its faces; choosing another entry while it shows switches the face in place.
class APP_EXPORT RepairModule : public OfficeModule
{
public:
    // `face` 0 is the first entry, whose index the view's "back" leads to.
    RepairModule(OfficeModuleContext context, int face);
    // Its place, its name and tile, and what makes it: registered once at start-up.
    static OfficeModuleEntry entry(int face);

    bool available() const override;
    void enter() override;
    WorkspaceEmbeddedView *view() override;
    bool showIn(WorkspaceEmbeddedView &view, const OfficeModule &shown) override;

private:
    int m_face = 0;
};
