/*
 * Connects the sale workspace to the real screens by filling a table of awaitable functions. Where
 * a screen's own entry point does not fit the table's signature, a small adapter builds its
 * arguments or pushes it on the navigator found through the owner widget. A result that is missing
 * or of another type becomes an empty answer, which the workspace treats as the user backing out.
 */
#include "pos/sale/classic_workspace_pages.h"

#include "entities/pos/pos_entity_search_screen.h"
#include "platform/ui/navigator.h"
#include "pos/documents/preview/pos_invoice_preview_args.h"
#include "pos/documents/preview/pos_invoice_preview_screen.h"
#include "pos/history/pos_history_screen.h"
#include "pos/reports/pos_report_screen.h"
#include "pos/sale/copy/copy_document_dialog.h"
#include "pos/sale/payment/classic_payment_screen.h"
#include "pos/sale/review/classic_entry_review_screen.h"
#include "pos/sale/scanner/pos_barcode_scanner_screen.h"
#include "pos/sale/search/classic_article_search_dialog.h"
#include "pos/sale/selector/classic_terminal_selector_screen.h"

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
    // A route popped without a value, or with a value of another type, counts as no payment, so
    // the caller never gets a default-constructed request.
    if (!result || !result->canConvert<ClassicPaymentRequest>()) {
        co_return std::nullopt;
    }
    co_return result->value<ClassicPaymentRequest>();
}

QCoro::Task<bool> pushPreview(QWidget *owner, PosInvoice invoice, GlobalData data)
{
    PosInvoicePreviewArgs args;
    args.invoice = std::move(invoice);
    args.data = std::move(data);
    co_return co_await PosInvoicePreviewScreen::open(owner, std::move(args));
}

// A page of its own that pops with no value.
QCoro::Task<void> pushPage(QWidget *owner, QWidget *page)
{
    Navigator *navigator = Navigator::of(owner);
    if (!navigator) {
        // The page was created by the caller and has no parent to delete it. With no navigator to
        // take it, it would leak.
        delete page;
        co_return;
    }
    co_await navigator->push(page);
}

} // namespace

// The `notice` entry stays empty here; ClassicWorkspace::notice() then shows its own message box.
ClassicWorkspacePages defaultClassicWorkspacePages()
{
    ClassicWorkspacePages pages;
    pages.choosePosition = ClassicTerminalSelectorScreen::choose;
    pages.paymentPage = pushPayment;
    pages.articleSearchPage = ClassicArticleSearchDialog::pick;
    pages.scannerPage = PosBarcodeScannerScreen::read;
    pages.reviewEntry = ClassicEntryReviewScreen::open;
    pages.copyDocumentPage = showCopyDocumentDialog;
    pages.customerSearchPage = [](QWidget *owner, GlobalData data) {
        return PosEntitySearchScreen::choose(owner, std::move(data));
    };
    pages.previewPage = pushPreview;
    pages.buildInvoice = [](const PosInvoiceInput &input, const PosInvoiceOptions &options) {
        return PosInvoiceBuilder::fromPedido(input, options);
    };
    pages.historyPage = [](QWidget *owner, GlobalData data) {
        PosHistoryScreenArgs args;
        args.data = std::move(data);
        return pushPage(owner, new PosHistoryScreen(std::move(args)));
    };
    pages.reportPage = [](QWidget *owner, GlobalData data) {
        return pushPage(owner, new PosReportScreen(std::move(data)));
    };
    return pages;
}
