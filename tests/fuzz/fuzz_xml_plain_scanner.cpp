// The fast reading of plain documents against the XML reader it stands in for: the same
// elements, attributes and texts, or the same refusal, with and without namespaces.
#include "fuzz_input.h"

#include "platform/data/xml_chunked_reader.h"
#include "platform/data/xml_parse_error.h"
#include "platform/data/xml_stream_handler.h"

#include <QStringList>

#include <optional>

namespace {

// Each event as a line; the pieces of one text joined, since they may be cut anywhere.
class FuzzXmlPlainTranscript final : public XmlStreamHandler
{
public:
    QStringList events;

    void restart() override { events.clear(); }

    void startElement(int name, const XmlAttributes &attributes) override
    {
        QString line = QStringLiteral("<") + names().name(name) + QLatin1Char('|') + names().localName(name);
        for (const auto &[key, value] : attributes.all()) {
            line += QLatin1Char(' ') + key + QLatin1Char('=') + value;
        }
        events.append(line);
        const std::optional<QString> first = attributes.value(QLatin1String("a"));
        events.append(first.value_or(QStringLiteral("-")));
    }

    void characters(QStringView text) override
    {
        if (!events.isEmpty() && events.last().startsWith(QLatin1Char('"'))) {
            events.last().append(text);
        } else {
            events.append(QLatin1Char('"') + text.toString());
        }
    }

    void endElement() override { events.append(QStringLiteral(">")); }
};

std::optional<QStringList> fuzzXmlPlainRead(const QString &text, bool namespaces, bool plainScan)
{
    FuzzXmlPlainTranscript transcript;
    try {
        XmlChunkedReader::stream(text, transcript, XmlChunkedReader::Strictness{namespaces, !namespaces, plainScan});
    } catch (const XmlParseError &) {
        return std::nullopt;
    }
    return transcript.events;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString input = FuzzInput::text(data, size);
    for (const bool namespaces : {false, true}) {
        FuzzInput::require(fuzzXmlPlainRead(input, namespaces, true) == fuzzXmlPlainRead(input, namespaces, false),
                           "a plain document reads as the XML reader reads it");
    }
    // A text longer than the scanner looks ahead for its end is read another way: the first
    // "~" stands for a run that long.
    const qsizetype mark = input.indexOf(QLatin1Char('~'));
    if (mark >= 0) {
        input.replace(mark, 1, QString(70000, QLatin1Char('x')));
        FuzzInput::require(fuzzXmlPlainRead(input, false, true) == fuzzXmlPlainRead(input, false, false),
                           "a long text reads as the XML reader reads it");
    }
    return 0;
}
