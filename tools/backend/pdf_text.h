#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A small PDF of text, written by hand (the back end links no Qt GUI): A4 pages, lines in the
// built-in Helvetica, so any PDF reader and text extractor reads it. Characters outside
// Latin-1 print as "?".
struct PdfTextLine
{
    QString text;
    bool bold = false;
};

// One page per entry of `pages`; `title` goes into the document information. A non-empty
// `qrCode` is drawn as that text's QR code under the last line, on a page of its own when the
// last page has no room left for it.
QByteArray pdfTextDocument(const QString &title, const QList<QList<PdfTextLine>> &pages,
                           const QString &qrCode = QString());

// `lines` cut into pages of at most `linesPerPage`.
QList<QList<PdfTextLine>> pdfTextPages(const QList<PdfTextLine> &lines, int linesPerPage = 46);
