#pragma once

#include "core/client/kept_write_rule.h"
#include "office/documents/editor/document_form_values.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QString>

class DocumentFormDialogState;

// The editor's writes of the whole document (the save and the document actions), the A4
// print and the delete. They run on the state's values and busy flag, through the input
// check and the action screen the state was given; nothing is applied once the state is gone.
class APP_EXPORT DocumentFormActions
{
public:
    explicit DocumentFormActions(DocumentFormDialogState &state);
    DocumentFormActions(const DocumentFormActions &) = delete;
    DocumentFormActions &operator=(const DocumentFormActions &) = delete;

    // Saving: checks the inputs on screen (through the check the screen gives), then sends
    // the save map through saveDocument, applies the row that comes back and reads the
    // document again. A failure becomes the error line; nothing is applied once the editor
    // is gone. One write at a time.
    QCoro::Task<void> save();

    // Any write of the whole document but the save: "Document.Close" (then the A4 preview),
    // "Document.Cancel" (asks the reason), "Document.Payment.Save" (checks the payment fields
    // first) and the commands. Nothing happens without a number or while busy. Unsaved edits
    // of the document are saved first, and the action is sent only once that save is
    // confirmed. A failure becomes the error line.
    QCoro::Task<void> documentAction(QString action);
    // The A4 preview of the document; a failure becomes the error line. Leaves busy alone.
    QCoro::Task<void> printDocument();
    // The host's delete (it asks first); busy until it ends; its failure is not shown here.
    QCoro::Task<void> removeDocument();

    // A payment was answered without saying it was recorded: the next press says so once first.
    bool paymentPending() const { return m_paymentPending; }
    void setPaymentPending(bool pending) { m_paymentPending = pending; }
    // The check of the payment fields before a payment is sent.
    static bool paymentIsValid(const DocumentFormValues &values);

    // What may follow once the writes of this document left without an answer were sent again
    // under their ids: `go` on; `stop`, the clerk told why (an answer to see, or none yet);
    // `done` when the write about to go was itself the kept one, now answered as applied.
    enum class KeptBefore
    {
        go,
        stop,
        done,
    };
    // Before `action` with `fields` goes (an empty action for a save).
    QCoro::Task<KeptBefore> keptWritesSettled(QString action, Row fields);

private:
    // Sends the document on screen as its save and reads it back; throws what failed.
    QCoro::Task<void> sendSave();
    // The payment is recorded: its amount and deposit are emptied for the next one.
    void clearPayment();
    // `action` is applied (its answer came after a lost reply): the screen follows it.
    void actionAnswered(const QString &action);
    // Whether the amount typed after a kept payment was answered is a second payment.
    QCoro::Task<bool> secondPayment(const KeptWriteRule::Answer &kept, const Row &fields);

    DocumentFormDialogState &m_state;
    bool m_paymentPending = false;
};
