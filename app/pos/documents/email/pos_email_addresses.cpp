/*
 * Checks e-mail addresses, pulls them out of free text and XML replies, and tidies VAT numbers. A
 * reply that parses is walked element by element, opening documents nested as text; one that does
 * not is searched as plain text. Both routes use the same pattern and check, and duplicates are
 * dropped only at the end, across everything found.
 */
#include "pos/documents/email/pos_email_addresses.h"

#include "platform/data/xml_parse_error.h"

#include <QRegularExpression>
#include <QSet>

#include <optional>

namespace PosEmailAddresses {
namespace {

constexpr int maxAddressLength = 254;
// Documents embedded as text are opened while the walk is at these depths.
constexpr int deepestOpenedDepth = 2;

bool isLocalPartCharacter(QChar c)
{
    static const QString extra = QStringLiteral(".!#$%&'*+/=?^_{|}~-`");
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || extra.contains(c);
}

bool isLabelCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-';
}

bool isValidLabel(QStringView label)
{
    // 63 characters is the longest label DNS allows.
    if (label.isEmpty() || label.size() > 63 || label.front() == u'-' || label.back() == u'-') {
        return false;
    }
    for (const QChar c : label) {
        if (!isLabelCharacter(c)) {
            return false;
        }
    }
    return true;
}

std::optional<XmlTree> tryParse(const QString &text)
{
    try {
        return XmlTree::parse(text);
    } catch (const XmlParseError &) {
        return std::nullopt;
    }
}

// Appends without looking for duplicates. A mail element that itself holds a document can give the
// same address twice, once from its text and once from the opened document;
// emailsFromXmlResponse() removes the repeat.
void collectFrom(const XmlTree &tree, int depth, QStringList &out)
{
    for (const XmlTree::Node &element : tree.elements()) {
        const QString value = element.trimmedText();
        if (element.localName().toLower().contains(QStringLiteral("mail"))) {
            out.append(emailsInText(value));
        }
        // The reply is depth 0, so documents are opened up to three levels down. The two character
        // tests spare ordinary values a parse attempt.
        if (depth <= deepestOpenedDepth && value.startsWith(u'<') && value.contains(u'>')) {
            if (const std::optional<XmlTree> inner = tryParse(value)) {
                collectFrom(*inner, depth + 1, out);
            }
        }
    }
}

} // namespace

bool isValidEmailAddress(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > maxAddressLength) {
        return false;
    }
    const qsizetype at = t.indexOf(u'@');
    // A position of -1 means there is no @ and 0 means nothing stands before it; the second test
    // refuses more than one.
    if (at <= 0 || at != t.lastIndexOf(u'@')) {
        return false;
    }
    for (const QChar c : QStringView(t).left(at)) {
        if (!isLocalPartCharacter(c)) {
            return false;
        }
    }
    const QList<QStringView> labels = QStringView(t).mid(at + 1).split(u'.');
    if (labels.size() < 2) {
        return false;
    }
    for (const QStringView label : labels) {
        if (!isValidLabel(label)) {
            return false;
        }
    }
    return true;
}

QString normalizeVat(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) {
            out.append(c);
        }
    }
    return out;
}

// Only the digits are compared, so "PT 999 999 990" is refused like the bare number, as is a text
// without digits.
bool hasRealVat(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            digits.append(c);
        }
    }
    return !digits.isEmpty() && digits != u"999999990";
}

QStringList emailsInText(const QString &text)
{
    // Looser than the full check: it accepts a label that starts with a hyphen, for example, so
    // each match is still validated. A full stop ending a sentence stays outside the match,
    // because a dot must be followed by another label.
    static const QRegularExpression form(
        QStringLiteral("[A-Za-z0-9.!#$%&'*+/=?^_{|}~`-]+@[A-Za-z0-9-]+(?:\\.[A-Za-z0-9-]+)+"));
    QStringList out;
    for (const QRegularExpressionMatch &match : form.globalMatch(text)) {
        const QString candidate = match.captured().trimmed();
        if (isValidEmailAddress(candidate)) {
            out.append(candidate);
        }
    }
    return out;
}

QStringList emailsFromXmlResponse(const QString &reply)
{
    QStringList found;
    if (const std::optional<XmlTree> tree = tryParse(reply)) {
        collectFrom(*tree, 0, found);
    } else {
        found = emailsInText(reply);
    }
    QStringList out;
    QSet<QString> seen;
    for (const QString &address : std::as_const(found)) {
        const QString key = address.toLower();
        // The key ignores case but the address is kept as written, so the first spelling found
        // wins.
        if (!seen.contains(key)) {
            seen.insert(key);
            out.append(address);
        }
    }
    return out;
}

QString firstChildText(const XmlTree::Node &element, const QStringList &names)
{
    // The first child matching any of the names wins, whatever the order of the names, and its
    // text is returned even when blank.
    for (const XmlTree::Node &child : element.children()) {
        const QString name = child.localName();
        for (const QString &wanted : names) {
            if (name.compare(wanted, Qt::CaseInsensitive) == 0) {
                return child.trimmedText();
            }
        }
    }
    return {};
}

} // namespace PosEmailAddresses
