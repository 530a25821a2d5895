// The company header the back end sends as HTML, read as plain lines.
#include "fuzz_input.h"

#include "office/documents/editor/document_header_text.h"

#include <QRegularExpression>

// Turns the input into plain header text and checks that the result is trimmed, free of tags and
// without runs of blanks.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString plain = DocumentForm::plainHeaderText(FuzzInput::text(data, size));
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    FuzzInput::require(plain == plain.trimmed(), "the text is trimmed");
    FuzzInput::require(!tag.match(plain).hasMatch(), "no tag is left");
    FuzzInput::require(!plain.contains(QStringLiteral("  ")) && !plain.contains(u'\t'), "blanks come one at a time");
    static const QRegularExpression breakThenBlank(QStringLiteral("\\n\\s"));
    // A line break counts as a blank in this pattern too, so "A", an empty line and "B" would
    // fail: the text has no empty lines.
    FuzzInput::require(!breakThenBlank.match(plain).hasMatch(), "no line starts with a blank");
    return 0;
}
