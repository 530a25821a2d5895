#pragma once

// A stand-in for the pages a close opens (payment, customer search, preview) and for the
// invoice builder: records what each was given and answers from a script. Notices and the
// other pages come from ScriptedWorkspacePages.

#include "scripted_workspace_pages.h"

#include "pos/documents/pos_invoice_builder.h"
#include "pos/sale/classic_workspace_pages.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class ScriptedClosePages
{
public:
    // What the payment page does with its inputs before it answers (may use the callbacks).
    using PaymentScript =
        std::function<QCoro::Task<std::optional<ClassicPaymentRequest>>(ClassicPaymentScreenArgs args)>;

    struct Calls
    {
        QList<ClassicPaymentScreenArgs> payments;
        QList<PosInvoiceInput> invoices;
        QList<PosInvoiceOptions> invoiceOptions;
        QList<PosInvoice> previews;
        int customerSearches = 0;
        int copies = 0; // the copy dialog's answers
    };

    ScriptedClosePages();

    void answerPayment(std::optional<ClassicPaymentRequest> request);
    void scriptPayment(PaymentScript script);
    // What the payment page does once the scripted answers ran out.
    void answerEveryPayment(PaymentScript script);
    // Forgets what the pages were given so far (a long run keeps no history).
    void forgetCalls() { *m_calls = Calls(); }
    // A cash partial close of one of the first line the page is shown.
    void answerPartialOfFirstLine();
    void answerCustomer(std::optional<PosEntitySearchResult> customer);
    // The document the copy dialog names at its next opening; nothing after that.
    void answerCopy(std::optional<CopyDocumentRequest> copy);
    // The position selector's next answer.
    void answerPosition(std::optional<QString> position) { m_base.answerPosition(std::move(position)); }
    const Calls &calls() const { return *m_calls; }
    QStringList notices() const { return m_base.calls().notices; }
    ClassicWorkspacePages pages() const;

private:
    struct State;
    static QCoro::Task<std::optional<ClassicPaymentRequest>> payment(std::shared_ptr<State> state,
                                                                     ClassicPaymentScreenArgs args);
    static QCoro::Task<std::optional<PosEntitySearchResult>> customer(std::shared_ptr<State> state);
    static QCoro::Task<bool> preview(std::shared_ptr<State> state, PosInvoice invoice);
    static QCoro::Task<std::optional<CopyDocumentRequest>> copy(std::shared_ptr<State> state);

    ScriptedWorkspacePages m_base;
    std::shared_ptr<State> m_state;
    std::shared_ptr<Calls> m_calls;
};
