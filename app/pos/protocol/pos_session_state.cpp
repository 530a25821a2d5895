#include "pos/protocol/pos_session_state.h"

#include "platform/data/xml_parse_error.h"
#include "platform/data/xml_tree.h"
#include "pos/protocol/readers/pos_nested_payload.h"
#include "pos/protocol/readers/pos_reply_text.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace {

// One character as the text lower-cased reads, vowel accents folded ("ç" stays); U+0130
// lower-cases to two.
qsizetype sessionStateFold(char16_t c, char16_t out[2])
{
    if (c < 0x80) {
        out[0] = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
        return 1;
    }
    if (c == 0x130) {
        out[0] = u'i';
        out[1] = 0x307;
        return 2;
    }
    static const std::pair<QStringView, char16_t> folds[] = {
        {u"ãáàâä", u'a'}, {u"éèêë", u'e'}, {u"íìîï", u'i'}, {u"óòôõö", u'o'}, {u"úùûü", u'u'},
    };
    const char16_t lower = QChar::toLower(c);
    out[0] = lower;
    if (lower >= 0xC0) {
        for (const auto &[accented, plain] : folds) {
            if (accented.contains(QChar(lower))) {
                out[0] = plain;
                break;
            }
        }
    }
    return 1;
}

// Every phrase holds "ss", and only "s" and "S" lower-case to "s": a text without two of them
// in a row (or one before a tag, which may be left out) holds no phrase. A quick first look,
// as most replies are long and say nothing of the session.
bool sessionStateMayHold(QStringView text, bool skipTags)
{
    const char16_t *data = text.utf16();
    for (qsizetype at = 0; at + 1 < text.size(); ++at) {
        if ((data[at] | 0x20) == u's') {
            const char16_t next = data[at + 1];
            if ((next | 0x20) == u's' || (skipTags && next == u'<')) {
                return true;
            }
        }
    }
    return false;
}

// Whether the expiry phrases occur in `text` as read character by character, lower-cased and
// folded, without copying it: replies are megabytes long and are all checked. With
// `skipTags`, what lies between "<" and the next ">" is left out.
bool sessionStatePhrasesIn(QStringView text, bool skipTags)
{
    static constexpr QStringView phrases[] = {
        u"pos_session_expired", u"session expired", u"sessao expirada",
        u"sessao terminada",    u"sessao invalida", u"session invalid",
    };
    if (!sessionStateMayHold(text, skipTags)) {
        return false;
    }
    // The characters read last; the longest phrase fits in what a shift keeps.
    constexpr qsizetype room = 256;
    constexpr qsizetype kept = 32;
    char16_t seen[room];
    qsizetype count = 0;
    const qsizetype size = text.size();
    for (qsizetype at = 0; at < size; ++at) {
        const char16_t c = text[at].unicode();
        if (skipTags && c == u'<') {
            // A tag is skipped whole: its end found in one search.
            const qsizetype close = text.indexOf(u'>', at + 1);
            if (close < 0) {
                break;
            }
            at = close;
            continue;
        }
        char16_t folded[2];
        const qsizetype n = sessionStateFold(c, folded);
        for (qsizetype i = 0; i < n; ++i) {
            if (count == room) {
                std::copy(seen + room - kept, seen + room, seen);
                count = kept;
            }
            seen[count++] = folded[i];
        }
        // Every phrase ends in "ed", "id" or "da".
        const char16_t last = folded[n - 1];
        const char16_t before = count >= 2 ? seen[count - 2] : 0;
        if (!(last == u'd' && (before == u'e' || before == u'i')) && !(last == u'a' && before == u'd')) {
            continue;
        }
        const QStringView read(seen, count);
        for (const QStringView phrase : phrases) {
            if (read.endsWith(phrase)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

bool PosSessionState::hasExpiryPhrase(const QString &text)
{
    return sessionStatePhrasesIn(text, false);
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
    if (!sessionStatePhrasesIn(text, true)) {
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

