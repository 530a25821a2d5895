/*
 * Names a payment method with one word, whatever code or name came with it. key() reduces the
 * code, then the name, to a bare token and runs it through one rule table; shown() and onPaper()
 * turn the key found into a word for the screen or for paper. Without a key both fall back to the
 * name as given, then to the code in upper case. When those are blank too, shown() says "payment"
 * and onPaper() returns an empty text.
 */
#include "pos/documents/pos_payment_words.h"

#include "core/texts/pos_text.h"
#include "pos/documents/pos_invoice_labels.h"

#include <QList>
#include <QStringList>

namespace {

// Codes and name parts are compared with a finished token, so they must be written as
// paymentWordToken() leaves one: upper case, no accents, no blanks.
struct PaymentWordRule
{
    QStringList codes;     // the whole token
    QStringList contained; // a part of a name
    const char *key;
};

// Upper case, accents and everything but letters and digits dropped: "Cartão de Débito" is
// CARTAODEDEBITO.
QString paymentWordToken(const QString &text)
{
    // Decomposing leaves the plain letter in front of its accent. Without it "Numerário" would
    // lose the whole "á" and no longer contain NUMERARIO.
    QString plain = text.normalized(QString::NormalizationForm_D).toUpper();
    QString out;
    for (const QChar c : plain) {
        if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) {
            out.append(c);
        }
    }
    return out;
}

// The first rule that fits wins, so the order matters for a name with two parts: "Visa Crédito"
// gives "visa".
const QList<PaymentWordRule> &paymentWordRules()
{
    // Codes first, then names; a debit or credit card named as such keeps its own word.
    static const QList<PaymentWordRule> rules{
        {{QStringLiteral("N"), QStringLiteral("NU"), QStringLiteral("NUM")},
         {QStringLiteral("NUMERARIO"), QStringLiteral("DINHEIRO"), QStringLiteral("EFECTIVO"), QStringLiteral("CASH")},
         "cash"},
        {{QStringLiteral("M"), QStringLiteral("MB")}, {QStringLiteral("MULTIBANCO")}, "multibanco"},
        {{QStringLiteral("V"), QStringLiteral("VI")}, {QStringLiteral("VISA")}, "visa"},
        {{QStringLiteral("C"), QStringLiteral("CH")}, {QStringLiteral("CHEQUE")}, "cheque"},
        {{QStringLiteral("T"), QStringLiteral("TR")}, {QStringLiteral("TRANSF")}, "transfer"},
        {{}, {QStringLiteral("DEBIT")}, "debitCard"},
        {{QStringLiteral("CC")}, {QStringLiteral("CREDIT")}, "creditCard"},
    };
    return rules;
}

std::optional<QString> paymentWordKeyOf(const QString &text, bool asCode)
{
    const QString token = paymentWordToken(text);
    if (token.isEmpty()) {
        return std::nullopt;
    }
    // All the codes are tried before any name part, and for names too, so a method whose name is
    // just "MB" is found here.
    for (const PaymentWordRule &rule : paymentWordRules()) {
        if (rule.codes.contains(token)) {
            return QString::fromLatin1(rule.key);
        }
    }
    if (asCode && token.size() <= 3) {
        return std::nullopt; // an unknown code is no name
    }
    // Longer codes reach this search as well: a code "VISA" is no listed code but contains the
    // name part.
    for (const PaymentWordRule &rule : paymentWordRules()) {
        for (const QString &part : rule.contained) {
            if (token.contains(part)) {
                return QString::fromLatin1(rule.key);
            }
        }
    }
    return std::nullopt;
}

} // namespace

namespace PosPaymentWords {

// The code outranks the name: "MB" with the name "Visa" is multibanco. The name is read only when
// the code is blank or unknown.
std::optional<QString> key(const QString &code, const QString &name)
{
    if (auto found = paymentWordKeyOf(code, true)) {
        return found;
    }
    return paymentWordKeyOf(name, false);
}

QString shown(const PosText &texts, const QString &code, const QString &name)
{
    if (const std::optional<QString> found = key(code, name)) {
        return texts.ui(*found);
    }
    const QString given = name.simplified();
    if (!given.isEmpty()) {
        return given;
    }
    const QString raw = code.trimmed().toUpper();
    return raw.isEmpty() ? texts.ui(QStringLiteral("payment")) : raw;
}

QString onPaper(const QString &code, const QString &name, PosDocumentLanguage language)
{
    const std::optional<QString> found = key(code, name);
    if (!found) {
        const QString given = name.simplified();
        return given.isEmpty() ? code.trimmed().toUpper() : given;
    }
    const QString portuguese = PosText::fromCode(QStringLiteral("pt_PT")).ui(*found);
    const std::optional<QString> second = language.localeKey();
    if (!second) {
        return portuguese;
    }
    // dual() prints the word once when both languages share it.
    return PosInvoiceLabels::dual(portuguese, PosText::fromCode(*second).ui(*found));
}

} // namespace PosPaymentWords
