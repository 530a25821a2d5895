/*
 * Shows the customer either as three editable fields or as plain text, depending on whether the
 * shared ClassicPaymentState holds a customer. Both sets of widgets are created once, on partly
 * the same area, and refresh() switches between them. Typing goes into the state's customer part;
 * submitting or leaving the tax id only emits taxIdCheckWanted(), and the lookup itself is left to
 * the receiver. offsetFor() tells the blocks below how far to move for the current form.
 */
#include "pos/sale/payment/classic_payment_screen_customer.h"

#include "core/texts/tax_id_name.h"
#include "pos/controls/classic/classic_canvas.h"
#include "pos/controls/classic/classic_label.h"
#include "pos/sale/payment/classic_payment_look.h"
#include "pos/sale/payment/classic_payment_state.h"

#include <QEvent>
#include <QLineEdit>
#include <QRect>
#include <QWidget>

ClassicPaymentScreenCustomer::ClassicPaymentScreenCustomer(ClassicCanvas *canvas, ClassicPaymentState *state,
                                                           const PosText &texts)
    : QObject(canvas)
    , m_canvas(canvas)
    , m_state(state)
{
    const QString taxIdName = TaxIdName::of(texts, state->customer().companyCountry());
    ClassicPaymentLook::label(canvas, taxIdName, QRect(494, 91, 234, 20), 12, true, Qt::AlignCenter);
    m_nameCaption = ClassicPaymentLook::label(canvas, texts.ui(QStringLiteral("name")), QRect(494, 151, 234, 20), 12,
                                              true, Qt::AlignCenter);
    m_emailCaption = ClassicPaymentLook::label(canvas, texts.ui(QStringLiteral("email")), QRect(494, 210, 234, 20), 12,
                                               true, Qt::AlignCenter);
    m_taxId = ClassicPaymentLook::field(canvas, QStringLiteral("payment-tax-id-input"), QRect(494, 119, 220, 28));
    m_taxId->setAccessibleName(taxIdName);
    m_name = ClassicPaymentLook::field(canvas, QStringLiteral("payment-name-input"), QRect(494, 178, 220, 28));
    m_name->setAccessibleName(texts.ui(QStringLiteral("name")));
    m_email = ClassicPaymentLook::field(canvas, QStringLiteral("payment-email-input"), QRect(494, 237, 220, 28));
    m_email->setAccessibleName(texts.ui(QStringLiteral("email")));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_taxIdText = ClassicPaymentLook::label(canvas, QString(), QRect(494, 120, 220, 25), 14, true);
    m_taxIdText->setObjectName(QStringLiteral("payment-tax-id-text"));
    // Name and e-mail take at most two lines, the second cut with an ellipsis; their boxes
    // are as tall as two lines so the second is never clipped.
    m_nameText = ClassicPaymentLook::label(canvas, QString(), QRect(494, 151, 234, 33), 14);
    m_nameText->setObjectName(QStringLiteral("payment-name-text"));
    m_emailText = ClassicPaymentLook::label(canvas, QString(), QRect(494, 207, 220, 28), 12);
    m_emailText->setObjectName(QStringLiteral("payment-email-text"));
    // Both texts are aligned to the top, so a one-line value sits directly under what is above it
    // rather than floating in the middle of its two-line box.
    for (ClassicLabel *text : {m_nameText, m_emailText}) {
        ClassicLabelStyle style = text->style();
        style.wrap = true;
        style.maxLines = 2;
        style.alignment = Qt::AlignLeft | Qt::AlignTop;
        text->setStyle(style);
    }

    // textEdited fires for typing but not for setText(), so values that refresh() puts into the
    // fields are not reported back as edits by the user.
    connect(m_taxId, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_state->customer().taxIdChanged(text); });
    connect(m_taxId, &QLineEdit::returnPressed, this, &ClassicPaymentScreenCustomer::taxIdCheckWanted);
    // QLineEdit has no signal for plain loss of focus, so eventFilter() watches the field for it.
    m_taxId->installEventFilter(this);
    connect(m_name, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_state->customer().setCustomerName(text); });
    connect(m_email, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_state->customer().setCustomerEmail(text); });
    refresh();
}

// The offsets follow from the heights above the next heading, which stands at y = 211 plus the
// offset. Without a customer the e-mail field ends at 237 + 28 = 265 and the heading lands at 271.
// With an e-mail text ending at 207 + 28 = 235 it lands at 240. With the name alone, ending at 151
// + 33 = 184, it stays at 211. Moving a widget in this block means checking these numbers again.
int ClassicPaymentScreenCustomer::offsetFor(const ClassicPaymentState &state)
{
    if (!state.customer().customer()) {
        return 60;
    }
    return state.customer().showCustomerEmail() ? 29 : 0;
}

// Enter followed by leaving the field emits the signal twice for the same text, and focus is also
// lost when the window is deactivated, so receivers must cope with repeats. The event is passed
// on, not swallowed, so the line edit still does its own focus handling.
bool ClassicPaymentScreenCustomer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_taxId && event->type() == QEvent::FocusOut) {
        Q_EMIT taxIdCheckWanted();
    }
    return QObject::eventFilter(watched, event);
}

void ClassicPaymentScreenCustomer::refresh()
{
    const bool known = m_state->customer().customer().has_value();
    ClassicPaymentLook::syncText(m_taxId, m_state->customer().taxId());
    ClassicPaymentLook::syncText(m_name, m_state->customer().customerName());
    ClassicPaymentLook::syncText(m_email, m_state->customer().customerEmail());
    m_taxId->setVisible(!known);
    m_name->setVisible(!known);
    m_email->setVisible(!known);
    m_nameCaption->setVisible(!known);
    m_taxIdText->setVisible(known);
    m_nameText->setVisible(known);
    m_taxIdText->setText(m_state->customer().taxId());
    m_nameText->setText(m_state->customer().customerName());
    const bool email = m_state->customer().showCustomerEmail();
    m_emailText->setVisible(email);
    m_emailText->setText(m_state->customer().customerEmail());
    m_emailCaption->setVisible(!known || email);
    // The one e-mail caption serves both forms: at 210 it heads the input field at 237, at 180 it
    // heads the plain text at 207.
    ClassicPaymentLook::place(m_canvas, m_emailCaption, QRect(494, known ? 180 : 210, 234, 20));
}
