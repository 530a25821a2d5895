/*
 * Turns text, rows and QR codes into ESC/POS bytes that the caller sends in the order they were
 * made. The members mirror the style the printer was last told, so dropping or reordering returned
 * bytes makes that record false; reset brings both to a known state and belongs at the start. text
 * and row take their bytes from encode and their style commands from styleChange, and place what
 * they print in dots counted from the left edge.
 */
#include "pos/documents/printing/esc_pos_generator.h"

#include "pos/documents/printing/esc_pos_encoding_error.h"
#include "pos/documents/receipt/pos_receipt_text_rules.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr char escPosEsc = 0x1B;
constexpr char escPosGs = 0x1D;
constexpr char escPosFs = 0x1C;
constexpr char escPosLf = 0x0A;

// CP1252's printable characters between 0x80 and 0x9F; 0 marks a hole in the table.
constexpr char16_t escPosCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

char escPosAlignByte(EscPosAlign align)
{
    switch (align) {
    case EscPosAlign::center:
        return '1';
    case EscPosAlign::right:
        return '2';
    case EscPosAlign::left:
        break;
    }
    return '0';
}

QByteArray escPosPosition(int dots)
{
    // ESC $ takes the distance from the left edge, low byte first: 318 dots go out as 0x3E 0x01.
    QByteArray out;
    out.append(escPosEsc).append('$');
    out.append(static_cast<char>(dots & 0xFF)).append(static_cast<char>((dots >> 8) & 0xFF));
    return out;
}

} // namespace

EscPosGenerator::EscPosGenerator(PrinterPaperSize paper, EscPosProfile profile)
    : m_paper(paper), m_profile(std::move(profile))
{
}

int EscPosGenerator::widthDots() const
{
    return m_paper == PrinterPaperSize::mm80 ? 576 : 384;
}

// Font a comes to 12 dots a character on both papers (384 / 32 and 576 / 48). Font b takes 9 on 80
// mm but 384 / 42, about 9.14, on 58 mm, so row has to keep character widths as doubles.
int EscPosGenerator::charsPerLine(EscPosFont font) const
{
    if (m_paper == PrinterPaperSize::mm80) {
        return font == EscPosFont::b ? 64 : 48;
    }
    return font == EscPosFont::b ? 42 : 32;
}

// One UTF-16 unit gives one byte, so callers may measure a line by its QString size. A character
// outside the basic plane arrives as two surrogates, and the first of them throws.
QByteArray EscPosGenerator::encode(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar qc : text) {
        char16_t c = qc.unicode();
        // Replacement comes before the table search, so U+2019 and U+2022 print as an apostrophe
        // and a full stop although the table has both.
        if (c == 0x2019 || c == 0x00B4) {
            c = u'\'';
        } else if (c == 0x00BB) {
            c = u'"';
        } else if (c == 0x00A0) {
            c = u' ';
        } else if (c == 0x2022) {
            c = u'.';
        }
        if (c < 0x20 || c == 0x7F) {
            out.append(' '); // never let document text reach the printer as a command
        } else if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out.append(static_cast<char>(c));
        } else {
            int found = -1;
            for (int i = 0; i < 32; ++i) {
                if (escPosCp1252High[i] != 0 && escPosCp1252High[i] == c) {
                    found = i;
                }
            }
            if (found < 0) {
                throw EscPosEncodingError(
                    QStringLiteral("O texto tem um carácter que a impressora não imprime: \"%1\".").arg(qc));
            }
            // The slot is the offset from 0x80: the euro sign in slot 0 gives 0x80, the long dash
            // U+2014 in slot 23 gives 0x97.
            out.append(static_cast<char>(0x80 + found));
        }
    }
    return out;
}

EscPosFont EscPosGenerator::effectiveFont(const EscPosStyle &style) const
{
    if (style.font) {
        return *style.font;
    }
    // A style without a font is measured in the last font sent, since that is what the printer
    // will use.
    return m_font.value_or(EscPosFont::a);
}

