// The customer of the sale: the search, the tax id and what the back end is told.

#include "pos/screen/classic/classic_workspace.h"

QCoro::Task<void> ClassicWorkspace::selectEntity()
{
    co_await pendingPage();
}
