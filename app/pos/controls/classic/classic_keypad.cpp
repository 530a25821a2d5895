/*
 * Turns key presses into edits of the active field's text. press() builds the next text, checks it
 * and stores it, so a refused key leaves the field as it was. The texts stay strings here; a
 * number is read just to hold a discount to 100. select() moves both the active field and the one
 * to return to, while multiplyTarget() moves the active field alone, and that difference makes its
 * toggle work.
 */
#include "pos/controls/classic/classic_keypad.h"

#include "pos/models/pos_numbers.h"

#include <QStringList>

namespace {

// Value and discount keep at most two decimals, ",5" is "0,5"; a text with a second "," stays as
// typed ("12,3,4"), which is no number and is refused where it is used, never read as 12,34.
QString normalised(const QString &text)
{
    const int comma = text.indexOf(u',');
    if (comma < 0 || text.count(u',') > 1) {
        return text;
    }
    QString whole = text.left(comma);
    if (whole.isEmpty()) {
        whole = QStringLiteral("0");
    }
    QString decimals = text.mid(comma + 1);
    decimals.remove(u',');
    // "12,345" becomes "12,34": extra decimals are cut, not rounded.
    return whole + u',' + decimals.left(ClassicKeypad::maxDecimals);
}

// A text the reader cannot read is no discount above 100.
bool aboveWholeDiscount(const QString &text)
{
    const std::optional<ExactDecimal> number = PosNumbers::readAmount(text);
    return number && *number > ExactDecimal(100, 0);
}

} // namespace

ClassicKeypad::ClassicKeypad(QObject *parent)
    : QObject(parent)
{
}

QString ClassicKeypad::value(ClassicField field) const
{
    return m_values.at(static_cast<std::size_t>(field));
}

QString &ClassicKeypad::text(ClassicField field)
{
    return m_values[static_cast<std::size_t>(field)];
}

QString ClassicKeypad::withDigit(ClassicField field, const QString &text, QChar digit, bool *accepted)
{
    QString current = text;
    // A lone zero is replaced by the next digit, so "0" then "5" gives "5", not "05".
    if (field == ClassicField::quantity && current == u"0") {
        current.clear();
    }
    const int comma = current.indexOf(u',');
    const bool asTyped = current.count(u',') > 1;
    // The length limit counts commas as well as digits. "1,25" has 4 - 1 - 1 = 2 decimals and
    // takes no more; a text with two commas is exempt from the decimal check but not from the
    // length limit.
    if (current.size() >= maxDigits || (!asTyped && comma >= 0 && current.size() - comma - 1 >= maxDecimals)) {
        *accepted = false;
        return text;
    }
    current.append(digit);
    if (field == ClassicField::value || field == ClassicField::discount) {
        current = normalised(current);
    }
    *accepted = true;
    return current;
}

void ClassicKeypad::press(const QString &key)
{
    const QString current = value(m_active);
    QString next;
    if (key == u"C") {
        next.clear();
    } else if (key == u"backspace") {
        // An empty text stays empty, and changed() is still emitted.
        next = current.left(current.size() - 1);
    } else if (key == u",") {
        if (m_active == ClassicField::reference) {
            return;
        }
        // A second comma is shown as typed: the entry is then refused, never read otherwise.
        next = current.isEmpty() ? QStringLiteral("0,") : current + u',';
    } else if (key.size() == 1 && key.at(0) >= u'0' && key.at(0) <= u'9') {
        bool accepted = false;
        next = withDigit(m_active, current, key.at(0), &accepted);
        if (!accepted) {
            return;
        }
    } else {
        return;
    }
    // Checked on the finished text before it is stored: "100" followed by "5" would read 1005, so
    // the key is dropped and "100" stays.
    if (m_active == ClassicField::discount && aboveWholeDiscount(next)) {
        return;
    }
    text(m_active) = next;
    Q_EMIT changed();
}

void ClassicKeypad::select(ClassicField field)
{
    m_active = field;
    m_previous = field;
    Q_EMIT changed();
}

ClassicField ClassicKeypad::multiplyTarget()
{
    if (value(ClassicField::quantity).isEmpty()) {
        text(ClassicField::quantity) = QStringLiteral("1");
    }
    // From quantity, the first call goes to value and the second back to quantity. If value itself
    // was chosen through select(), it is also the field to return to, so the call stays there.
    m_active = m_active == ClassicField::value ? m_previous : ClassicField::value;
    Q_EMIT changed();
    return m_active;
}

ClassicField ClassicKeypad::selectNextForMesaZero()
{
    ClassicField next = ClassicField::quantity;
    switch (m_active) {
    case ClassicField::quantity:
        next = ClassicField::value;
        break;
    case ClassicField::value:
        next = ClassicField::discount;
        break;
    case ClassicField::discount:
    case ClassicField::reference:
        next = ClassicField::quantity;
        break;
    }
    // select() also resets the field to return to and emits changed(), so nothing more is emitted
    // here.
    select(next);
    return next;
}

void ClassicKeypad::setReference(const QString &text)
{
    this->text(ClassicField::reference) = text;
    Q_EMIT changed();
}

void ClassicKeypad::clear()
{
    // The texts are emptied, but the active field and the one to return to are kept.
    for (QString &text : m_values) {
        text.clear();
    }
    Q_EMIT changed();
}
