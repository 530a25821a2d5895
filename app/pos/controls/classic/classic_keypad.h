#pragma once

#include "platform/app_export.h"
#include "pos/controls/classic/classic_field.h"

#include <QObject>
#include <QString>

#include <array>

// The entry model of the sale keypad: four texts with "," as the decimal mark (a second "," kept
// as typed, so that the entry is refused rather than read as another number), the active field
// and the field the multiplication key returns to. Every accepted change emits changed() once;
// a refused key emits nothing.
class APP_EXPORT ClassicKeypad : public QObject
{
    Q_OBJECT
public:
    static constexpr int maxDigits = 9;
    static constexpr int maxDecimals = 2;

    explicit ClassicKeypad(QObject *parent = nullptr);

    QString value(ClassicField field) const;
    ClassicField active() const { return m_active; }
    ClassicField previous() const { return m_previous; }

    // "C", "backspace", "," or a single digit; anything else is ignored.
    void press(const QString &key);
    void select(ClassicField field);
    ClassicField multiplyTarget();
    ClassicField selectNextForMesaZero();
    void setReference(const QString &text);
    void clear();

Q_SIGNALS:
    void changed();

private:
    static QString withDigit(ClassicField field, const QString &text, QChar digit, bool *accepted);
    QString &text(ClassicField field);

    ClassicField m_active = ClassicField::quantity;
    ClassicField m_previous = ClassicField::quantity;
    std::array<QString, 4> m_values;
};
