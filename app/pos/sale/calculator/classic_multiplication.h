#pragma once

#include "platform/app_export.h"
#include "pos/controls/classic/classic_keypad.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// The calculator behind the "*" key: a fresh keypad whose quantity is the shown number, a
// pending left operand and a flag that makes the next key start a new number.
class APP_EXPORT ClassicMultiplication : public QObject
{
    Q_OBJECT
public:
    // The keys of the grid, in their order (three columns).
    static QStringList keys();

    // Presses every character of `seed` into the fresh keypad.
    explicit ClassicMultiplication(const QString &seed, QObject *parent = nullptr);

    // One key of the grid: a digit, ",", "C", "⌫", "×" or "=".
    void press(const QString &key);

    // The keypad's quantity text (may be empty).
    QString quantity() const { return m_keypad.value(ClassicField::quantity); }
    // The quantity, or "0" when it is empty.
    QString display() const;
    // The pending operand followed by " ×" ("2,0 ×"), or empty.
    QString operandLine() const;

Q_SIGNALS:
    void changed();

private:
    double current() const;
    void equals();

    ClassicKeypad m_keypad;
    std::optional<double> m_operand;
    bool m_fresh = false;
};
