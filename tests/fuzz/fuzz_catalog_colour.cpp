// The item editor's colour reader: any text gives an opaque colour; with three runs of digits
// each channel is its run modulo 256, or 255 for a run too long for a number.
#include "fuzz_input.h"

#include "office/catalogue/catalog_colour.h"

#include <QColor>
#include <QList>

namespace {
// The first three runs of ASCII digits, as the reader should take them.
QList<int> expectedChannels(const QString &text)
{
    QList<int> out;
    qsizetype i = 0;
    while (i < text.size() && out.size() < 3) {
        if (text.at(i) < u'0' || text.at(i) > u'9') {
            ++i;
            continue;
        }
        qsizetype start = i;
        while (i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9') {
            ++i;
        }
        while (start < i - 1 && text.at(start) == u'0') {
            ++start;
        }
        const QStringView digits = QStringView(text).mid(start, i - start);
        // Past nineteen significant digits no 64-bit number holds the run.
        const bool fits = digits.size() < 19 || (digits.size() == 19 && digits <= u"9223372036854775807");
        out.append(fits ? int(digits.toULongLong() % 256) : 255);
    }
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = FuzzInput::text(data, size);
    const QColor colour = CatalogColour::selected(text);
    FuzzInput::require(colour.isValid() && colour.alpha() == 255, "a colour text always gives an opaque colour");
    const QList<int> channels = expectedChannels(text);
    if (channels.size() < 3) {
        FuzzInput::require(colour == QColor(255, 255, 255), "fewer than three numbers give white");
    } else {
        FuzzInput::require(colour.red() == channels[0] && colour.green() == channels[1] && colour.blue() == channels[2],
                           "each channel is its number modulo 256, 255 when too long");
    }
    FuzzInput::require(CatalogColour::selected(CatalogColour::rgbText(colour)) == colour, "the rgb form reads back");
    return 0;
}
