/*
 * Searches a reply for elements of one local name, also inside XML that travels as escaped or
 * cut-up text in other elements. One entry call starts a recursive search at depth 0; each level
 * parses a text, gathers its matches and then descends into the payloads found there. A match
 * holds a shared pointer to its parsed document and an index into it, so it stays readable after
 * the search has returned. Unreadable text has its own exception type, which lets the search drop
 * a field that merely resembles XML while a fault or too deep a nesting still reaches the caller.
 */
#include "pos/protocol/pos_contract_inspector.h"

#include "core/errors/keyed_error.h"
#include "platform/errors/format_error.h"
#include "pos/protocol/readers/pos_reply_text.h"

#include <QXmlStreamReader>

namespace {
// The reply itself is depth 0, so depths 0 to 6 are read and a text at depth 7 is refused, which
// bounds the recursion.
constexpr int posContractMaxDepth = 6;

// A text that does not read as XML; told apart so that a field that only looks like XML
// can be kept as text.
class PosContractUnreadable : public FormatError
{
public:
    using FormatError::FormatError;
};

// The parsed text, or FormatError with the XML reader's own message.
std::shared_ptr<const XmlDocument> posContractParse(const QString &text)
{
    std::optional<XmlDocument> document = XmlDocument::parse(text);
    if (!document) {
        // parse() gives no reason for a failure, so the text is read a second time just for the
        // error message. If this reader finds no error, the message goes out without a reason.
        QXmlStreamReader reader(text);
        while (!reader.atEnd()) {
            reader.readNext();
        }
        const QString reason = reader.hasError() ? QStringLiteral(": ") + reader.errorString() : QString();
        throw PosContractUnreadable(QStringLiteral("XML inválido") + reason);
    }
    return std::make_shared<const XmlDocument>(std::move(*document));
}

bool posContractIsLeaf(const XmlDocument::Element &element)
{
    // Child elements alone decide: an element with no content at all is a leaf too.
    return element.children.isEmpty();
}
} // namespace

PosContractElement::PosContractElement(std::shared_ptr<const XmlDocument> document, int index)
    : m_document(std::move(document))
    , m_index(index)
{
}

std::optional<PosContractElement> PosContractElement::child(const QString &localName) const
{
    for (int child : m_document->elements().at(m_index).children) {
        if (m_document->elements().at(child).localName == localName) {
            return PosContractElement(m_document, child);
        }
    }
    return std::nullopt;
}

QString PosContractElement::childText(const QString &localName) const
{
    const std::optional<PosContractElement> found = child(localName);
    return found ? found->m_document->innerText(found->m_index).trimmed() : QString();
}

QList<PosContractElement> PosContractElement::children(const QString &localName) const
{
    QList<PosContractElement> out;
    for (int child : m_document->elements().at(m_index).children) {
        if (m_document->elements().at(child).localName == localName) {
            out.append(PosContractElement(m_document, child));
        }
    }
    return out;
}

Row PosContractElement::childTexts() const
{
    Row out;
    for (int child : m_document->elements().at(m_index).children) {
        out.insert(m_document->elements().at(child).localName, m_document->innerText(child).trimmed());
    }
    return out;
}

QList<PosContractElement> PosContractInspector::collect(const QString &reply, const QString &localName,
                                                        const Messages &messages)
{
    QList<PosContractElement> found;
    inspect(reply, 0, localName, messages, found);
    return found;
}

void PosContractInspector::inspect(const QString &text, int depth, const QString &localName, const Messages &messages,
                                   QList<PosContractElement> &found)
{
    if (depth > posContractMaxDepth) {
        throw FormatError(messages.tooDeep);
    }
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace()) {
        ++start;
    }
    // A leaf holding "&amp;lt;a/&amp;gt;" has the text "&lt;a/&gt;" and arrives here. Parsing it
    // inside a wrapper element removes that one layer of escaping and gives "<a/>", which is
    // inspected one level deeper.
    if (QStringView(text).mid(start).startsWith(u"&lt;")) {
        // Escaped XML: its text content is the XML.
        const auto wrapper = posContractParse(QStringLiteral("<escaped>") + text + QStringLiteral("</escaped>"));
        inspect(wrapper->innerText(0), depth + 1, localName, messages, found);
        return;
    }
    const auto document = posContractParse(text);
    const auto &elements = document->elements();
    QString joined;
    bool anyJoined = false;
    QList<std::pair<QString, bool>> nested; // text, meant to be XML
    for (int i = 0; i < elements.size(); ++i) {
        const XmlDocument::Element &element = elements.at(i);
        // Tested before the name match and for elements anywhere in the document, so a fault
        // discards the matches gathered so far. The exception is not a PosContractUnreadable, so
        // the catch further down does not hold it back.
        if (element.localName == u"Fault") {
            throw KeyedError<FormatError>(messages.faultKey);
        }
        // The text of a match is not unwrapped here. Its descendants still get their own turn in
        // this loop, so a match inside a match is found as well.
        if (element.localName == localName) {
            found.append(PosContractElement(document, i));
            continue;
        }
        if (!posContractIsLeaf(element)) {
            continue;
        }
        // Pieces are joined untrimmed and in document order, because a cut can fall anywhere:
        // "<a>1" and " 2</a>" must become "<a>1 2</a>". They are parsed once, after the loop,
        // since a single piece need not be well formed.
        if (element.localName.startsWith(u"XML_")) {
            joined += document->innerText(i);
            anyJoined = true;
            continue;
        }
        const QString trimmed = document->innerText(i).trimmed();
        if (trimmed.startsWith(u'<') || trimmed.startsWith(u"&lt;")) {
            nested.append({trimmed, PosReplyText::isResultLeaf(element.localName)});
        }
    }
    // The flag is used instead of testing the joined text, so pieces that are all empty still go
    // to the parser.
    if (anyJoined) {
        inspect(joined, depth + 1, localName, messages, found);
    }
    // A result element is expected to hold XML, so a failure to read it goes up to the caller;
    // other leaves get the lenient path below.
    for (const auto &[inner, meantAsXml] : nested) {
        if (meantAsXml) {
            inspect(inner, depth + 1, localName, messages, found);
            continue;
        }
        // A field such as a description "<1L Agua" that does not read stays a text.
        try {
            // Matches go to a separate list first: a deeper level may fail after some were already
            // added, and then none of them may reach the result.
            QList<PosContractElement> more;
            inspect(inner, depth + 1, localName, messages, more);
            found += more;
        } catch (const PosContractUnreadable &) {
        }
    }
}
