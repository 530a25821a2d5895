// The close of the sale: payment page, close request and the fiscal read-back.

#include "pos/screen/classic/classic_workspace.h"

QCoro::Task<void> ClassicWorkspace::closeSale(QString typedPosition, bool quick)
{
    Q_UNUSED(typedPosition);
    Q_UNUSED(quick);
    co_await pendingPage();
}
