/*
 * Supplies the workspace's default page entries, pushing the payment page on the owner's Navigator
 * and leaving the customer search to its own screen.
 */
#include "pos/screen/classic/classic_workspace_pages.h"

#include "platform/ui/navigator.h"
#include "pos/screen/classic/payment/classic_payment_screen.h"
#include "pos/screen/entities/pos_entity_search_screen.h"

#include <QVariant>
#include <QWidget>

namespace {

QCoro::Task<std::optional<ClassicPaymentRequest>> pushPayment(QWidget *owner, ClassicPaymentScreenArgs args)
{
    Navigator *navigator = Navigator::of(owner);
    if (!navigator) {
        co_return std::nullopt;
    }
    const RouteResult result = co_await navigator->push(new ClassicPaymentScreen(std::move(args)));
    // A page popped without a value and a value of another type both count as no answer, so the
    // caller receives only a real payment request or nothing.
    if (!result || !result->canConvert<ClassicPaymentRequest>()) {
        co_return std::nullopt;
    }
    co_return result->value<ClassicPaymentRequest>();
}

} // namespace

ClassicWorkspacePages defaultClassicWorkspacePages()
{
    ClassicWorkspacePages pages;
    pages.paymentPage = pushPayment;
    pages.customerSearchPage = [](QWidget *owner, GlobalData data) {
        return PosEntitySearchScreen::choose(owner, std::move(data));
    };
    return pages;
}
