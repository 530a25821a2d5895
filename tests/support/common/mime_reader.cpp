/*
 * Reads a raw mail message into a tree of MimePart values so that tests can inspect it. parse()
 * separates headers from body, calls itself for each piece of a multipart, and undoes the transfer
 * encoding of the other parts straight away. Headers are kept raw and their encoded words are
 * decoded only when header(), parameter() or fileName() asks. Bodies stay bytes: no charset is
 * applied to them.
 */
#include "mime_reader.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace {

// Turns "=C3=A9" into the two bytes C3 A9. With headerForm an underscore is a space, as in encoded
// words; in a body it stays an underscore.
QByteArray decodeQuotedPrintable(const QByteArray &in, bool headerForm)
{
    QByteArray out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in.at(i);
        // Line breaks are tested before the hex case, which would otherwise take the CR and LF for
        // two digits.
        if (c == '=' && in.mid(i + 1, 2) == "\r\n") {
            i += 2; // soft line break
        } else if (c == '=' && i + 1 < in.size() && in.at(i + 1) == '\n') {
            i += 1;
        } else if (c == '=' && i + 2 < in.size()) {
            const QByteArray hex = QByteArray::fromHex(in.mid(i + 1, 2));
            out.append(hex.isEmpty() ? char(0) : hex.at(0));
            i += 2;
        } else if (headerForm && c == '_') {
            out.append(' ');
        } else {
            out.append(c);
        }
    }
    return out;
}

QList<std::pair<QByteArray, QByteArray>> readHeaders(const QByteArray &block)
{
    QList<std::pair<QByteArray, QByteArray>> out;
    for (const QByteArray &line : block.split('\n')) {
        const QByteArray trimmedEnd = line.endsWith('\r') ? line.chopped(1) : line;
        if (trimmedEnd.isEmpty()) {
            continue;
        }
        // A folded line continues the header above it. Its leading white space is kept, so "a"
        // followed by " b" reads "a b".
        if ((trimmedEnd.startsWith(' ') || trimmedEnd.startsWith('\t')) && !out.isEmpty()) {
            out.last().second += trimmedEnd;
            continue;
        }
        const qsizetype colon = trimmedEnd.indexOf(':');
        if (colon > 0) {
            out.append({trimmedEnd.left(colon).trimmed(), trimmedEnd.mid(colon + 1).trimmed()});
        }
    }
    return out;
}

QByteArray parameterOf(const QByteArray &value, const QByteArray &name)
{
    // Skips the main value before the first semicolon, leaving only the parameters.
    for (const QByteArray &piece : value.split(';').mid(1)) {
        const qsizetype eq = piece.indexOf('=');
        if (eq < 0 || piece.left(eq).trimmed().toLower() != name.toLower()) {
            continue;
        }
        QByteArray v = piece.mid(eq + 1).trimmed();
        if (v.startsWith('"') && v.endsWith('"') && v.size() >= 2) {
            v = v.mid(1, v.size() - 2);
            v.replace("\\\"", "\"").replace("\\\\", "\\");
        }
        return v;
    }
    return {};
}

} // namespace

