/*
 * Lays out the seller, warehouse, notes and discount controls and links them to the shared
 * ClassicPaymentState. Choices and typed discounts are stored in the state's extras at once,
 * whereas the notes box and the execute button only emit notesPressed() and discountPressed() for
 * others to act on. refresh() moves the whole block by the given offset, refills both lists from
 * the state and hides notes and discounts for credit notes.
 */
#include "pos/sale/payment/classic_payment_screen_extras.h"

#include "platform/ui/field_sentence.h"
#include "pos/controls/classic/classic_button.h"
#include "pos/controls/classic/classic_canvas.h"
#include "pos/controls/classic/classic_label.h"
#include "pos/sale/payment/classic_payment_look.h"
#include "pos/sale/payment/classic_payment_state.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <QWidget>

ClassicPaymentScreenExtras::ClassicPaymentScreenExtras(ClassicCanvas *canvas, ClassicPaymentState *state,
                                                       const PosText &texts)
    : QObject(canvas)
    , m_canvas(canvas)
    , m_state(state)
{
    m_sellerCaption = ClassicPaymentLook::label(canvas, texts.ui(QStringLiteral("seller")), QRect());
    m_sellers = new QComboBox(canvas);
    m_sellers->setObjectName(QStringLiteral("payment-seller"));
    m_sellers->setPlaceholderText(texts.ui(QStringLiteral("seller")));
    m_sellerText = ClassicPaymentLook::label(canvas, QString(), QRect(), 14);
    m_sellerText->setObjectName(QStringLiteral("payment-seller-text"));
    m_warehouseCaption = ClassicPaymentLook::label(canvas, texts.ui(QStringLiteral("warehouse")), QRect());
    m_warehouses = new QComboBox(canvas);
    m_warehouses->setObjectName(QStringLiteral("payment-warehouse"));
    m_warehouses->setPlaceholderText(texts.ui(QStringLiteral("warehouse")));
    // The item's data goes to the state, not its text, because the text shown is only the part of
    // the seller's value before the "@". The same pattern serves the warehouses, whose data is the
    // code.
    connect(m_sellers, &QComboBox::activated, this, [this](int index) {
        if (!m_filling) {
            m_state->extras().chooseSeller(index < 0 ? QString() : m_sellers->itemData(index).toString());
        }
    });
    connect(m_warehouses, &QComboBox::activated, this, [this](int index) {
        if (!m_filling) {
            m_state->extras().chooseWarehouse(index < 0 ? QString() : m_warehouses->itemData(index).toString());
        }
    });

    const QString notes = texts.ui(QStringLiteral("notes"));
    m_notesCaption = ClassicPaymentLook::label(canvas, notes, QRect(), 12, true, Qt::AlignCenter);
    auto *box = new QPushButton(canvas);
    box->setObjectName(QStringLiteral("payment-notes"));
    // The button has no text of its own, so this name is what a screen reader announces.
    box->setAccessibleName(notes);
    box->setStyleSheet(QStringLiteral("QPushButton { background: white; border: none; border-radius: 5px; }"));
    m_notes = box;
    connect(m_notes, &QAbstractButton::clicked, this, &ClassicPaymentScreenExtras::notesPressed);

    m_discountCaption =
        ClassicPaymentLook::label(canvas, texts.ui(QStringLiteral("discounts")), QRect(), 12, true, Qt::AlignCenter);
    m_percentSign = ClassicPaymentLook::label(canvas, QStringLiteral("%"), QRect());
    m_euroSign = ClassicPaymentLook::label(canvas, QStringLiteral("€"), QRect());
    m_percent = ClassicPaymentLook::field(canvas, QStringLiteral("discount-percent"), QRect(), 12);
    m_value = ClassicPaymentLook::field(canvas, QStringLiteral("discount-value"), QRect(), 12);
    for (QLineEdit *field : {m_percent, m_value}) {
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        FieldSentence::clearOnEdit(field);
    }
    // textEdited ignores setText(), so the values refresh() puts into the two discount fields do
    // not come back as user input.
    connect(m_percent, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_state->extras().setDiscountPercent(text); });
    connect(m_value, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_state->extras().setDiscountValue(text); });
    m_execute = ClassicPaymentLook::button(canvas, QStringLiteral("discount-execute"), texts.ui(QStringLiteral("execute")),
                                           ClassicPaymentLook::greySprite, QRect(), 10,
                                           [this] { Q_EMIT discountPressed(); });
    // Everything above was created with an empty rectangle; this call gives the first real layout,
    // at the offset used without a customer.
    refresh(60);
}

// Keeps what stands before the first "@": "ana@shop" becomes "ana", and a value without "@" is
// returned whole.
QString ClassicPaymentScreenExtras::sellerShown(const QString &value)
{
    return value.section(QLatin1Char('@'), 0, 0);
}