QByteArray EscPosGenerator::styleChange(const EscPosStyle &style)
{
    QByteArray out;
    if (style.align != m_align) {
        out.append(escPosEsc).append('a').append(escPosAlignByte(style.align));
        m_align = style.align;
    }
    if (style.bold != m_bold) {
        out.append(escPosEsc).append('E').append(style.bold ? '\x01' : '\x00');
        m_bold = style.bold;
    }
    // Until reset or a first named font, m_font is empty and equals no font, so that first one is
    // sent even when it is a.
    if (style.font && style.font != m_font) {
        out.append(escPosEsc).append('M').append(*style.font == EscPosFont::b ? '\x01' : '\x00');
        m_font = style.font;
    }
    if (style.height != m_height) {
        // The low bits of GS ! hold the height less one: 2 sends 1, double height at normal width,
        // so charsPerLine stays valid for tall text.
        out.append(escPosGs).append('!').append(static_cast<char>(style.height - 1));
        m_height = style.height;
    }
    // FS . leaves Kanji mode, where high bytes would be read as parts of two-byte characters.
    // Neither this nor the code table is recorded, so they are sent even when nothing else
    // changes.
    out.append(escPosFs).append('.');
    if (style.codeTable) {
        out.append(escPosEsc).append('t').append(static_cast<char>(m_profile.codePage(*style.codeTable)));
    }
    return out;
}

QByteArray EscPosGenerator::reset()
{
    m_align = EscPosAlign::left;
    m_bold = false;
    m_font = EscPosFont::a; // what the printer's reset leaves
    m_height = 1;
    return QByteArray().append(escPosEsc).append('@');
}

QByteArray EscPosGenerator::text(const QString &line, const EscPosStyle &style)
{
    const QByteArray encoded = encode(line); // fail before any state changes
    const int perLine = charsPerLine(effectiveFont(style));
    if (line.size() > perLine) {
        // Left to itself the printer breaks a long line wherever the paper ends, inside a word.
        QByteArray out;
        // Pieces go through text again, so wrapWords must return none longer than perLine or the
        // recursion would not end.
        for (const QString &piece : PosReceiptTextRules::wrapWords(line, perLine)) {
            out.append(text(piece, style));
        }
        return out;
    }
    QByteArray out = escPosPosition(0);
    out.append(styleChange(style));
    out.append(encoded);
    out.append(escPosLf);
    return out;
}

// Prints the cells side by side; a pass takes one line's worth from each and leaves the rest in
// pending for the next. With wrap, a first cell of width 6 on 58 mm in font a runs from 0 to 192 -
// 1 - 5 = 186 dots and fits 15 characters.
QByteArray EscPosGenerator::row(const QList<EscPosColumn> &columns, bool wrap)
{
    const double width = widthDots();
    QList<QString> pending;
    for (const EscPosColumn &column : columns) {
        pending.append(column.text);
    }
    // Without wrapping the last text keeps its line whole; the others break between words within
    // the room it leaves them, or, when a word of theirs does not fit there, go whole above it.
    const QList<int> rooms = wrap ? QList<int>() : roomsBesideTheRight(columns, pending);
    QByteArray out;
    // With wrap, rooms is empty and the signed bound is -1, so nothing runs. The last column is
    // left out because its room of 0 means no limit.
    for (qsizetype i = 0; i < rooms.size() - 1; ++i) {
        const QStringList words = pending.at(i).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (std::any_of(words.cbegin(), words.cend(), [&](const QString &word) { return word.size() > rooms.at(i); })) {
            EscPosStyle above = columns.at(i).style;
            above.align = EscPosAlign::left;
            out.append(text(pending.at(i), above));
            pending[i].clear();
        }
    }
    // The first pass runs even when the texts are all empty, so a row gives at least a line feed.
    bool first = true;
    while (first || std::any_of(pending.cbegin(), pending.cend(), [](const QString &t) { return !t.isEmpty(); })) {
        first = false;
        int before = 0;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const EscPosColumn &column = columns.at(i);
            const double start = before == 0 ? 0.0 : before * width / 12.0 - 1.0;
            const double end = (before + column.width) * width / 12.0 - 1.0 - columnGap;
            before += column.width;
            const double charWidth = width / charsPerLine(effectiveFont(column.style));
            const int fit = wrap ? static_cast<int>((end - start) / charWidth) : rooms.at(i);
            QString shown = pending.at(i);
            pending[i].clear();
            if (fit > 0 && shown.size() > fit) {
                // Between words, as everywhere on paper; only a word longer than the room is cut.
                QStringList pieces = PosReceiptTextRules::wrapWords(shown, fit);
                shown = pieces.takeFirst();
                // The rest is joined again and wrapped afresh on the next pass.
                pending[i] = pieces.join(QLatin1Char(' '));
            }
            const QByteArray encoded = encode(shown);
            const double used = static_cast<double>(shown.size()) * charWidth;
            double position = start;
            if (column.style.align == EscPosAlign::right) {
                // On 58 mm in font a, "12.50" in a last cell ends at 384 - 1 - 5 = 378, uses 60
                // dots and starts at 318.
                position = end - used;
            } else if (column.style.align == EscPosAlign::center) {
                position = start + ((end - start) - used) / 2.0;
            }
            // A text wider than its room can start left of the paper; the command's distance is
            // unsigned, so it starts at 0 instead.
            out.append(escPosPosition(position < 0 ? 0 : static_cast<int>(position)));
            out.append(styleChange(column.style));
            out.append(encoded);
        }
        out.append(escPosLf);
    }
    return out;
}

