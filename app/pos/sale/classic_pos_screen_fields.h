#pragma once

#include "platform/app_export.h"
#include "pos/controls/classic/classic_field.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <optional>

class ClassicCanvas;
class ClassicKeypad;
class ClassicLabel;
class ClassicTextButton;
class PosText;
class QLineEdit;

// The four entry fields of the sale screen (quantity, value, discount, reference) and the
// field hint. Shows the keypad's texts; taps on captions and boxes choose the field.
class APP_EXPORT ClassicPosScreenFields : public QObject
{
    Q_OBJECT
public:
    static constexpr int hintMs = 1400;

    ClassicPosScreenFields(ClassicCanvas *canvas, ClassicKeypad *keypad);

    void setTexts(const PosText &text);
    // Shows the hint naming the field; with `select`, makes it the active field first.
    void selectField(ClassicField field, bool select = true);
    std::optional<QString> hint() const { return m_hint; }
    QLineEdit *referenceInput() const { return m_reference; }

Q_SIGNALS:
    void referenceSubmitted();
    void barcodeRequested();

private:
    void refresh();
    void showHint(std::optional<QString> hint);
    QString longCaption(ClassicField field) const;

    ClassicKeypad *m_keypad;
    std::array<ClassicTextButton *, 4> m_captions{};
    std::array<ClassicTextButton *, 3> m_boxes{};
    QLineEdit *m_reference;
    ClassicLabel *m_hintLabel;
    std::optional<QString> m_hint;
    QTimer m_hintTimer;
    std::array<QString, 4> m_longCaptions;
    QString m_hintTemplate; // "{label}: {value}" in the screen's language
    QString m_keypadCaption;
    QString m_selectCaption;
};
