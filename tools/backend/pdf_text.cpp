#include "pdf_text.h"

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
            out += u == 0x20ac ? '\x80' : '?';
        } else {
            out += char(u);
        }
    }
    return out + ')';
}

QByteArray pageContent(const QList<PdfTextLine> &lines)
{
    QByteArray content = "BT\n16 TL\n56 790 Td\n";
    for (const PdfTextLine &line : lines) {
        content += line.bold ? "/F2 12 Tf\n" : "/F1 10 Tf\n";
        content += pdfString(line.text) + " Tj T*\n";
    }
    return content + "ET\n";
}

} // namespace

QByteArray pdfTextDocument(const QString &title, const QList<QList<PdfTextLine>> &pages)
{
    QList<QByteArray> objects; // object i + 1
    objects.append("<< /Type /Catalog /Pages 2 0 R >>");
    objects.append(QByteArray()); // the page tree, once the pages are numbered
    objects.append("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    objects.append("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>");
    objects.append("<< /Title " + pdfString(title) + " /Producer (kivo_local_backend) >>");
    QByteArray kids;
    const QList<QList<PdfTextLine>> shown = pages.isEmpty() ? QList<QList<PdfTextLine>>{{}} : pages;
    for (const QList<PdfTextLine> &page : shown) {
        const QByteArray content = pageContent(page);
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
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    }
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R /Info 5 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

QList<QList<PdfTextLine>> pdfTextPages(const QList<PdfTextLine> &lines, int linesPerPage)
{
    QList<QList<PdfTextLine>> pages;
    for (qsizetype i = 0; i < lines.size(); i += linesPerPage) {
        pages.append(lines.mid(i, linesPerPage));
    }
    return pages;
}
