// The element tree every point-of-sale reader starts from.
#include "fuzz_input.h"

#include "platform/data/xml_parse_error.h"
#include "platform/data/xml_tree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        const XmlTree tree = XmlTree::parse(FuzzInput::text(data, size));
        const QList<XmlTree::Node> elements = tree.elements();
        FuzzInput::require(!elements.isEmpty() && elements.first().name() == tree.root().name(),
                           "a parsed tree has its root first");
        qsizetype textSize = 0;
        for (const XmlTree::Node &element : elements) {
            const QString text = element.text();
            FuzzInput::require(text.size() <= tree.text().size(), "an element's text is part of the document's");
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