QByteArray MimePart::rawHeader(const QByteArray &name) const
{
    // The first header of that name wins, in any letter case; an absent header and an empty one
    // give the same result.
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

QString MimePart::header(const QByteArray &name) const
{
    return MimeReader::decodeWords(rawHeader(name));
}

QByteArray MimePart::mimeType() const
{
    const QByteArray type = rawHeader("Content-Type").split(';').value(0).trimmed().toLower();
    // A part without a type counts as text/plain, the MIME default. "Text/HTML; charset=utf-8"
    // gives "text/html".
    return type.isEmpty() ? QByteArrayLiteral("text/plain") : type;
}

QString MimePart::parameter(const QByteArray &headerName, const QByteArray &parameter) const
{
    return MimeReader::decodeWords(parameterOf(rawHeader(headerName), parameter));
}

QString MimePart::fileName() const
{
    const QString fromDisposition = parameter("Content-Disposition", "filename");
    return fromDisposition.isEmpty() ? parameter("Content-Type", "name") : fromDisposition;
}

QList<MimePart> MimePart::leaves() const
{
    // A part without children is its own leaf, including a multipart in which no piece was found.
    // Otherwise the leaves come depth first, in message order.
    if (parts.isEmpty()) {
        return {*this};
    }
    QList<MimePart> out;
    for (const MimePart &part : parts) {
        out += part.leaves();
    }
    return out;
}

namespace MimeReader {

QString decodeWords(const QByteArray &value)
{
    // Captures the charset, the encoding letter and the payload: "=?utf-8?Q?a_b?=" yields "a b".
    static const QRegularExpression word(QStringLiteral("=\\?([^?]+)\\?([BbQq])\\?([^?]*)\\?="));
    const QString text = QString::fromUtf8(value);
    QString out;
    qsizetype last = 0;
    bool previousWasWord = false;
    for (const QRegularExpressionMatch &m : word.globalMatch(text)) {
        const QString between = text.mid(last, m.capturedStart() - last);
        // White space between two adjacent encoded words is not part of the text.
        if (!(previousWasWord && between.trimmed().isEmpty())) {
            out += between;
        }
        const QByteArray payload = m.captured(3).toLatin1();
        const QByteArray bytes = m.captured(2).toUpper() == u"B" ? QByteArray::fromBase64(payload)
                                                                 : decodeQuotedPrintable(payload, true);
        // Each word names its own charset, so each gets its own decoder; a charset Qt does not
        // know is read as Latin-1.
        QStringDecoder decoder(m.captured(1).toLatin1().constData());
        out += decoder.isValid() ? QString(decoder(bytes)) : QString::fromLatin1(bytes);
        last = m.capturedEnd();
        previousWasWord = true;
    }
    out += text.mid(last);
    return out;
}

MimePart parse(const QByteArray &raw)
{
    MimePart part;
    // The first blank line ends the headers, looked for with CRLF and then with bare LF. With
    // neither, everything is headers and the body is empty.
    qsizetype split = raw.indexOf("\r\n\r\n");
    qsizetype skip = 4;
    if (split < 0) {
        split = raw.indexOf("\n\n");
        skip = 2;
    }
    const QByteArray head = split < 0 ? raw : raw.left(split);
    const QByteArray body = split < 0 ? QByteArray() : raw.mid(split + skip);
    part.headers = readHeaders(head);

    if (part.mimeType().startsWith("multipart/")) {
        const QByteArray boundary = "--" + parameterOf(part.rawHeader("Content-Type"), "boundary");
        QList<QByteArray> pieces;
        qsizetype pos = body.indexOf(boundary);
        while (pos >= 0) {
            // When no line end follows, indexOf gives -1 and start becomes 0, which the next test
            // treats as the end.
            const qsizetype start = body.indexOf('\n', pos) + 1;
            if (body.mid(pos + boundary.size(), 2) == "--" || start <= 0) {
                break;
            }
            // The CRLF before a delimiter belongs to the delimiter, so it stays out of the piece;
            // adding 2 to next puts pos on the dashes of that delimiter. A piece with no delimiter
            // after it is not kept.
            const qsizetype next = body.indexOf("\r\n" + boundary, start);
            if (next < 0) {
                break;
            }
            pieces.append(body.mid(start, next - start));
            pos = next + 2;
        }
        for (const QByteArray &piece : std::as_const(pieces)) {
            part.parts.append(parse(piece));
        }
        return part;
    }
    const QByteArray encoding = part.rawHeader("Content-Transfer-Encoding").trimmed().toLower();
    if (encoding == "base64") {
        part.body = QByteArray::fromBase64(QByteArray(body).replace("\r\n", ""));
    } else if (encoding == "quoted-printable") {
        part.body = decodeQuotedPrintable(body, false);
    } else {
        // Other encodings, or none, leave the bytes as they came.
        part.body = body;
    }
    return part;
}

} // namespace MimeReader
