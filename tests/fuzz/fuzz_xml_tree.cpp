// The element tree every point-of-sale reader starts from.
#include "fuzz_input.h"

#include "platform/data/xml_limits.h"
#include "platform/data/xml_parse_error.h"
#include "platform/data/xml_tree.h"

#include <QStringList>

#include <optional>

namespace {

// Everything a reader can see of a tree, or nothing when it does not read.
std::optional<QStringList> fuzzXmlTreeView(const QString &text, qsizetype longRun)
{
    // A parse error turns into an empty optional, so that two refusals compare equal and a refusal
    // never equals a tree that was read.
    try {
        const XmlTree tree = XmlTree::parse(text, longRun);
        // The document's text comes first, then five entries for each element in the tree's order.
        // A missing "a" attribute is written as "-", which keeps the entries aligned.
        QStringList out{tree.text()};
        for (const XmlTree::Node &element : tree.elements()) {
            out << element.name() << element.localName() << element.text()
                << QString::number(element.children().size()) << element.attribute(QStringLiteral("a")).value_or(QStringLiteral("-"));
        }
        return out;
    } catch (const XmlParseError &) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Decoding every run apart from the XML reader changes nothing.
    const QString input = FuzzInput::text(data, size);
    // Only longRun differs between the two views, so a difference in names, texts, child counts or
    // the refusal itself comes from how runs are decoded.
    FuzzInput::require(fuzzXmlTreeView(input, 1) == fuzzXmlTreeView(input, XmlLimits::maxChars + 1),
                       "plain runs decoded apart read as the XML reader reads them");
    // The checks below hold for a tree that was read; a refusal simply ends them.
    try {
        const XmlTree tree = XmlTree::parse(input);
        const QList<XmlTree::Node> elements = tree.elements();
        // The emptiness check comes first because first() may not be called on an empty list.
        FuzzInput::require(!elements.isEmpty() && elements.first().name() == tree.root().name(),
                           "a parsed tree has its root first");
        qsizetype textSize = 0;
        for (const XmlTree::Node &element : elements) {
            const QString text = element.text();
            // Only lengths are compared, not where the text sits in the document.
            FuzzInput::require(text.size() <= tree.text().size(), "an element's text is part of the document's");
            // The sum is never checked; it is there so that trimmedText and localName run for each
            // element.
            textSize += element.trimmedText().size() + element.localName().size();
            (void)element.attribute(QStringLiteral("xmlns"));
            for (const XmlTree::Node &child : element.children()) {
                FuzzInput::require(!child.isNull(), "children are elements");
            }
            FuzzInput::require(element.isLeaf() == element.children().isEmpty(), "a leaf has no children");
        }
        (void)textSize;
    } catch (const XmlParseError &) {
    }
    return 0;
}
