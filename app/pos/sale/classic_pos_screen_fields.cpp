/*
 * Builds the four entry fields on the canvas and keeps them a mirror of the keypad, which holds
 * the active field and the values. Taps reach the keypad through selectField and typed reference
 * text through setReference; the keypad's changed signal leads to refresh, which redraws captions,
 * boxes and the reference input. The hint is separate state: selectField shows it and a
 * single-shot timer takes it away. Captions and hints have no words until setTexts has run.
 */
#include "pos/sale/classic_pos_screen_fields.h"

#include "core/texts/pos_text.h"
#include "pos/controls/classic/classic_canvas.h"
#include "pos/controls/classic/classic_keypad.h"
#include "pos/controls/classic/classic_label.h"
#include "pos/controls/classic/classic_text_button.h"

#include <QLineEdit>

namespace {

// The enumerator values index m_captions, m_boxes and m_longCaptions, so they have to run from 0
// to 3 in this order. setTexts walks the same arrays by plain position, and refresh takes index 3
// to be the field without a box.
constexpr std::array<ClassicField, 4> allFields{ClassicField::quantity, ClassicField::value, ClassicField::discount,
                                               ClassicField::reference};

// Top left corner of a field's caption. Caption and box are 35 + 50 wide, so quantity covers x 285
// to 370 and value starts 5 further on, at 375.
QPointF fieldOrigin(ClassicField field)
{
    switch (field) {
    case ClassicField::quantity:
        return {285, 14};
    case ClassicField::value:
        return {375, 14};
    case ClassicField::discount:
        return {285, 44};
    case ClassicField::reference:
        return {375, 44};
    }
    return {};
}

QString fieldName(ClassicField field)
{
    switch (field) {
    case ClassicField::quantity:
        return QStringLiteral("quantity");
    case ClassicField::value:
        return QStringLiteral("value");
    case ClassicField::discount:
        return QStringLiteral("discount");
    case ClassicField::reference:
        return QStringLiteral("reference");
    }
    return {};
}

} // namespace

// The canvas is the QObject parent and deletes this object; the keypad is only pointed to and must
// stay alive as long as the fields can be tapped.
ClassicPosScreenFields::ClassicPosScreenFields(ClassicCanvas *canvas, ClassicKeypad *keypad)
    : QObject(canvas)
    , m_keypad(keypad)
{
    ClassicLabelStyle captionStyle;
    captionStyle.size = 12;
    captionStyle.bold = true;
    captionStyle.alignment = Qt::AlignCenter;
    captionStyle.shrinkToFit = true; // a word a fraction too wide gets smaller, never cut
    ClassicLabelStyle boxStyle;
    boxStyle.size = 12;
    boxStyle.bold = true;
    boxStyle.alignment = Qt::AlignRight | Qt::AlignVCenter;
    boxStyle.background = QColor(Qt::white);

    for (ClassicField field : allFields) {
        const auto index = static_cast<std::size_t>(field);
        const QPointF origin = fieldOrigin(field);
        auto *caption = new ClassicTextButton;
        caption->setObjectName(QStringLiteral("caption-") + fieldName(field));
        caption->setStyle(captionStyle);
        caption->setCheckable(true);
        canvas->place(caption, {origin.x(), origin.y(), 35, 25});
        m_captions[index] = caption;
        // Reference gets no button box: the line edit below takes that place, at x 375 + 35 = 410.
        // m_boxes has three entries, so index 3 must not reach the assignment at the end of the
        // loop.
        if (field == ClassicField::reference) {
            // The caption reads a barcode instead of choosing the field.
            caption->setAction([this] { Q_EMIT barcodeRequested(); });
            continue;
        }
        caption->setAction([this, field] { selectField(field); });
        auto *box = new ClassicTextButton;
        box->setObjectName(QStringLiteral("field-") + fieldName(field));
        box->setStyle(boxStyle);
        box->setAction([this, field] { selectField(field); });
        canvas->place(box, {origin.x() + 35, origin.y(), 50, 25});
        m_boxes[index] = box;
    }

    m_reference = new QLineEdit;
    m_reference->setObjectName(QStringLiteral("reference-input"));
    m_reference->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: none; border-radius: 3px; }"));
    m_reference->setInputMethodHints(Qt::ImhNoPredictiveText);
    canvas->place(m_reference, {410, 44, 50, 25}, 12.0, true);
    // textEdited fires for the user's edits but not for setText, so text that refresh writes into
    // the input does not come back to the keypad as new typing.
    connect(m_reference, &QLineEdit::textEdited, m_keypad, &ClassicKeypad::setReference);
    connect(m_reference, &QLineEdit::returnPressed, this, &ClassicPosScreenFields::referenceSubmitted);

    m_hintLabel = new ClassicLabel;
    m_hintLabel->setObjectName(QStringLiteral("field-hint"));
    ClassicLabelStyle hintStyle;
    hintStyle.size = 11;
    hintStyle.bold = true;
    hintStyle.alignment = Qt::AlignCenter;
    hintStyle.colour = Qt::white;
    hintStyle.background = QColor(0x26, 0x32, 0x3d);
    m_hintLabel->setStyle(hintStyle);
    m_hintLabel->hide();
    canvas->place(m_hintLabel, {300, 74, 160, 20});

    m_hintTimer.setSingleShot(true);
    m_hintTimer.setInterval(hintMs);
    connect(&m_hintTimer, &QTimer::timeout, this, [this] { showHint(std::nullopt); });
    connect(m_keypad, &ClassicKeypad::changed, this, &ClassicPosScreenFields::refresh);
    // Comes last because refresh dereferences the captions, the boxes and the line edit.
    refresh();
}

