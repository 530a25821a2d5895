#pragma once

#include "office/documents/editor/document_form_values.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QSet>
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

    // A payment was sent and not confirmed, and the payments read after it do not show that
    // nothing was recorded: it may be recorded already, so it is not sent again.
    bool paymentPending() const { return m_paymentPending; }
    void setPaymentPending(bool pending) { m_paymentPending = pending; }
    // The check of the payment fields before a payment is sent.
    static bool paymentIsValid(const DocumentFormValues &values);

private:
    // Sends the document on screen as its save and reads it back; throws what failed.
    QCoro::Task<void> sendSave();
    // Decides the writes of this document left without an answer before `action` with `fields`
    // (empty for a save) goes; false, with the sentences on the error line, when the clerk must
    // look first. A kept write of the same action found not applied goes again as itself, or is
    // replaced by the corrected one.
    QCoro::Task<bool> keptWritesDecided(QString action, Row fields);
    bool paymentsReadable() const;
    // After a close that got no answer, when the back end refuses the edits that a later close
    // saves first: true when the document is closed, shown so, and that close confirmed.
    QCoro::Task<bool> confirmUnansweredClose(QString number);

    DocumentFormDialogState &m_state;
    bool m_paymentPending = false;
    // A close was sent and no answer came: it may have gone through.
    bool m_closeUnanswered = false;
    // Kept writes found not applied and said before a later write: the next one puts them aside.
    QSet<QString> m_toldNotApplied;
};
