/*
 * Converts between colour text and QColor; what rgbText() writes, selected() can read back.
 */
#include "office/catalogue/catalog_colour.h"

#include <QList>

#include <algorithm>
#include <cmath>

namespace CatalogColour {

namespace {
// A run of 300 gives 300 % 256 = 44; one that overflows 64 bits fails to parse and gives 255.
int channelOf(QStringView run)
{
    bool ok = false;
    const qlonglong value = run.toLongLong(&ok);
    return ok ? int(value % 256) : 255;
}

// 0.5 becomes 127.5 and rounds to 128.
int scaledChannel(float unit)
{
    return std::clamp(int(std::lround(unit * 255.0)), 0, 255);
}
} // namespace

// Anything but the digits 0 to 9 only separates runs: "-1.5" yields 1 and 5, and "#FF8000" has the
// single run 8000, so it gives white.
QColor selected(const QString &text)
{
    QList<int> channels;
    qsizetype i = 0;
    while (i < text.size() && channels.size() < 3) {
        if (text.at(i) < u'0' || text.at(i) > u'9') {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9') {
            ++i;
        }
        channels.append(channelOf(QStringView(text).mid(start, i - start)));
    }
    if (channels.size() < 3) {
        return QColor(255, 255, 255);
    }
    return QColor(channels.at(0), channels.at(1), channels.at(2));
}

QString rgbText(const QColor &colour)
{
    return QStringLiteral("rgb(%1, %2, %3)")
        .arg(scaledChannel(colour.redF()))
        .arg(scaledChannel(colour.greenF()))
        .arg(scaledChannel(colour.blueF()));
}

} // namespace CatalogColour
