/*
 * Builds a shown sale workspace on the close back end's data and the scripted pages, optionally
 * waits for it to be ready, and makes the cash request a test pays with.
 */
#include "close_sale_workspace.h"

#include "test_wait.h"

#include <QTest>

std::unique_ptr<ClassicWorkspace> makeCloseWorkspace(CloseSaleBackend &sale, const ScriptedClosePages &pages,
                                                     PosTerminal terminal)
{
    auto workspace =
        std::make_unique<ClassicWorkspace>(ClassicWorkspaceInputs{sale.data(), terminal, {}, {}, pages.pages(), {}});
    workspace->resize(970, 600);
    workspace->show();
    return workspace;
}

std::unique_ptr<ClassicWorkspace> startedCloseWorkspace(CloseSaleBackend &sale, const ScriptedClosePages &pages)
{
    auto workspace = makeCloseWorkspace(sale, pages);
    // Being idle is not enough: a ticket number must be there too, so a start that ends without
    // one gives null after 10,000 ms.
    if (!KivoTest::waitFor([&] { return !workspace->isBusy() && !workspace->ticket().talao().isEmpty(); }, 10000)) {
        return nullptr;
    }
    return workspace;
}

ClassicPaymentRequest cashRequest(const QString &documentType, const QString &amount)
{
    ClassicPaymentRequest request;
    request.paymentType = QStringLiteral("N");
    request.documentType = documentType;
    request.amount = amount;
    return request;
}
