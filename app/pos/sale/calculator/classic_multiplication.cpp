/*
 * Runs one multiplication on top of a keypad: digits go into the keypad, "×" copies the shown
 * number into the pending operand, and "=" puts the product in its place. Grid keys come in
 * through press(), which emits changed() at the end even when the key altered nothing. After "×"
 * or a completed "=" the old number stays visible until the next digit, comma, "C" or backspace
 * clears it.
 */
#include "pos/sale/calculator/classic_multiplication.h"

#include "pos/models/pos_numbers.h"

#include <cmath>

namespace {
const QString timesKey = QStringLiteral("×");
const QString backspaceKey = QStringLiteral("⌫");

// The keypad takes at most this many characters: a longer whole part would be cut silently.
constexpr int multiplicationMaxWholeDigits = ClassicKeypad::maxDigits;
} // namespace

QStringList ClassicMultiplication::keys()
{
    return {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
            QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("C"),
            QStringLiteral("0"), QStringLiteral(","), timesKey,           backspaceKey,        QStringLiteral("=")};
}

ClassicMultiplication::ClassicMultiplication(const QString &seed, QObject *parent)
    : QObject(parent)
{
    for (const QChar c : seed) {
        m_keypad.press(QString(c));
    }
}

QString ClassicMultiplication::display() const
{
    const QString text = quantity();
    return text.isEmpty() ? QStringLiteral("0") : text;
}

QString ClassicMultiplication::operandLine() const
{
    if (!m_operand) {
        return {};
    }
    // Fifteen significant digits keep binary rounding noise out of the text. A whole 12 becomes
    // "12,0 ×"; exponent text gets no ".0", which would not be a number after an exponent.
    QString text = QString::number(*m_operand, 'g', 15);
    if (!text.contains(u'.') && !text.contains(u'e')) {
        text += QStringLiteral(".0");
    }
    text.replace(u'.', u',');
    return text + QStringLiteral(" ×");
}

double ClassicMultiplication::current() const
{
    return PosNumbers::parseMoney(quantity());
}

void ClassicMultiplication::press(const QString &key)
{
    if (key == timesKey) {
        m_operand = current();
        m_fresh = true;
    } else if (key == u"=") {
        equals();
    } else {
        // The clearing comes before the key is handled, so backspace right after "×" or "=" drops
        // the whole number, not its last digit.
        if (m_fresh) {
            m_keypad.clear();
            m_fresh = false;
        }
        if (key == u"C") {
            m_operand.reset();
        }
        m_keypad.press(key == backspaceKey ? QStringLiteral("backspace") : key);
    }
    Q_EMIT changed();
}

void ClassicMultiplication::equals()
{
    if (!m_operand) {
        return;
    }
    const double product = *m_operand * current();
    // An infinite or undefined product leaves both the number and the operand as they were.
    if (!std::isfinite(product)) {
        return;
    }
    // 1.5 times 3 gives "4.500", is trimmed to "4.5" and typed back as "4,5"; 2 times 3 gives
    // "6.000" and loses its point too.
    QString text = QString::number(product, 'f', 3);
    const qsizetype point = text.indexOf(u'.');
    if ((point < 0 ? text.size() : point) > multiplicationMaxWholeDigits) {
        return; // the keypad would keep only the first digits: a wrong number, not a shorter one
    }
    if (point >= 0) {
        while (text.endsWith(u'0')) {
            text.chop(1);
        }
        if (text.endsWith(u'.')) {
            text.chop(1);
        }
    }
    text.replace(u'.', u',');
    m_keypad.clear();
    for (const QChar c : text) {
        m_keypad.press(QString(c));
    }
    m_operand.reset();
    m_fresh = true;
}
