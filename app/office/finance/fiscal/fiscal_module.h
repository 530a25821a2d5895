#pragma once

#include "office/shell/office_module.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QObject>

// Electronic fiscal documents: a view of its own in the content area, kept while it is chosen
// again; a document's preview reads its print descriptor first.
class APP_EXPORT FiscalModule : public QObject, public OfficeModule
{
    Q_OBJECT
public:
    explicit FiscalModule(OfficeModuleContext context);
    // Its place, its name and tile, and what makes it: registered once at start-up.
    static OfficeModuleEntry entry();

    bool available() const override;
    void enter() override;
    WorkspaceEmbeddedView *view() override;
    bool showIn(WorkspaceEmbeddedView &view, const OfficeModule &shown) override;

    // Reads the document's print descriptor, then prints it while the module is still shown.
    QCoro::Task<void> previewFiscal(Row row);
    // Opens the registered fiscal print on a descriptor.
    QCoro::Task<void> printFiscal(Row row);
};
