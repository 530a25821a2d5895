/*
 * Draws small square pictures for articles and companies and encodes them as PNG without an image
 * library. Shapes and letters are laid out on a grid of 96 by 96 units, and Canvas tests each
 * pixel's centre against them, so one drawing serves any size. Painting is opaque and later shapes
 * cover earlier ones, which makes the order of the draw calls part of the picture. The finished
 * pixels go through zlib and are wrapped in chunks with their checksums.
 */
#include "png_tile.h"

#include <QHash>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {
// The CRC that PNG asks for, computed a byte at a time. The table holds the result of eight shift
// steps for each byte value and is built once, on the first call.
quint32 crc32(const QByteArray &data)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (const char byte : data) {
        c = table[(c ^ quint8(byte)) & 0xFF] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}

QByteArray bigEndian(quint32 value)
{
    QByteArray out(4, '\0');
    qToBigEndian(value, out.data());
    return out;
}

// The length counts the data alone, while the checksum covers the type and the data. A chunk is
// therefore 12 bytes longer than its data, and the empty IEND is 12 bytes in all.
QByteArray chunk(const char *type, const QByteArray &data)
{
    const QByteArray typed = QByteArray(type) + data;
    return bigEndian(quint32(data.size())) + typed + bigEndian(crc32(typed));
}

// A share of 0 gives the first colour and 1 the other; it must stay between them for the result to
// fit a byte. A part of 200 mixed with black at 0.3 gives 140.
TileColour mix(TileColour colour, TileColour other, double share)
{
    const auto part = [share](quint8 a, quint8 b) { return quint8(std::lround(a * (1 - share) + b * share)); };
    return {part(colour.red, other.red), part(colour.green, other.green), part(colour.blue, other.blue)};
}

// An RGB picture drawn on a design grid of 96 x 96, scaled to the picture's size.
class Canvas
{
public:
    // size is the side in pixels and must be above zero.
    Canvas(int size, TileColour ground)
        : m_size(size)
        , m_pixels(std::size_t(size) * std::size_t(size), ground)
    {
    }

    // Every pixel whose centre, in design units, passes `inside`.
    template <typename Inside>
    void fill(TileColour colour, Inside inside)
    {
        // At 192 pixels a pixel is 0.5 units wide and the first centre lies at 0.25. A pixel is
        // either painted whole or left alone, so edges are not smoothed.
        const double unit = 96.0 / m_size;
        for (int y = 0; y < m_size; ++y) {
            for (int x = 0; x < m_size; ++x) {
                if (inside((x + 0.5) * unit, (y + 0.5) * unit)) {
                    m_pixels[std::size_t(y) * std::size_t(m_size) + std::size_t(x)] = colour;
                }
            }
        }
    }

    void rect(TileColour colour, double left, double top, double right, double bottom)
    {
        // Right and bottom edges are left out, so rectangles that share an edge neither overlap
        // nor leave a gap.
        fill(colour, [=](double x, double y) { return x >= left && x < right && y >= top && y < bottom; });
    }

    void ellipse(TileColour colour, double cx, double cy, double rx, double ry)
    {
        fill(colour, [=](double x, double y) {
            const double dx = (x - cx) / rx;
            const double dy = (y - cy) / ry;
            return dx * dx + dy * dy <= 1;
        });
    }

    // A shape whose left and right edges run straight from the top row to the bottom row.
    void trapezoid(TileColour colour, double top, double bottom, double topLeft, double topRight, double bottomLeft,
                   double bottomRight)
    {
        fill(colour, [=](double x, double y) {
            // Leaving here outside the rows also keeps the division below from seeing a height of
            // zero.
            if (y < top || y >= bottom) {
                return false;
            }
            // t runs from 0 at the top to 1 at the bottom. For the cup's body, 18 to 52 high, y =
            // 35 gives t = 0.5 and edges at 26 and 62.
            const double t = (y - top) / (bottom - top);
            return x >= topLeft + (bottomLeft - topLeft) * t && x < topRight + (bottomRight - topRight) * t;
        });
    }

