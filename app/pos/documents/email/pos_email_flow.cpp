/*
 * Leads the operator from the e-mail button to the outcome message. The internal id is checked
 * first, then suggestions are gathered, the dialog asks for the address, the page builds its PDF,
 * and the delivery service sends it. Each wait may outlive the page, so a guarded pointer to its
 * widget is tested after it and before the page is used again. The suggestions travel with the
 * chosen address, because remembering it after the sending depends on them.
 */
#include "pos/documents/email/pos_email_flow.h"

#include "core/texts/pos_text.h"
#include "platform/errors/general_error.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snack_bar.h"
#include "pos/documents/email/pos_email_delivery_service.h"
#include "pos/documents/email/pos_email_page.h"
#include "pos/documents/email/pos_email_recipient_dialog.h"
#include "pos/documents/email/pos_email_suggestion_service.h"
#include "pos/protocol/classic_workspace_failure_text.h"
#include "pos/protocol/pos_document_reference.h"

#include <QPointer>
#include <QWidget>

#include <exception>

namespace PosEmailFlow {

QString failureText(std::exception_ptr error, const PosText &texts)
{
    return ClassicWorkspaceFailureText::describe(error, texts);
}

QCoro::Task<std::optional<PosEmailSelection>> askEmailAddress(QWidget *page, GlobalData data, PosInvoice invoice)
{
    QPointer<QWidget> guard(page);
    PosEmailSuggestionResult suggestions;
    try {
        suggestions = co_await PosEmailSuggestionService::resolve(std::move(data), std::move(invoice));
    } catch (...) {
        // Suggestions are only a help, so a failure still opens the dialog, just without
        // candidates. The empty result also has no tax id, so an address typed then is not
        // remembered.
        suggestions = PosEmailSuggestionResult();
    }
    if (!guard) {
        co_return std::nullopt;
    }
    Navigator *navigator = Navigator::of(guard);
    if (!navigator) {
        co_return std::nullopt;
    }
    const RouteResult result =
        co_await navigator->showDialog(new PosEmailRecipientDialog(suggestions, PosText::of(guard)));
    // The page may have closed while the dialog was open. A dialog closed without a selection as
    // its value counts as cancelled.
    if (!guard || !result || !result->canConvert<PosEmailSelection>()) {
        co_return std::nullopt;
    }
    co_return result->value<PosEmailSelection>();
}

QCoro::Task<void> sendPdfByEmail(PosEmailPage *page, GlobalData data, PosInvoice invoice)
{
    // The raw page pointer is used only while this widget lives, so the page and its widget must
    // go away together.
    QPointer<QWidget> widget(page->emailPageWidget());
    if (!PosDocumentReference::normalizeInternalId(invoice.internalId)) {
        SnackBar::show(widget, PosText::of(widget).ui(QStringLiteral("emailTicketUnknown")),
                       noInternalIdSnack);
        co_return;
    }
    std::optional<PosEmailSelection> selection;
    try {
        // The session and the invoice are copied here, not moved, since the sending below needs
        // them again.
        selection = co_await askEmailAddress(widget, data, invoice);
    } catch (...) {
        co_return;
    }
    if (!widget || !selection) {
        co_return;
    }
    page->setEmailSending(true);
    // Parts a failed sending from a failure after it, which the handler below words differently.
    bool sent = false;
    try {
        PosEmailAttachmentInput input;
        input.pdf = co_await page->buildEmailPdf();
        if (!widget) {
            co_return; // the page closed while its PDF was made
        }
        // No wait lies between the check above and these calls, so the page is still there. Any
        // new co_await placed among them needs its own check of the widget.
        input.pdfFileName = page->emailPdfFileName();
        input.languageCode = page->emailSecondLanguage().resolveEmailLanguageCode(data.lingua);
        input.recipient = selection->email;
        // From here the page is no longer needed: if it closes during the sending, the message
        // still goes out and the address is still remembered, only without a snack bar.
        co_await PosEmailDeliveryService::sendInvoice(data, invoice, std::move(input));
        // Must stand right after the sending and before the remembering, which can throw when the
        // preferences store fails.
        sent = true;
        co_await PosEmailSuggestionService::rememberManualEmail(selection->email, selection->suggestions);
        if (widget) {
            SnackBar::show(widget, PosText::of(widget).ui(QStringLiteral("documentSent"),
                                                          {{QStringLiteral("email"), selection->email}}));
        }
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (widget) {
            // Once the message is out, a failure to remember the address must not make the
            // operator send the document a second time.
            const PosText texts = PosText::of(widget);
            SnackBar::show(widget, sent ? texts.ui(QStringLiteral("documentSent"),
                                                   {{QStringLiteral("email"), selection->email}})
                                        : texts.ui(QStringLiteral("emailFailed"),
                                                   {{QStringLiteral("error"), failureText(error, texts)}}));
        }
    }
    // Reached after success and after failure alike, so the page does not stay in its sending
    // state.
    if (widget) {
        page->setEmailSending(false);
    }
}

} // namespace PosEmailFlow
