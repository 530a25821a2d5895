/*
 * Draws a small PDF into a memory buffer.
 */
#include "written_pdf.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

QByteArray writtenPdf(int pages)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block ends painter, then writer, which completes the PDF before the buffer is
        // read.
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        for (int page = 1; page <= pages; ++page) {
            // The first page needs no newPage.
            if (page > 1) {
                writer.newPage();
            }
            painter.drawText(QPointF(200, 400), QStringLiteral("Página %1").arg(page));
        }
    }
    return buffer.data();
}