// Compares the full values kept as item data, since the shortened texts could be equal for two
// sellers: "ana@a" and "ana@b" both read "ana". The items are replaced only when the list differs,
// and the selection is set every time. A chosen seller who is not in the list leaves the box
// without a selection.
void ClassicPaymentScreenExtras::fillSellers()
{
    const QStringList sellers = m_state->extras().sellers();
    QStringList shown;
    for (int i = 0; i < m_sellers->count(); ++i) {
        shown.append(m_sellers->itemData(i).toString());
    }
    if (shown != sellers) {
        m_sellers->clear();
        for (const QString &seller : sellers) {
            m_sellers->addItem(sellerShown(seller), seller);
        }
    }
    m_sellers->setCurrentIndex(m_sellers->findData(m_state->extras().chosenSeller()));
}

void ClassicPaymentScreenExtras::fillWarehouses()
{
    const auto &map = m_state->extras().warehouses();
    // Sizes are compared first, so map.at(i) stays in range and the loop does not run at all when
    // the counts differ. Code and label both count, so a renamed warehouse rebuilds the list even
    // though its code is unchanged.
    bool same = m_warehouses->count() == map.size();
    for (int i = 0; same && i < map.size(); ++i) {
        same = m_warehouses->itemData(i).toString() == map.at(i).first && m_warehouses->itemText(i) == map.at(i).second;
    }
    if (!same) {
        m_warehouses->clear();
        for (const auto &[code, label] : map) {
            m_warehouses->addItem(label, code);
        }
    }
    const QString chosenWarehouse = m_state->extras().chosenWarehouse();
    // An empty code stands for no warehouse chosen and is not looked up, so the placeholder shows.
    m_warehouses->setCurrentIndex(chosenWarehouse.isEmpty() ? -1 : m_warehouses->findData(chosenWarehouse));
    // With no warehouses to choose from, the box stays visible but cannot be opened.
    m_warehouses->setEnabled(!map.isEmpty());
}

// d is added to every y and never to x, so the block moves down as one. With d = 60 the seller row
// lands at y = 298 and the discount fields at 487.
void ClassicPaymentScreenExtras::refresh(int d)
{
    const auto at = [this](QWidget *widget, int x, int y, int w, int h, std::optional<double> font = std::nullopt) {
        ClassicPaymentLook::place(m_canvas, widget, QRect(x, y, w, h), font);
    };
    at(m_sellerCaption, 494, 243 + d, 65, 20);
    at(m_sellers, 559, 238 + d, 165, 24, 12);
    at(m_sellerText, 559, 238 + d, 165, 24);
    at(m_warehouseCaption, 494, 268 + d, 65, 20);
    at(m_warehouses, 559, 263 + d, 165, 24, 12);
    at(m_notesCaption, 494, 317 + d, 234, 20);
    at(m_notes, 499, 336 + d, 230, 55);
    at(m_discountCaption, 494, 402 + d, 234, 20);
    at(m_percentSign, 489, 434 + d, 15, 18);
    at(m_percent, 505, 427 + d, 50, 27, 12);
    at(m_euroSign, 557, 434 + d, 12, 18);
    at(m_value, 569, 427 + d, 50, 27, 12);
    at(m_execute, 623, 427 + d, 75, 17);

    // Raised around both refills so that the activated handlers cannot store a choice while the
    // items are being replaced.
    m_filling = true;
    fillSellers();
    fillWarehouses();
    m_filling = false;
    // The box and the plain text occupy the same place, so exactly one of them is shown. Without a
    // list of sellers, the chosen one appears as text that cannot be changed here.
    const bool listed = !m_state->extras().sellers().isEmpty();
    m_sellers->setVisible(listed);
    m_sellerText->setVisible(!listed);
    m_sellerText->setText(sellerShown(m_state->extras().chosenSeller()));
    m_sellerCaption->setVisible(m_state->customer().showCustomerEmail());

    const bool creditNote = m_state->document().isCreditNote();
    // The element type is spelled out because the list mixes labels, line edits and buttons, from
    // which the compiler could not deduce a common type. Hiding the discount fields does not clear
    // the discount in the state; the two syncs below run for credit notes as well.
    for (QWidget *widget : std::initializer_list<QWidget *>{m_notesCaption, m_notes, m_discountCaption, m_percentSign,
                                                            m_euroSign, m_percent, m_value, m_execute}) {
        widget->setVisible(!creditNote);
    }
    ClassicPaymentLook::syncText(m_percent, m_state->extras().discountPercent());
    ClassicPaymentLook::syncText(m_value, m_state->extras().discountValue());
}