void ClassicPosScreenFields::setTexts(const PosText &text)
{
    // Both lists follow the order of allFields. The value field takes its caption from valueShort
    // but its long name from price.
    const std::array<QString, 4> shortKeys{QStringLiteral("quantityShort"), QStringLiteral("valueShort"),
                                           QStringLiteral("discountShort"), QStringLiteral("referenceShort")};
    const std::array<QString, 4> longKeys{QStringLiteral("quantity"), QStringLiteral("price"),
                                          QStringLiteral("discountPercent"), QStringLiteral("reference")};
    m_keypadCaption = text.ui(QStringLiteral("keypad"));
    m_hintTemplate = text.ui(QStringLiteral("labelValue"));
    m_selectCaption = text.ui(QStringLiteral("select"));
    for (std::size_t i = 0; i < allFields.size(); ++i) {
        m_longCaptions[i] = text.ui(longKeys[i]);
        m_captions[i]->setShownText(text.ui(shortKeys[i]));
        m_captions[i]->setAccessibleName(m_selectCaption + u' ' + m_longCaptions[i]);
    }
}

QString ClassicPosScreenFields::longCaption(ClassicField field) const
{
    return m_longCaptions.at(static_cast<std::size_t>(field));
}

// With select false the keypad keeps its active field and just the hint changes. With the template
// "{label}: {value}", the words "Keypad" and "Quantity" give "Keypad: Quantity".
void ClassicPosScreenFields::selectField(ClassicField field, bool select)
{
    if (select) {
        m_keypad->select(field);
    }
    // An earlier hint may still be counting down; restarting the timer gives the new one its full
    // 1400 ms.
    m_hintTimer.stop();
    showHint(PosText::fill(m_hintTemplate, {{QStringLiteral("label"), m_keypadCaption},
                                            {QStringLiteral("value"), longCaption(field)}}));
    m_hintTimer.start();
}

// The one place that writes m_hint, so the stored value, the label's text and its visibility stay
// in step.
void ClassicPosScreenFields::showHint(std::optional<QString> hint)
{
    m_hint = std::move(hint);
    m_hintLabel->setText(m_hint.value_or(QString()));
    m_hintLabel->setAccessibleDescription(m_hint.value_or(QString()));
    m_hintLabel->setVisible(m_hint.has_value());
}

void ClassicPosScreenFields::refresh()
{
    for (ClassicField field : allFields) {
        const auto index = static_cast<std::size_t>(field);
        const bool active = m_keypad->active() == field;
        m_captions[index]->setChecked(active);
        // The initialiser runs before the condition, so for reference (index 3) it falls back to
        // index 0 to stay inside the array, and the condition then skips the body.
        if (ClassicTextButton *box = m_boxes[index < 3 ? index : 0]; index < 3) {
            ClassicLabelStyle style = box->style();
            style.frame = active;
            box->setStyle(style);
            box->setShownText(m_keypad->value(field));
        }
    }
    const QString reference = m_keypad->value(ClassicField::reference);
    // setText moves the cursor to the end and drops the selection, so it runs only when the texts
    // differ; otherwise someone typing in the middle of a reference would lose their place.
    if (m_reference->text() != reference) {
        m_reference->setText(reference);
    }
}
