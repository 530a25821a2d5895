/*
 * Walks the printer bytes once, front to back, and builds a list of transcript lines. Each step
 * takes one byte and hands it to the line feed, escape, group separator or text branch, which may
 * take further bytes as parameters. Style commands only change state and close the current
 * segment; the tag that shows the state is written when the next text byte arrives. Text gathers
 * in a pending line that a line feed, a tagged command or the end of input moves to the output.
 * Input that ends inside a command sets a flag, reported as the last entry.
 */
#include "esc_pos_transcript.h"

#include <QList>

#include <optional>

namespace {

// Indexed by byte - 0x80, so it covers 0x80 to 0x9F: byte 0x93 is index 19 and gives U+201C. A
// zero marks a byte with no character, such as 0x81, which is then shown in hex.
constexpr char16_t transcriptCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

QString transcriptHex(unsigned char byte)
{
    return QStringLiteral("{x%1}").arg(byte, 2, 16, QLatin1Char('0'));
}

// Single use: run() consumes the input and the state is not rewound afterwards.
class TranscriptReader
{
public:
    explicit TranscriptReader(const QByteArray &bytes) : m_bytes(bytes) {}

    QStringList run()
    {
        // Each step takes at least one byte, so the loop ends on any input.
        while (m_at < m_bytes.size()) {
            step();
        }
        // Text with no closing line feed is still pending here and would be lost without this.
        if (!m_line.isEmpty()) {
            m_out.append(m_line);
        }
        if (m_truncated) {
            m_out.append(QStringLiteral("{truncated}"));
        }
        return m_out;
    }

private:
    // Reads the next parameter byte. At the end of input it sets the truncation flag and returns
    // nothing, so callers leave their setting unchanged.
    std::optional<unsigned char> take()
    {
        if (m_at >= m_bytes.size()) {
            m_truncated = true;
            return std::nullopt;
        }
        return static_cast<unsigned char>(m_bytes.at(m_at++));
    }

    void endSegment() { m_open = false; }

    // Puts a command on its own entry. Pending text is flushed first, to keep the order in which
    // things reach the printer.
    void command(const QString &tag)
    {
        if (!m_line.isEmpty()) {
            m_out.append(m_line);
            m_line.clear();
        }
        m_out.append(tag);
        endSegment();
    }

    void textByte(unsigned char byte)
    {
        // The first byte of a segment writes the tag from the state in force at that moment, so
        // several style commands in a row give one tag. The position is used up here and is not
        // repeated on later segments.
        if (!m_open) {
            QStringList tags;
            if (m_position) {
                tags.append(QStringLiteral("@%1").arg(*m_position));
            }
            tags.append(m_align == 1 ? QStringLiteral("center") : m_align == 2 ? QStringLiteral("right") : QStringLiteral("left"));
            if (m_bold) {
                tags.append(QStringLiteral("bold"));
            }
            if (m_fontB) {
                tags.append(QStringLiteral("fontB"));
            }
            if (m_height > 1 || m_widthFactor > 1) {
                tags.append(QStringLiteral("x%1").arg(m_height));
            }
            m_line += QLatin1Char('<') + tags.join(QLatin1Char(' ')) + QLatin1Char('>');
            m_open = true;
            m_position.reset();
        }
        if (byte < 0x80) {
            m_line += QChar(byte);
        } else if (m_table == 16 && byte >= 0xA0) {
            // From 0xA0 up, CP1252 and Unicode share the same code points, so the byte is the
            // character. This test also keeps the table index below 32 in the next branch.
            m_line += QChar(byte);
        } else if (m_table == 16 && transcriptCp1252High[byte - 0x80] != 0) {
            m_line += QChar(transcriptCp1252High[byte - 0x80]);
        } else {
            m_line += transcriptHex(byte);
        }
    }

    void lineFeed()
    {
        // Appended even when empty, so blank lines on the paper stay visible. A position that no
        // text used ends with the line.
        m_out.append(m_line);
        m_line.clear();
        endSegment();
        m_position.reset();
    }

    void escape()
    {
        const auto code = take();
        if (!code) {
            return;
        }
        // Ended before the command is known, so text after any escape gets a fresh tag, even if
        // the setting did not change.
        endSegment();
        switch (*code) {
        case '@':
            m_align = 0;
            m_bold = false;
            m_fontB = false;
            m_height = 1;
            m_widthFactor = 1;
            m_table = 0;
            command(QStringLiteral("[reset]"));
            return;
        case 'a':
            if (const auto n = take()) {
                // The parameter may be the digit character or the plain number; any other value
                // means left.
                m_align = (*n == '1' || *n == 1) ? 1 : (*n == '2' || *n == 2) ? 2 : 0;
            }
            return;
        case 'E':
            if (const auto n = take()) {
                m_bold = (*n & 1) != 0;
            }
            return;
        case 'M':
            if (const auto n = take()) {
                m_fontB = (*n & 1) != 0;
            }
            return;
        case 't':
            if (const auto n = take()) {
                m_table = *n;
            }
            return;
        case '$': {
            // Both bytes are read before either is tested, low byte first: 0x2C 0x01 gives 44 +
            // 256 * 1 = 300.
            const auto low = take();
            const auto high = take();
            if (low && high) {
                m_position = *low + 256 * *high;
            }
            return;
        }
        case 'd':
            if (const auto n = take()) {
                command(QStringLiteral("[feed %1]").arg(*n));
            }
            return;
        default:
            // The parameters of an unknown command are not known, so the bytes after it are read
            // as ordinary input.
            m_line += QStringLiteral("{ESC %1}").arg(*code, 2, 16, QLatin1Char('0'));
            return;
        }
    }

