/*
 * Builds the payment column on the canvas and redraws it from the shared ClassicPaymentState.
 * Keypad presses go straight into that state, and refresh() reads the amount, the kind of document
 * and the change back out of it, so the labels are never the source of a figure. The constructor
 * ends with a first refresh(); the key handlers do not redraw, so a new amount shows here only
 * once refresh() runs again. The finish button leaves the state alone and just emits
 * finishPressed().
 */
#include "pos/sale/payment/classic_payment_screen_amount.h"

#include "pos/controls/classic/classic_button.h"
#include "pos/controls/classic/classic_canvas.h"
#include "pos/controls/classic/classic_label.h"
#include "pos/models/pos_numbers.h"
#include "pos/sale/payment/classic_payment_look.h"
#include "pos/sale/payment/classic_payment_state.h"

#include <QColor>
#include <QRect>
#include <QStringList>

ClassicPaymentScreenAmount::ClassicPaymentScreenAmount(ClassicCanvas *canvas, ClassicPaymentState *state,
                                                       const PosText &texts)
    : QObject(canvas)
    , m_state(state)
    , m_texts(texts)
{
    ClassicPaymentLook::label(canvas, texts.ui(QStringLiteral("payment")), QRect(760, 91, 175, 20), 12, true,
                              Qt::AlignCenter);
    m_display = ClassicPaymentLook::label(canvas, QString(), QRect(760, 120, 175, 25), 16, false,
                                          Qt::AlignRight | Qt::AlignVCenter);
    m_display->setObjectName(QStringLiteral("payment-amount-display"));
    ClassicLabelStyle style = m_display->style();
    style.background = QColor(Qt::white);
    m_display->setStyle(style);

    const QStringList keys{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                           QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"),
                           QStringLiteral("9"), QStringLiteral("C"), QStringLiteral("0"), QStringLiteral(",")};
    // Three columns and four rows, stepping 60 across and 50 down. For i = 11, the comma, column 2
    // and row 3 give x = 880 and y = 305, so the key ends at x = 935, level with the display's
    // right edge, and at y = 350, just above the finish button at 355. Each lambda copies its key
    // because the local is gone by the time the button is pressed.
    for (int i = 0; i < keys.size(); ++i) {
        const QString key = keys.at(i);
        m_keys.append(ClassicPaymentLook::button(canvas, QStringLiteral("payment-key-") + key, key,
                                                 ClassicPaymentLook::blueSprite,
                                                 QRect(760 + 60 * (i % 3), 155 + 50 * (i / 3), 55, 45), 14,
                                                 [this, key] { m_state->press(key); }));
    }
    ClassicPaymentLook::button(canvas, QStringLiteral("payment-insert-close"), texts.ui(QStringLiteral("insertClose")),
                               ClassicPaymentLook::blueSprite, QRect(760, 355, 175, 45), 17,
                               [this] { Q_EMIT finishPressed(); });
    m_changeCaption = ClassicPaymentLook::label(canvas, texts.ui(QStringLiteral("change")), QRect(760, 414, 175, 24),
                                                16, true, Qt::AlignCenter);
    m_changeCaption->setObjectName(QStringLiteral("payment-change-caption"));
    m_change = ClassicPaymentLook::label(canvas, QString(), QRect(750, 440, 195, 48), 34, true, Qt::AlignCenter);
    m_change->setObjectName(QStringLiteral("payment-change"));
    ClassicLabelStyle changeStyle = m_change->style();
    changeStyle.background = QColor(Qt::white);
    changeStyle.shrinkToFit = true;
    m_change->setStyle(changeStyle);
    refresh();
}

void ClassicPaymentScreenAmount::refresh()
{
    // A no-payment document shows a zero amount and loses its keypad, while the amount held in the
    // state stays untouched. The finish button is not in m_keys and so remains visible.
    const bool noPayment = m_state->document().isNoPaymentDocument();
    const QString shown = noPayment ? PosNumbers::formatCents(0) : m_state->amountText();
    m_display->setText(shown);
    m_display->setAccessibleName(m_texts.ui(QStringLiteral("paymentAmount")) + QLatin1Char(' ') + shown);
    for (ClassicButton *key : std::as_const(m_keys)) {
        key->setVisible(!noPayment);
    }
    // Zero or negative change hides both the caption and the box; their texts are still written,
    // so nothing stale appears when they return.
    const qint64 change = m_state->changeCents();
    m_changeCaption->setVisible(change > 0);
    m_change->setVisible(change > 0);
    m_change->setText(PosNumbers::shownCents(change) + QStringLiteral(" €"));
    m_change->setAccessibleName(m_texts.ui(QStringLiteral("change")) + QLatin1Char(' ') + m_change->text());
}