    QByteArray png() const
    {
        QByteArray raw;
        // Each row is one filter byte followed by three bytes per pixel.
        raw.reserve((m_size * 3 + 1) * m_size);
        for (int y = 0; y < m_size; ++y) {
            raw.append('\0'); // no filter
            for (int x = 0; x < m_size; ++x) {
                const TileColour &c = m_pixels[std::size_t(y) * std::size_t(m_size) + std::size_t(x)];
                raw.append(char(c.red)).append(char(c.green)).append(char(c.blue));
            }
        }
        QByteArray header = bigEndian(quint32(m_size)) + bigEndian(quint32(m_size));
        header.append(char(8)).append(char(2)).append(char(0)).append(char(0)).append(char(0)); // 8-bit RGB
        // qCompress writes a zlib stream after a 4-byte length of its own.
        const QByteArray zlib = qCompress(raw, 9).mid(4);
        return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", zlib) + chunk("IEND", {});
    }

private:
    int m_size;
    std::vector<TileColour> m_pixels;
};

// Letters and digits five dots wide and seven high; each row's dots are the low five bits.
const std::array<quint8, 7> *glyph(QChar c)
{
    static const std::array<std::array<quint8, 7>, 36> glyphs = {{
        {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}, {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E},
        {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}, {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E},
        {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}, {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10},
        {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}, {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11},
        {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}, {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C},
        {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}, {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F},
        {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}, {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11},
        {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}, {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10},
        {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}, {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11},
        {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}, {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04},
        {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}, {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04},
        {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}, {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11},
        {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F},
        {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
        {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
        {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
        {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
        {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
    }};
    // Letters come first in the table, then digits: C is entry 2 and 7 is entry 33. Lower case has
    // no entry, so callers pass upper case.
    if (c >= u'A' && c <= u'Z') {
        return &glyphs[std::size_t(c.unicode() - u'A')];
    }
    if (c >= u'0' && c <= u'9') {
        return &glyphs[std::size_t(26 + c.unicode() - u'0')];
    }
    // initials() uses this null as its test for characters that cannot be drawn.
    return nullptr;
}

// The first letter or digit of the first two words, accents dropped: "Café expresso" is "CE".
QString initials(const QString &description)
{
    QString out;
    // The decomposition turns an accented letter into the plain letter and a separate mark, and
    // the mark has no glyph. A word without any glyph adds nothing, so "Pão & Queijo" gives "PQ".
    // The result may be empty, and then no letters are drawn.
    const QString plain = description.normalized(QString::NormalizationForm_KD).toUpper();
    for (const QString &word : plain.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        for (const QChar c : word) {
            if (glyph(c)) {
                out.append(c);
                break;
            }
        }
        if (out.size() == 2) {
            break;
        }
    }
    return out;
}

// With the default top the letters cover 68 to 89, clear of the shapes, which end by 62.
void drawInitials(Canvas &canvas, TileColour colour, const QString &text, double top = 68)
{
    constexpr double dot = 3;
    constexpr double advance = 6 * dot;
    // Centres the text, leaving out the gap after the last letter. Two letters are 2 * 18 - 3 = 33
    // units wide and start at 31.5; one letter starts at 40.5.
    const double left = 48 - (text.size() * advance - dot) / 2;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const std::array<quint8, 7> *rows = glyph(text.at(i));
        // A character without a glyph draws nothing but still takes up its width.
        for (int row = 0; row < 7 && rows; ++row) {
            for (int column = 0; column < 5; ++column) {
                // The leftmost dot is bit 0x10, so the mask moves right with the column.
                if ((*rows)[std::size_t(row)] & (0x10 >> column)) {
                    const double x = left + double(i) * advance + column * dot;
                    const double y = top + row * dot;
                    canvas.rect(colour, x, y, x + dot, y + dot);
                }
            }
        }
    }
}

enum class Shape { cup, glass, bottle, plate, cake, box };

Shape shapeOf(const QString &category)
{
    static const QHash<QString, Shape> shapes = {
        {QStringLiteral("CAF"), Shape::cup},   {QStringLiteral("BEB"), Shape::glass}, {QStringLiteral("VIN"), Shape::bottle},
        {QStringLiteral("PRA"), Shape::plate}, {QStringLiteral("PET"), Shape::plate}, {QStringLiteral("SOB"), Shape::cake},
        {QStringLiteral("GEL"), Shape::cake},  {QStringLiteral("PAD"), Shape::cake},
    };
    // Case and outer spaces don't matter, so " caf " is a cup; an unknown or empty category gets
    // the box.
    return shapes.value(category.trimmed().toUpper(), Shape::box);
}

void drawShape(Canvas &canvas, Shape shape, TileColour colour, TileColour light, TileColour dark)
{
    switch (shape) {
    case Shape::cup:
        // The handle comes first: a disc, then a lighter disc for its hole. The body painted next
        // hides the part of both that lies inside the cup.
        canvas.ellipse(colour, 66, 34, 10, 11);
        canvas.ellipse(light, 66, 34, 5, 6);
        canvas.trapezoid(colour, 18, 52, 22, 66, 30, 58);
        canvas.ellipse(dark, 44, 56, 30, 5);
        break;
    case Shape::glass:
        canvas.trapezoid(colour, 10, 60, 26, 70, 34, 62);
        canvas.trapezoid(light, 13, 28, 29, 67, 31, 65); // the empty top of the glass
        break;
    case Shape::bottle:
        canvas.rect(colour, 44, 6, 52, 24);
        canvas.rect(dark, 43, 4, 53, 9);
        canvas.ellipse(colour, 48, 28, 12, 8);
        canvas.rect(colour, 36, 28, 60, 62);
        canvas.rect(light, 38, 38, 58, 52); // the label
        break;
    case Shape::plate:
        // The lighter disc sits 2 units higher than the dark one, which leaves a rim of 2 units at
        // the back and 6 at the front.
        canvas.ellipse(dark, 48, 40, 40, 20);
        canvas.ellipse(light, 48, 38, 34, 16);
        canvas.ellipse(colour, 48, 36, 20, 9);
        break;
    case Shape::cake:
        canvas.rect(colour, 18, 32, 78, 60);
        canvas.rect(light, 18, 32, 78, 39); // the icing
        canvas.rect(light, 18, 46, 78, 49); // the filling
        canvas.rect(dark, 46, 16, 50, 32);  // a candle
        // The flame has the same colour for every article, and its lowest point meets the candle's
        // top at 16.
        canvas.ellipse(TileColour{0xff, 0xb3, 0x00}, 48, 11, 3, 5);
        break;
    case Shape::box:
        // The lid overlaps the body by 4 units, and the tape comes last so that it runs over both.
        canvas.rect(colour, 20, 22, 76, 60);
        canvas.rect(dark, 17, 16, 79, 26); // the lid
        canvas.rect(light, 45, 16, 51, 60); // the tape
        break;
    }
}
} // namespace

QByteArray articlePicture(TileColour colour, const QString &category, const QString &description, int size)
{
    const TileColour white{0xff, 0xff, 0xff};
    const TileColour black{0, 0, 0};
    // The ground is the article's own colour taken 85% towards white. The light tone goes only
    // 55%, so it still stands out from the ground.
    Canvas canvas(size, mix(colour, white, 0.85));
    drawShape(canvas, shapeOf(category), colour, mix(colour, white, 0.55), mix(colour, black, 0.3));
    drawInitials(canvas, mix(colour, black, 0.3), initials(description));
    return canvas.png();
}

QByteArray companyPicture(TileColour colour, const QString &name, int size)
{
    const TileColour white{0xff, 0xff, 0xff};
    Canvas canvas(size, white);
    canvas.ellipse(colour, 48, 48, 46, 46);
    // The smaller, paler disc leaves a ring 6 units wide in the full colour.
    canvas.ellipse(mix(colour, white, 0.25), 48, 48, 40, 40);
    // Letters are 7 dots of 3 units high, so starting 10.5 above the middle centres them, from
    // 37.5 to 58.5.
    drawInitials(canvas, white, initials(name), 48 - 3.5 * 3);
    return canvas.png();
}
