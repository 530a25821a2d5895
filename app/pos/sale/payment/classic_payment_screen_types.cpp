/*
 * Lays out two rows of choice buttons on the payment canvas and lights those that match the
 * payment state. A tap changes nothing here: it emits a signal with the button's code, and the
 * listener is left to change the state and call refresh(). Both rows feed one list of choices,
 * which refresh() compares with the state, so the state must outlive this object's use of it.
 */
#include "pos/sale/payment/classic_payment_screen_types.h"

#include "pos/controls/classic/classic_button.h"
#include "pos/controls/classic/classic_canvas.h"
#include "pos/sale/payment/classic_payment_look.h"
#include "pos/sale/payment/classic_payment_state.h"

#include <QRect>
#include <QWidget>

#include <utility>

ClassicPaymentScreenTypes::ClassicPaymentScreenTypes(ClassicCanvas *canvas, const ClassicPaymentState *state,
                                                     const PosText &texts)
    : QObject(canvas)
    , m_state(state)
{
    // The first code is read from the state once, at construction, and the button keeps it
    // afterwards.
    const QList<std::pair<QString, QString>> types{
        {QStringLiteral("simplifiedInvoiceShort"), state->document().terminalDocumentType()},
        {QStringLiteral("creditNoteShort"), QStringLiteral("DB")},
        {QStringLiteral("deliveryNoteShort"), QStringLiteral("TL")},
        {QStringLiteral("transportGuideShort"), QStringLiteral("GT")},
        {QStringLiteral("entryGuideShort"), QStringLiteral("GE")},
        {QStringLiteral("invoiceReceiptShort"), QStringLiteral("RC")},
    };
    // Buttons are 75 wide at a step of 80, which leaves a gap of 5: the third starts at 480 + 160
    // = 640.
    for (int i = 0; i < types.size(); ++i) {
        const QString code = types.at(i).second;
        auto *button = ClassicPaymentLook::button(canvas, QStringLiteral("payment-doctype-") + code,
                                                  texts.ui(types.at(i).first), ClassicPaymentLook::greySprite,
                                                  QRect(480 + 80 * i, 14, 75, 25), 12,
                                                  [this, code] { Q_EMIT documentTypeChosen(code); });
        m_choices.append(Choice{button, code, false});
    }
    const QList<std::pair<QString, QString>> methods{
        {QStringLiteral("cash"), QStringLiteral("N")},
        {QStringLiteral("cheque"), QStringLiteral("C")},
        {QStringLiteral("visa"), QStringLiteral("V")},
        {QStringLiteral("multibanco"), QStringLiteral("M")},
        {QStringLiteral("forecast"), QStringLiteral("VM")},
    };
    for (int i = 0; i < methods.size(); ++i) {
        const QString code = methods.at(i).second;
        const bool isMethod = code != u"VM"; // "Previsão" picks a document type
        auto *button = ClassicPaymentLook::button(
            canvas, isMethod ? QStringLiteral("payment-method-") + code : QStringLiteral("payment-forecast"),
            texts.ui(methods.at(i).first), ClassicPaymentLook::greySprite, QRect(480 + 80 * i, 44, 75, 25), 12,
            [this, code, isMethod] {
                if (isMethod) {
                    Q_EMIT paymentChosen(code);
                } else {
                    Q_EMIT documentTypeChosen(code);
                }
            });
        // The forecast button is stored with isMethod false, so refresh() lights it by document
        // type although it sits in the payment row.
        m_choices.append(Choice{button, code, isMethod});
    }
    // Lights the initial selection, as no signal has been emitted yet.
    refresh();
}

void ClassicPaymentScreenTypes::refresh()
{
    // The two rows are matched independently, so one document type and one method can be lit
    // together; a code without a button lights nothing.
    for (const Choice &choice : std::as_const(m_choices)) {
        const bool selected = choice.isMethod ? m_state->paymentType() == choice.code
                                              : m_state->document().documentType() == choice.code;
        choice.button->setSelected(selected);
    }
}
