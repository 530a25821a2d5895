#include "pos/functions/pos_session_state.h"

#include "platform/data/xml_parse_error.h"
#include "platform/data/xml_tree.h"
#include "pos/services/readers/pos_nested_payload.h"
#include "pos/services/readers/pos_reply_text.h"

#include <QSet>
#include <QStringList>

#include <utility>

namespace {
QString sessionStateNormalize(const QString &text)
{
    // Only vowel accents are folded: "ç" stays as it is.
    static const QList<std::pair<QString, QChar>> folds = {
        {QStringLiteral("ãáàâä"), QLatin1Char('a')}, {QStringLiteral("éèêë"), QLatin1Char('e')},
        {QStringLiteral("íìîï"), QLatin1Char('i')},  {QStringLiteral("óòôõö"), QLatin1Char('o')},
        {QStringLiteral("úùûü"), QLatin1Char('u')},
    };
    QString out = text.toLower();
    for (QChar &c : out) {
        // Every folded vowel lies above U+00BF: a long reply is mostly below.
        if (c.unicode() < 0xC0) {
            continue;
        }
        for (const auto &[accented, plain] : folds) {
            if (accented.contains(c)) {
                c = plain;
                break;
            }
        }
    }
    return out;
}
} // namespace

bool PosSessionState::hasExpiryPhrase(const QString &text)
{
    static const QStringList phrases = {
        QStringLiteral("pos_session_expired"), QStringLiteral("session expired"), QStringLiteral("sessao expirada"),
        QStringLiteral("sessao terminada"),    QStringLiteral("sessao invalida"), QStringLiteral("session invalid"),
    };
    const QString normalized = sessionStateNormalize(text);
    for (const QString &phrase : phrases) {
        if (normalized.contains(phrase)) {
            return true;
        }
    }
    return false;
}

namespace {

// Element names compared lower-cased with letters and digits only: Erro_Texto is errotexto.
QString sessionStateFieldName(const QString &localName)
{
    QString out;
    for (const QChar c : localName.toLower()) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) {
            out.append(c);
        }
    }
    return out;
}

// Where replies state the session: the SOAP fault, and the status and error fields.
bool sessionStateIsStateField(const QString &localName)
{
    static const QSet<QString> names = {
        QStringLiteral("faultstring"), QStringLiteral("faultcode"),    QStringLiteral("status"),
        QStringLiteral("erro"),        QStringLiteral("error"),        QStringLiteral("errotexto"),
        QStringLiteral("errortext"),   QStringLiteral("errormessage"), QStringLiteral("mensagemerro"),
        QStringLiteral("codigoerro"),  QStringLiteral("errorcode"),
    };
    return names.contains(sessionStateFieldName(localName));
}

constexpr int sessionStateMaxNesting = 4;

// The text without its tags: a payload cut over "XML_" leaves reads whole again, so a phrase
// cut in two is still found.
QString sessionStateWithoutTags(const QString &text)
{
    QString out;
    out.reserve(text.size());
    bool inTag = false;
    for (const QChar c : text) {
        if (c == u'<') {
            inTag = true;
        } else if (c == u'>' && inTag) {
            inTag = false;
        } else if (!inTag) {
            out.append(c);
        }
    }
    return out;
}

// True when a state field of `text`, or of a payload it carries, holds an expiry phrase.
// Data fields (names, descriptions, notes) are never searched.
bool sessionStateSaysExpired(const QString &text, int nesting)
{
    if (nesting > sessionStateMaxNesting) {
        return false;
    }
    QStringList deeper;
    std::optional<XmlTree> tree;
    try {
        tree = PosReplyText::document(text, [&deeper](const QString &inner) { deeper.append(inner); });
    } catch (const XmlParseError &) {
        if (nesting == 0) {
            throw;
        }
        // A carried payload that does not read is data, not a statement about the session.
        return false;
    }
    if (tree && nesting == 0 && tree->root().isLeaf()) {
        // One bare element (an error body of its own): its text is all message.
        return PosSessionState::hasExpiryPhrase(tree->root().text());
    }
    if (tree) {
        for (const XmlTree::Node &element : tree->elements()) {
            if (element.localName() == QLatin1String("Fault")) {
                if (PosSessionState::hasExpiryPhrase(element.text())) {
                    return true;
                }
                continue;
            }
            if (element.isLeaf() && sessionStateIsStateField(element.localName())
                && PosSessionState::hasExpiryPhrase(element.text())) {
                return true;
            }
            if (const std::optional<QString> held = PosNestedPayload::heldDocument(element)) {
                deeper.append(*held);
            } else if (element.isLeaf() && PosReplyText::isEscapedDocument(element.text())) {
                deeper.append(element.text());
            }
        }
        if (const std::optional<QString> parts = PosReplyText::joinedXmlParts(*tree)) {
            deeper.append(*parts);
        }
    }
    for (const QString &inner : std::as_const(deeper)) {
        if (sessionStateSaysExpired(inner, nesting + 1)) {
            return true;
        }
    }
    return false;
}

} // namespace

bool PosSessionState::saysExpired(const QString &text)
{
    if (!hasExpiryPhrase(sessionStateWithoutTags(text))) {
        return false; // the common case, without reading the reply
    }
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(QLatin1Char('<'))) {
        // Plain text (an error page of a proxy, a bare message): it is all message.
        return true;
    }
    try {
        return sessionStateSaysExpired(trimmed, 0);
    } catch (const XmlParseError &) {
        // Not XML after all: no data field can be told apart, so the text is the message.
        return true;
    }
}

