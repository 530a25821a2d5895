/*
 * Collects the original document's type, series, number and the credit reason, and writes each
 * into the document part of the shared ClassicPaymentState as the user enters it. The widgets are
 * gathered in m_widgets so that refresh() can show or hide the block as one. Only the type is read
 * back from the state; the three text fields pass their content one way, from field to state.
 */
#include "pos/sale/payment/classic_payment_screen_credit_note.h"

#include "pos/controls/classic/classic_canvas.h"
#include "pos/controls/classic/classic_label.h"
#include "pos/sale/payment/classic_payment_look.h"
#include "pos/sale/payment/classic_payment_state.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRect>
#include <QWidget>

ClassicPaymentScreenCreditNote::ClassicPaymentScreenCreditNote(ClassicCanvas *canvas, ClassicPaymentState *state,
                                                               const PosText &texts)
    : QObject(canvas)
    , m_state(state)
{
    m_widgets.append(ClassicPaymentLook::label(canvas, texts.ui(QStringLiteral("documentType")),
                                               QRect(760, 407, 175, 17), 11, true));
    m_type = new QComboBox(canvas);
    m_type->setObjectName(QStringLiteral("credit-note-original-type"));
    ClassicPaymentLook::place(canvas, m_type, QRect(760, 424, 175, 28), 11);
    m_type->setPlaceholderText(texts.ui(QStringLiteral("selectDocumentType")));
    m_type->addItem(texts.ui(QStringLiteral("originalSalesInvoice")), QStringLiteral("VB"));
    m_type->addItem(texts.ui(QStringLiteral("originalReceipt")), QStringLiteral("RC"));
    // Index -1 means no selection, which lets the placeholder ask for a type instead of presenting
    // the first one as chosen.
    m_type->setCurrentIndex(-1);
    // QComboBox emits activated only for a choice by the user, so the setCurrentIndex() in
    // refresh() does not write back into the state. The state receives the item's data, which
    // stays the same whatever language the visible text is in.
    connect(m_type, &QComboBox::activated, this,
            [this](int index) { m_state->document().setOriginalDocumentType(m_type->itemData(index).toString()); });
    m_widgets.append(m_type);
    m_widgets.append(ClassicPaymentLook::label(canvas, texts.ui(QStringLiteral("series")), QRect(760, 455, 84, 17), 11));
    m_widgets.append(ClassicPaymentLook::label(canvas, texts.ui(QStringLiteral("number")), QRect(850, 455, 85, 17), 11));
    m_series = ClassicPaymentLook::field(canvas, QStringLiteral("credit-note-original-series"), QRect(760, 472, 84, 26));
    m_number = ClassicPaymentLook::field(canvas, QStringLiteral("credit-note-original-number"), QRect(850, 472, 85, 26));
    m_widgets.append(ClassicPaymentLook::label(canvas, texts.ui(QStringLiteral("reason")), QRect(760, 501, 175, 17), 11,
                                               true));
    m_reason = ClassicPaymentLook::field(canvas, QStringLiteral("credit-note-reason"), QRect(760, 520, 175, 45));
    m_widgets << m_series << m_number << m_reason;
    // textChanged also fires on setText(), unlike textEdited, so filling these fields from code
    // would update the state as well.
    connect(m_series, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_state->document().setOriginalSeries(text); });
    connect(m_number, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_state->document().setOriginalNumber(text); });
    connect(m_reason, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_state->document().setCreditReason(text); });
    refresh();
}

void ClassicPaymentScreenCreditNote::refresh()
{
    const bool shown = m_state->document().isCreditNote();
    // A widget added to this block must also be appended to m_widgets, or it stays visible for
    // other documents.
    for (QWidget *widget : std::as_const(m_widgets)) {
        widget->setVisible(shown);
    }
    const QString chosen = m_state->document().originalDocumentType();
    // An empty type clears the selection without a lookup. A type that is not among the items also
    // ends as no selection, because findData() then returns -1.
    m_type->setCurrentIndex(chosen.isEmpty() ? -1 : m_type->findData(chosen));
}
