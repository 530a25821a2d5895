/*
 * Builds a complete PDF in memory as a list of numbered objects, then joins them and records where
 * each one starts for the cross-reference table. Page text becomes content streams with one text
 * block per line that isn't empty, and the QR code is added to the last page as filled rectangles.
 * Objects 1 to 5 are fixed and referred to by number in the text, so their order must not change;
 * pages follow from object 6.
 */
#include "pdf_text.h"

#include "platform/data/qr_modules.h"

namespace {

// Text of a PDF string: Latin-1 (which the fonts' WinAnsi encoding shares for the letters we
// print), with \, ( and ) escaped.
QByteArray pdfString(const QString &text)
{
    QByteArray out = "(";
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == '\\' || u == '(' || u == ')') {
            out += '\\';
            out += char(u);
        } else if (u < 0x20 || (u >= 0x7f && u < 0xa0) || u > 0xff) {
            // The euro sign is byte 0x80 in WinAnsi. The rest of 0x80 to 0x9f differs from Latin-1
            // and prints as "?"; a character outside the 16-bit range is two units and prints as
            // two.
            out += u == 0x20ac ? '\x80' : '?';
        } else {
            out += char(u);
        }
    }
    return out + ')';
}

// Distances are in points from the page's foot. A page of 46 lines has its last baseline at 790 -
// 45 * 16 = 70.
constexpr int kLeading = 16;
constexpr int kBottom = 40;
constexpr int kTop = 790;
constexpr int kLeft = 56;
// About 30 mm, the size a till's reader and the tax authority's app read at once.
constexpr double kQrSize = 85;

// The dark modules as rectangles, top left at (left, top).
QByteArray qrContent(const QString &text, double left, double top)
{
    const QrModules::Code code = QrModules::encode(text.toUtf8(), QR_ECLEVEL_M);
    // Text that cannot be encoded leaves the document without a code instead of failing it.
    if (!code || code->width <= 0) {
        return {};
    }
    // The code keeps its size whatever its module count: 25 modules are 3.4 points each. A
    // rectangle is placed by its lower left corner and y grows upwards, hence row + 1 below.
    const double module = kQrSize / code->width;
    QByteArray out = "0 g\n";
    QrModules::forEachDarkRun(*code, [&](int row, int column, int length) {
        out += QByteArray::number(left + module * column, 'f', 2) + ' ' + QByteArray::number(top - module * (row + 1), 'f', 2)
               + ' ' + QByteArray::number(module * length, 'f', 2) + ' ' + QByteArray::number(module, 'f', 2) + " re\n";
    });
    return out + "f\n";
}

// Where the next line of a page of `count` lines would sit.
int lineY(qsizetype count)
{
    return kTop - kLeading * int(count);
}

QByteArray pageContent(const QList<PdfTextLine> &lines)
{
    QByteArray content;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const PdfTextLine &line = lines.at(i);
        // An empty line draws nothing but keeps its place, since the position comes from the
        // index.
        if (line.text.isEmpty()) {
            continue;
        }
        content += "BT\n";
        content += line.bold ? "/F2 12 Tf\n" : "/F1 10 Tf\n";
        content += QByteArray::number(kLeft) + ' ' + QByteArray::number(lineY(i)) + " Td\n";
        content += pdfString(line.text) + " Tj\nET\n";
    }
    return content;
}

} // namespace

QByteArray pdfTextDocument(const QString &title, const QList<QList<PdfTextLine>> &pages, const QString &qrCode)
{
    QList<QByteArray> objects; // object i + 1
    objects.append("<< /Type /Catalog /Pages 2 0 R >>");
    objects.append(QByteArray()); // the page tree, once the pages are numbered
    objects.append("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    objects.append("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>");
    objects.append("<< /Title " + pdfString(title) + " /Producer (kivo_local_backend) >>");
    QByteArray kids;
    // No pages still gives one blank page, which constLast() below relies on.
    QList<QList<PdfTextLine>> shown = pages.isEmpty() ? QList<QList<PdfTextLine>>{{}} : pages;
    // The code's top a line below the last line, never cut by the page's foot.
    int qrTop = lineY(shown.constLast().size()) + 4;
    // After 41 lines the top is at 138 and the foot at 53, which fits; after 42 the foot would be
    // at 37, below the margin, so the code gets its own page.
    if (!qrCode.isEmpty() && qrTop - kQrSize < kBottom) {
        shown.append(QList<PdfTextLine>());
        qrTop = kTop + 10;
    }
    for (qsizetype i = 0; i < shown.size(); ++i) {
        QByteArray content = pageContent(shown.at(i));
        if (!qrCode.isEmpty() && i == shown.size() - 1) {
            content += qrContent(qrCode, kLeft, qrTop);
        }
        // Each page takes two numbers, itself and its content: 6 and 7, then 8 and 9.
        const qsizetype pageObject = objects.size() + 1;
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R "
                       "/F2 4 0 R >> >> /Contents "
                       + QByteArray::number(pageObject + 1) + " 0 R >>");
        objects.append("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream");
        kids += QByteArray::number(pageObject) + " 0 R ";
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids.trimmed() + "] /Count " + QByteArray::number(shown.size()) + " >>";

    QByteArray pdf = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets) {
        // Readers find entries by position, so each must be exactly 20 bytes, padding and the
        // space before the line end included.
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    }
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R /Info 5 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

QList<QList<PdfTextLine>> pdfTextPages(const QList<PdfTextLine> &lines, int linesPerPage)
{
    QList<QList<PdfTextLine>> pages;
    // linesPerPage is the loop's step and must be above zero. 100 lines at 46 give pages of 46, 46
    // and 8; no lines give no pages.
    for (qsizetype i = 0; i < lines.size(); i += linesPerPage) {
        pages.append(lines.mid(i, linesPerPage));
    }
    return pages;
}
