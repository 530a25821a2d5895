#pragma once

// Reads back a raw e-mail message the way a mail program would: unfolded headers (RFC 2047
// words decoded), multipart bodies split by their boundary, transfer encodings undone.

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

struct MimePart
{
    QList<std::pair<QByteArray, QByteArray>> headers; // raw values, unfolded
    QByteArray body;                                  // decoded, for a leaf
    QList<MimePart> parts;                            // for a multipart

    // The first header of that name (any case), RFC 2047 words decoded.
    QString header(const QByteArray &name) const;
    QByteArray rawHeader(const QByteArray &name) const;
    // "text/plain", lower case, without parameters; "text/plain" when absent.
    QByteArray mimeType() const;
    // A parameter of Content-Type or Content-Disposition ("charset", "filename", "name").
    QString parameter(const QByteArray &headerName, const QByteArray &parameter) const;
    QString fileName() const;
    // Every leaf below this part, depth first.
    QList<MimePart> leaves() const;
};

namespace MimeReader {
MimePart parse(const QByteArray &raw);
QString decodeWords(const QByteArray &value);
} // namespace MimeReader