// On one line a right-aligned text (an amount) keeps every character, even when it is wider
// than its column and starts further left; the text before it gets the characters that fit
// until a gap before it, never printed under it. The last text has no limit (0).
QList<int> EscPosGenerator::roomsBesideTheRight(const QList<EscPosColumn> &columns, const QList<QString> &texts) const
{
    const double width = widthDots();
    QList<int> rooms(columns.size(), 0);
    double nextText = width; // where the text to the right begins
    // Counting starts from the right edge while row counts from the left, so the widths must add
    // up to 12 for both to agree.
    int after = 12;          // twelfths up to this column's right edge
    for (qsizetype i = columns.size() - 1; i >= 0; --i) {
        const EscPosColumn &column = columns.at(i);
        const int before = after - column.width;
        const double start = before <= 0 ? 0.0 : before * width / 12.0 - 1.0;
        const double end = after * width / 12.0 - 1.0 - columnGap;
        const double charWidth = width / charsPerLine(effectiveFont(column.style));
        qsizetype shown = texts.at(i).size();
        if (i < columns.size() - 1) {
            // Two cells of width 6 on 58 mm, font a, with an amount of 8 characters: it starts at
            // 378 - 96 = 282, leaving (282 - 5) / 12, so 23 characters, where wrapping allows 15.
            // The minimum is 1 because row reads 0 as no limit.
            rooms[i] = std::max(1, static_cast<int>((nextText - columnGap - start) / charWidth));
            shown = std::min<qsizetype>(shown, rooms[i]);
        }
        const double used = static_cast<double>(shown) * charWidth;
        double text = start;
        if (column.style.align == EscPosAlign::right) {
            text = end - used;
        } else if (column.style.align == EscPosAlign::center) {
            text = start + ((end - start) - used) / 2.0;
        }
        nextText = std::max(0.0, text);
        after = before;
    }
    return rooms;
}

QByteArray EscPosGenerator::rule()
{
    // Exactly one line of dashes in the current font, 32 for font a on 58 mm, so text does not
    // wrap it. The plain style also turns off bold and double height.
    return text(QString(charsPerLine(m_font.value_or(EscPosFont::a)), QLatin1Char('-')), EscPosStyle{});
}

QByteArray EscPosGenerator::feed(int lines)
{
    // The count is a single byte: 300 becomes 255, and a negative number 0.
    return QByteArray().append(escPosEsc).append('d').append(static_cast<char>(std::clamp(lines, 0, 255)));
}

QByteArray EscPosGenerator::cut()
{
    // The line feeds come first, to carry the last printed line past the blade before GS V cuts.
    return QByteArray(5, escPosLf).append(escPosGs).append('V').append('0');
}

QByteArray EscPosGenerator::qrCode(const QString &data, int moduleSize)
{
    // Encoded before styleChange, so a character that cannot be printed throws with the recorded
    // style untouched.
    const QByteArray payload = encode(data);
    EscPosStyle centred;
    centred.align = EscPosAlign::center;
    QByteArray out = styleChange(centred);
    const auto function = [&out](char fn, const QByteArray &parameters) {
        // The length also counts the '1' and the function byte: 300 bytes of data plus the '0'
        // before them make 303, sent as 0x2F 0x01.
        const int length = static_cast<int>(parameters.size()) + 2;
        out.append(escPosGs).append('(').append('k');
        out.append(static_cast<char>(length & 0xFF)).append(static_cast<char>((length >> 8) & 0xFF));
        out.append('1').append(fn).append(parameters);
    };
    // The order matters: size and error correction are set first, 'P' stores the data, and 'Q'
    // prints what is stored.
    function('C', QByteArray(1, static_cast<char>(moduleSize)));
    function('E', QByteArray(1, '0'));
    function('P', QByteArray(1, '0') + payload);
    function('Q', QByteArray(1, '0'));
    return out;
}

QByteArray EscPosGenerator::emptyLines(int count)
{
    return QByteArray(std::max(count, 0), escPosLf);
}
