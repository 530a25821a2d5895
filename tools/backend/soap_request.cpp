#include "soap_request.h"

#include "platform/data/xml_limits.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <optional>

namespace {
// Reads the element the reader stands on, with everything below it. Each node keeps only its
// own text, so a deep request costs its size, not its size times its depth. Nothing when the
// nesting goes past the limit.
std::optional<SoapNode> readNode(QXmlStreamReader &xml, int depth)
{
    if (depth > XmlLimits::maxDepth) {
        return std::nullopt;
    }
    SoapNode node;
    node.name = xml.name().toString();
    for (const QXmlStreamAttribute &a : xml.attributes()) {
        node.attributes.append({a.name().toString(), a.value().toString()});
    }
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            std::optional<SoapNode> child = readNode(xml, depth + 1);
            if (!child) {
                return std::nullopt;
            }
            node.children.append(std::move(*child));
        } else if (token == QXmlStreamReader::Characters) {
            node.text += xml.text();
        } else if (token == QXmlStreamReader::EndElement) {
            break;
        }
    }
    return node;
}

// The whole document as one tree; nothing when it is not well-formed, declares a DTD or goes
// past the limits every reader of the application keeps.
std::optional<SoapNode> parseDocument(const QByteArray &bytes)
{
    if (bytes.size() > XmlLimits::maxChars) {
        return std::nullopt;
    }
    QXmlStreamReader xml(bytes);
    std::optional<SoapNode> root;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::DTD) {
            return std::nullopt;
        }
        if (token == QXmlStreamReader::StartElement && !root) {
            root = readNode(xml, 1);
            if (!root) {
                return std::nullopt;
            }
        }
    }
    if (xml.hasError()) {
        return std::nullopt;
    }
    return root;
}

// All text below `node`, joined in document order.
void appendAllText(const SoapNode &node, QString &out)
{
    out += node.text;
    for (const SoapNode &child : node.children) {
        appendAllText(child, out);
    }
}

const SoapNode *findDescendant(const SoapNode &node, const QString &name)
{
    for (const SoapNode &child : node.children) {
        if (child.name == name) {
            return &child;
        }
        if (const SoapNode *found = findDescendant(child, name)) {
            return found;
        }
    }
    return nullptr;
}

// The node in a form a hash can take: every name, attribute, text and child in order, each cut
// off by a control character that XML text cannot hold, so no two requests give one form.
void appendCanonical(const SoapNode &node, QCryptographicHash &hash, bool operationLevel)
{
    hash.addData(node.name.toUtf8());
    for (const auto &[name, value] : node.attributes) {
        if (name == u"ComId") {
            continue;
        }
        hash.addData(QByteArrayView("\x1f"));
        hash.addData(name.toUtf8());
        hash.addData(QByteArrayView("\x1e"));
        hash.addData(value.toUtf8());
    }
    hash.addData(QByteArrayView("\x1d"));
    hash.addData(node.text.trimmed().toUtf8());
    for (const SoapNode &child : node.children) {
        // Who sends it is not what it asks: the session stays out.
        if (operationLevel && child.name == u"Session") {
            continue;
        }
        hash.addData(QByteArrayView("\x1c"));
        appendCanonical(child, hash, false);
    }
    hash.addData(QByteArrayView("\x1b"));
}

QString fingerprintOf(const SoapNode &operationNode)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    appendCanonical(operationNode, hash, true);
    return QString::fromLatin1(hash.result().toHex());
}

QString escapedAction(const QString &text)
{
    // An Action may travel escaped inside another element's text.
    // Bounded, so that a text of many unclosed <Action> costs its length, not its square.
    static const QRegularExpression escaped(QStringLiteral("<Action>([^<]{0,256})</Action>"));
    const QRegularExpressionMatch m = escaped.match(text);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

// For a body that does not parse: the operation and Action as far as they can be read,
// so the request is still recorded with them.
void scanBrokenBody(SoapRequest &request)
{
    QXmlStreamReader xml(request.body);
    bool inBody = false;
    while (!xml.atEnd() && request.operation.isEmpty()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        if (inBody) {
            request.operation = xml.name().toString();
        } else if (xml.name() == u"Body") {
            inBody = true;
        }
    }
    static const QRegularExpression plain(QStringLiteral("<Action>([^<]{0,256})</Action>"));
    static const QRegularExpression escaped(QStringLiteral("&lt;Action&gt;([^&<]{0,256})&lt;/Action&gt;"));
    const QString text = request.bodyText();
    QRegularExpressionMatch m = plain.match(text);
    if (!m.hasMatch()) {
        m = escaped.match(text);
    }
    request.action = m.hasMatch() ? m.captured(1).trimmed() : QString();
}
} // namespace

QString SoapNode::field(const QString &childName, const QString &fallback) const
{
    for (const SoapNode &child : children) {
        if (child.name == childName) {
            return child.text;
        }
    }
    return fallback;
}

bool SoapNode::has(const QString &childName) const
{
    for (const SoapNode &child : children) {
        if (child.name == childName) {
            return true;
        }
    }
    return false;
}

QList<SoapNode> SoapNode::all(const QString &childName) const
{
    QList<SoapNode> out;
    for (const SoapNode &child : children) {
        if (child.name == childName) {
            out.append(child);
        }
    }
    return out;
}

QString SoapNode::attribute(const QString &attributeName) const
{
    for (const auto &[name, value] : attributes) {
        if (name == attributeName) {
            return value;
        }
    }
    return {};
}

QByteArray SoapRequest::header(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            return h.second;
        }
    }
    return {};
}

void SoapRequest::parseBody()
{
    wellFormed = false;
    fingerprint.clear();
    const std::optional<SoapNode> root = parseDocument(body);
    if (!root || root->name != u"Envelope") {
        scanBrokenBody(*this);
        return;
    }
    const SoapNode *soapBody = findDescendant(*root, QStringLiteral("Body"));
    if (!soapBody || soapBody->children.isEmpty()) {
        scanBrokenBody(*this);
        return;
    }
    const SoapNode &operationNode = soapBody->children.constFirst();
    operation = operationNode.name;
    session = operationNode.field(QStringLiteral("Session")).trimmed();
    job = operationNode;
    if (const SoapNode *jobNode = findDescendant(operationNode, QStringLiteral("job"))) {
        for (const SoapNode &child : jobNode->children) {
            if (child.name == u"xml") {
                job = child;
                break;
            }
        }
    }
    comId = job.attribute(QStringLiteral("ComId")).trimmed();
    if (const SoapNode *actionNode = findDescendant(operationNode, QStringLiteral("Action"))) {
        action = actionNode->text.trimmed();
    } else {
        QString text;
        appendAllText(operationNode, text);
        action = escapedAction(text);
    }
    version = job.field(QStringLiteral("Version")).trimmed();
    fingerprint = fingerprintOf(operationNode);
    wellFormed = true;
}