    void groupSeparator()
    {
        const auto code = take();
        if (!code) {
            return;
        }
        endSegment();
        switch (*code) {
        case '!':
            if (const auto n = take()) {
                // The low four bits hold the height and the high four the width, each stored less
                // one: 0x11 gives height 2 and width 2.
                m_height = (*n & 0x0F) + 1;
                m_widthFactor = ((*n >> 4) & 0x0F) + 1;
            }
            return;
        case 'V':
            if (const auto m = take()) {
                // These two forms carry one more byte, which must be taken here or it would show
                // up as text.
                if (*m == 65 || *m == 66) {
                    take();
                }
                command(*m == '0' || *m == 0 || *m == 65 ? QStringLiteral("[cut]") : QStringLiteral("[partial cut]"));
            }
            return;
        case '(':
            functionK();
            return;
        default:
            m_line += QStringLiteral("{GS %1}").arg(*code, 2, 16, QLatin1Char('0'));
            return;
        }
    }

    // Reads a block whose length comes in its header. Size, level and data arrive in separate
    // blocks and are kept until the print block writes them as one entry.
    void functionK()
    {
        const auto k = take();
        const auto low = take();
        const auto high = take();
        if (!k || !low || !high) {
            return;
        }
        const int length = *low + 256 * *high;
        const QByteArray parameters = m_bytes.mid(m_at, length);
        // mid() stops at the end of the input, so advancing by what it returned keeps the position
        // in range when the stated length is too long.
        m_at += parameters.size();
        if (parameters.size() < length) {
            m_truncated = true;
        }
        if (*k != 'k' || parameters.size() < 2 || parameters.at(0) != '1') {
            m_line += QStringLiteral("{GS ( %1}").arg(*k, 2, 16, QLatin1Char('0'));
            return;
        }
        const char fn = parameters.at(1);
        if (fn == 'C' && parameters.size() >= 3) {
            m_qrSize = static_cast<unsigned char>(parameters.at(2));
        } else if (fn == 'E' && parameters.size() >= 3) {
            const char level = parameters.at(2);
            m_qrLevel = level == '0' ? QStringLiteral("L") : level == '1' ? QStringLiteral("M")
                        : level == '2'                   ? QStringLiteral("Q")
                                                         : QStringLiteral("H");
        } else if (fn == 'P' && parameters.size() >= 3) {
            m_qrData = parameters.mid(3);
        } else if (fn == 'Q') {
            // The level and data go in with one arg() call, so a percent sign and digit inside the
            // data are not taken for a placeholder.
            command(QStringLiteral("[qr size=%1 ec=%2] %3").arg(m_qrSize).arg(m_qrLevel, QString::fromLatin1(m_qrData)));
        }
    }

    void step()
    {
        const unsigned char byte = static_cast<unsigned char>(m_bytes.at(m_at++));
        switch (byte) {
        case 0x0A:
            lineFeed();
            return;
        case 0x1B:
            escape();
            return;
        case 0x1D:
            groupSeparator();
            return;
        // The following byte is only looked at, so a lone 0x1C at the end does not count as
        // truncation.
        case 0x1C:
            // FS . (leave Kanji mode) and FS & are state only.
            if (m_at < m_bytes.size() && (m_bytes.at(m_at) == '.' || m_bytes.at(m_at) == '&')) {
                ++m_at;
            }
            return;
        default:
            if (byte < 0x20) {
                m_line += transcriptHex(byte);
                return;
            }
            textByte(byte);
        }
    }

    // A reference, not a copy: the caller's array must outlive the reader, as it does within
    // decode().
    const QByteArray &m_bytes;
    qsizetype m_at = 0;
    QStringList m_out;
    QString m_line;
    bool m_open = false;
    std::optional<int> m_position;
    int m_align = 0;
    bool m_bold = false;
    bool m_fontB = false;
    int m_height = 1;
    int m_widthFactor = 1;
    int m_table = 0;
    int m_qrSize = 3;
    QString m_qrLevel = QStringLiteral("L");
    QByteArray m_qrData;
    bool m_truncated = false;
};

} // namespace

QStringList EscPosTranscript::decode(const QByteArray &bytes)
{
    return TranscriptReader(bytes).run();
}
