#pragma once

#include "office/shell/office_module.h"
#include "platform/app_export.h"

// Administration: a page over the workspace, of document types and series or of users.
class APP_EXPORT AdminModule : public OfficeModule
{
public:
    AdminModule(OfficeModuleContext context, bool documentsMode);
    // Its place, its name and tile, and what makes it: registered once at start-up.
    static OfficeModuleEntry entry(bool documentsMode);

    bool available() const override;
    QCoro::Task<void> open() override;

private:
    bool m_documentsMode = false;
};
