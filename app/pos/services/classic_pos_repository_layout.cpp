/*
 * Reads the product families out of a reply text and turns image paths into full addresses.
 * parseLayout() runs a depth-limited search that unwraps escaped and nested XML until a "Familias"
 * element turns up, and throws StateError if none does. imageUri() takes either a web address or a
 * path on the host named in m_data.caminho, and sends the result through safeImageUri() as https.
 * An unusable image gives nullopt and no error.
 */
#include "pos/services/classic_pos_repository.h"

#include "platform/errors/state_error.h"
#include "pos/services/readers/pos_reply_text.h"

namespace {

// The search starts at 0 and stops above this value, so texts at depths 0 to 6 are read and deeper
// ones are ignored.
constexpr int classicLayoutMaxDepth = 6;

// Searches one text for the families; `found` stays empty until the "Familias" element is met.
void classicLayoutSearch(const QString &text, int depth, std::optional<QList<XmlTree::Node>> &found)
{
    if (depth > classicLayoutMaxDepth || found) {
        return;
    }
    // A text that is escaped as a whole is unescaped and searched one level deeper instead of
    // being parsed as it stands.
    if (PosReplyText::isEscapedDocument(text)) {
        classicLayoutSearch(PosReplyText::unescape(text), depth + 1, found);
        return;
    }
    const XmlTree tree = XmlTree::parse(text);
    const QList<XmlTree::Node> elements = tree.elements();
    if (PosReplyText::hasFault(elements)) {
        // The exception leaves every level of the recursion, so a fault in a nested text ends the
        // whole search.
        throw StateError(QStringLiteral("Erro SOAP ao ler o XML do POS."));
    }
    // Elements of this text are tried before any text nested in them. A "Familias" without a
    // Codigo_Familia child still counts as found and gives an empty list, which parseLayout()
    // returns without an error.
    for (const XmlTree::Node &element : elements) {
        if (element.localName() == QLatin1String("Familias")) {
            QList<XmlTree::Node> families;
            for (const XmlTree::Node &child : element.children()) {
                if (child.name() == QLatin1String("Codigo_Familia")) {
                    families.append(child);
                }
            }
            found = families;
            return;
        }
    }
    if (const std::optional<QString> joined = PosReplyText::joinedXmlParts(tree)) {
        classicLayoutSearch(*joined, depth + 1, found);
    }
    for (const XmlTree::Node &element : elements) {
        if (found) {
            return;
        }
        // The XML_ elements are left to the joining step above. An element with children is
        // skipped too, as only a leaf can hold a document as plain text.
        if (element.localName().startsWith(QLatin1String("XML_")) || !element.isLeaf()) {
            continue;
        }
        const QString held = element.trimmedText();
        if (held.startsWith(QLatin1Char('<')) || held.startsWith(QLatin1String("&lt;"))) {
            classicLayoutSearch(held, depth + 1, found);
        }
    }
}

// Turns a Windows-style path such as "img\a.png" into "img/a.png", so it can be read as a URL
// path.
QString classicLayoutSlashes(const QString &text)
{
    QString out = text.trimmed();
    out.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return out;
}

} // namespace

QList<XmlTree::Node> ClassicPosRepository::parseLayout(const QString &text)
{
    std::optional<QList<XmlTree::Node>> found;
    classicLayoutSearch(text, 0, found);
    if (!found) {
        throw StateError(QStringLiteral("O Zeze_Duz não devolveu Familias de S_POS_XML."));
    }
    return *found;
}

std::optional<QUrl> ClassicPosRepository::imageUri(const QString &text) const
{
    QString image = classicLayoutSlashes(text);
    if (image.isEmpty() || image == QLatin1String(".")) {
        return std::nullopt;
    }
    const QUrl address(image, QUrl::TolerantMode);
    if (!address.isValid()) {
        return std::nullopt;
    }
    if (!address.scheme().isEmpty()) {
        // A drive letter (c:/images/a.png) reads as a scheme and is refused with the rest.
        if (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https")) {
            return std::nullopt;
        }
        QUrl secure = address;
        secure.setScheme(QStringLiteral("https"));
        return safeImageUri(secure);
    }
    // Relative to the back end's site: only its host (and port) count.
    QUrl site(classicLayoutSlashes(m_data.caminho), QUrl::TolerantMode);
    if (!site.isValid() || site.host().isEmpty()) {
        return std::nullopt;
    }
    site.setScheme(QStringLiteral("https"));
    site.setPath(QStringLiteral("/"));
    site.setQuery(QString());
    site.setFragment(QString());
    // Only one slash goes, so "//host/a.png" becomes "/host/a.png", a path on the site, while
    // "///host/a.png" still names a host and is refused below.
    if (image.startsWith(QLatin1Char('/'))) {
        image.remove(0, 1);
    }
    // Only a path may follow: "/http://..", "/data:..", "/c:/.." or "///host/.." would leave
    // the site.
    const QUrl relative(image, QUrl::TolerantMode);
    if (!relative.isValid() || !relative.scheme().isEmpty() || !relative.authority().isEmpty()) {
        return std::nullopt;
    }
    const std::optional<QUrl> resolved = safeImageUri(site.resolved(relative));
    // Compared again after rebuilding, so that scheme, host and port of the final address are
    // still those of the site.
    if (!resolved || resolved->scheme() != QLatin1String("https") || resolved->host() != site.host()
        || resolved->port() != site.port()) {
        return std::nullopt;
    }
    return resolved;
}

std::optional<QUrl> ClassicPosRepository::safeImageUri(const QUrl &address)
{
    // Rebuilt from its parts so no user information and no stray character survives.
    QUrl rebuilt;
    rebuilt.setScheme(address.scheme());
    rebuilt.setHost(address.host(QUrl::FullyDecoded));
    // QUrl reports -1 when the address names no port.
    if (address.port() != -1) {
        rebuilt.setPort(address.port());
    }
    const QString path = address.path(QUrl::FullyEncoded);
    if (!path.isEmpty()) {
        const QStringList segments = path.split(QLatin1Char('/'));
        QStringList encoded;
        encoded.reserve(segments.size());
        for (const QString &segment : segments) {
            // Decoding first keeps existing escapes from being escaped twice: "a b" and "a%20b"
            // both end as "a%20b". Working segment by segment keeps "%2F" inside a name apart from
            // a real separator.
            const QByteArray decoded = QByteArray::fromPercentEncoding(segment.toUtf8());
            encoded.append(QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(decoded), "!$&'()*+,;=:@")));
        }
        QString joined = encoded.join(QLatin1Char('/'));
        // A URL with a host needs a path that begins with a slash, or it is invalid.
        if (!joined.startsWith(QLatin1Char('/')) && !rebuilt.host().isEmpty()) {
            joined.prepend(QLatin1Char('/'));
        }
        rebuilt.setPath(joined, QUrl::TolerantMode);
    }
    if (!address.query().isEmpty()) {
        rebuilt.setQuery(address.query(QUrl::FullyEncoded), QUrl::TolerantMode);
    }
    if (!address.fragment().isEmpty()) {
        rebuilt.setFragment(address.fragment(QUrl::FullyEncoded), QUrl::TolerantMode);
    }
    if (rebuilt.isValid()) {
        return rebuilt;
    }
    // Tried only when the rebuilt address is invalid. Strict mode repairs nothing, so spaces are
    // escaped beforehand.
    const QUrl fallback(address.toString(QUrl::FullyEncoded).replace(QLatin1Char(' '), QStringLiteral("%20")),
                        QUrl::StrictMode);
    if (fallback.isValid()) {
        return fallback;
    }
    return std::nullopt;
}
