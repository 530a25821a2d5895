#include "screens/workspace/receipt_dialog.h"

#include "platform/ui/snack_bar.h"
#include "screens/workspace/unavailable_page.h"

// The receipt itself is not made here yet: the user is told so and nothing changes.
QCoro::Task<bool> showReceiptDialog(QWidget *context, ReceiptDialogArgs args)
{
    Q_UNUSED(args);
    if (context) {
        SnackBar::show(context, UnavailablePage::message());
    }
    co_return false;
}
