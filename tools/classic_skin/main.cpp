// Paints the classic point-of-sale skin, and the marks of the office's finance rows, at twice the canvas size, so it stays sharp when the
// canvas is scaled up. Every image is original artwork made here with QPainter.

#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRectF>
#include <QString>
#include <QTextStream>

namespace {

constexpr int pixelRatio = 2;

struct Face
{
    QColor top;
    QColor bottom;
    QColor border;
};

// One face of a button: a rounded gradient with a soft highlight along its top edge.
void paintFace(QPainter &painter, const QRectF &rect, const Face &face)
{
    const QRectF body = rect.adjusted(1, 1, -1, -1);
    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    fill.setColorAt(0.0, face.top);
    fill.setColorAt(1.0, face.bottom);
    QPainterPath path;
    path.addRoundedRect(body, 8, 8);
    painter.fillPath(path, fill);
    QLinearGradient gloss(body.topLeft(), QPointF(body.left(), body.center().y()));
    gloss.setColorAt(0.0, QColor(255, 255, 255, 110));
    gloss.setColorAt(1.0, QColor(255, 255, 255, 0));
    QPainterPath upper;
    upper.addRoundedRect(body.adjusted(3, 2, -3, -body.height() / 2), 6, 6);
    painter.fillPath(upper, gloss);
    painter.setPen(QPen(face.border, 2));
    painter.drawPath(path);
}

// Three stacked faces: normal, selected (darker, with an inner outline), and a spare.
QImage sprite(QSize face, QColor base)
{
    QImage image(face.width(), face.height() * 3, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF first(0, 0, face.width(), face.height());
    paintFace(painter, first, {base.lighter(135), base, base.darker(150)});
    const QRectF second = first.translated(0, face.height());
    paintFace(painter, second, {base.darker(125), base.darker(160), base.darker(230)});
    painter.setPen(QPen(QColor(255, 255, 255, 200), 3));
    painter.drawRoundedRect(second.adjusted(5, 5, -5, -5), 5, 5);
    const QRectF third = second.translated(0, face.height());
    paintFace(painter, third, {base.lighter(110), base.lighter(110), base.darker(120)});
    return image;
}

void panel(QPainter &painter, const QRectF &canvasRect, QColor colour)
{
    const QRectF rect(canvasRect.topLeft() * pixelRatio, canvasRect.size() * pixelRatio);
    QPainterPath path;
    path.addRoundedRect(rect, 10, 10);
    QLinearGradient fill(rect.topLeft(), rect.bottomLeft());
    fill.setColorAt(0.0, colour.lighter(104));
    fill.setColorAt(1.0, colour.darker(104));
    painter.fillPath(path, fill);
    painter.setPen(QPen(QColor(0x55, 0x62, 0x70), 2));
    painter.drawPath(path);
}

// The 970 x 600 background: a dark frame with light panels behind the screen's regions.
QImage background()
{
    QImage image(970 * pixelRatio, 600 * pixelRatio, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient frame(0, 0, 0, image.height());
    frame.setColorAt(0.0, QColor(0x3b, 0x48, 0x56));
    frame.setColorAt(1.0, QColor(0x24, 0x2d, 0x36));
    painter.fillRect(image.rect(), frame);
    const QColor light(0xe9, 0xed, 0xf1);
    const QColor paler(0xdc, 0xe2, 0xe8);
    panel(painter, QRectF(6, 4, 264, 80), light);      // brand and operator
    panel(painter, QRectF(6, 86, 264, 508), light);    // position, customer, ticket
    panel(painter, QRectF(278, 6, 188, 80), paler);    // entry fields
    panel(painter, QRectF(474, 6, 406, 74), paler);    // command buttons
    panel(painter, QRectF(880, 6, 86, 74), light);     // clock and access date
    panel(painter, QRectF(278, 86, 188, 248), paler);  // keypad
    panel(painter, QRectF(278, 336, 188, 256), paler); // categories
    panel(painter, QRectF(474, 84, 488, 508), light);  // articles
    return image;
}

// A round mark: a ring around three stacked bars, in teal and slate.
QImage logo()
{
    const int side = 48 * pixelRatio;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QRadialGradient fill(side * 0.4, side * 0.35, side * 0.6);
    fill.setColorAt(0.0, QColor(0x3f, 0xb8, 0xaf));
    fill.setColorAt(1.0, QColor(0x1d, 0x6f, 0x6a));
    painter.setBrush(fill);
    painter.setPen(QPen(QColor(0x2c, 0x3e, 0x50), 4));
    painter.drawEllipse(QRectF(4, 4, side - 8, side - 8));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    const qreal barHeight = side * 0.12;
    for (int i = 0; i < 3; ++i) {
        const qreal width = side * (0.52 - 0.1 * i);
        painter.drawRoundedRect(QRectF((side - width) / 2, side * 0.27 + i * barHeight * 1.6,
                                       width, barHeight),
                                barHeight / 2, barHeight / 2);
    }
    return image;
}

// The 15-point marks of the office's finance rows.
QImage canvas15()
{
    QImage image(15 * pixelRatio, 15 * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A red ring with a bar across it: a system document, nothing to do.
QImage prohibition()
{
    QImage image = canvas15();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = image.width();
    const qreal stroke = side * 0.14;
    painter.setPen(QPen(QColor(0xc6, 0x28, 0x28), stroke, Qt::SolidLine, Qt::FlatCap));
    const QRectF ring(stroke / 2 + 1, stroke / 2 + 1, side - stroke - 2, side - stroke - 2);
    painter.drawEllipse(ring);
    const qreal inset = side * 0.27;
    painter.drawLine(QPointF(inset, inset), QPointF(side - inset, side - inset));
    return image;
}

// A round glossy mark, like a lamp: red for a cancelled document, green for a valid one.
QImage mark(QColor colour)
{
    QImage image = canvas15();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = image.width();
    QRadialGradient fill(side * 0.38, side * 0.34, side * 0.6);
    fill.setColorAt(0.0, colour.lighter(160));
    fill.setColorAt(0.55, colour);
    fill.setColorAt(1.0, colour.darker(140));
    painter.setBrush(fill);
    painter.setPen(QPen(colour.darker(170), 1.5));
    painter.drawEllipse(QRectF(2, 2, side - 4, side - 4));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 150));
    painter.drawEllipse(QRectF(side * 0.28, side * 0.2, side * 0.26, side * 0.18));
    return image;
}

// A page with a turned corner and a red band: the document as PDF.
QImage pdfDocument()
{
    QImage image = canvas15();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = image.width();
    const qreal left = side * 0.16;
    const qreal right = side * 0.84;
    const qreal fold = side * 0.24;
    QPainterPath page;
    page.moveTo(left, 1.5);
    page.lineTo(right - fold, 1.5);
    page.lineTo(right, 1.5 + fold);
    page.lineTo(right, side - 1.5);
    page.lineTo(left, side - 1.5);
    page.closeSubpath();
    painter.fillPath(page, Qt::white);
    painter.setPen(QPen(QColor(0x5f, 0x6b, 0x77), 1.5));
    painter.drawPath(page);
    painter.drawPolyline(QPolygonF({QPointF(right - fold, 1.5), QPointF(right - fold, 1.5 + fold),
                                    QPointF(right, 1.5 + fold)}));
    painter.fillRect(QRectF(left - 2, side * 0.52, right - left + 4, side * 0.3), QColor(0xd3, 0x2f, 0x2f));
    painter.setPen(QPen(Qt::white, 1.5));
    for (int i = 0; i < 3; ++i) {
        const qreal x = left + 2 + i * (right - left - 4) / 3;
        painter.drawLine(QPointF(x + 1, side * 0.6), QPointF(x + (right - left - 4) / 3 - 1, side * 0.6));
        painter.drawLine(QPointF(x + 1, side * 0.74), QPointF(x + (right - left - 4) / 3 - 1, side * 0.74));
    }
    return image;
}

bool save(const QImage &image, const QDir &dir, const QString &name)
{
    if (!image.save(dir.filePath(name), "PNG")) {
        QTextStream(stderr) << "cannot write " << dir.filePath(name) << '\n';
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: classic_skin <output folder>\n";
        return 2;
    }
    QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.mkpath(QStringLiteral("."))) {
        return 1;
    }
    bool ok = save(background(), dir, QStringLiteral("pos_base.png"));
    const QSize small(85 * pixelRatio, 45 * pixelRatio);
    const QSize tile(91 * pixelRatio, 95 * pixelRatio);
    ok = save(sprite(small, QColor(0xb8, 0xbf, 0xc6)), dir, QStringLiteral("pos_botoes_cinza_peq.png")) && ok;
    ok = save(sprite(small, QColor(0x4f, 0x8f, 0xd0)), dir, QStringLiteral("pos_botoes_azul_peq.png")) && ok;
    // Row hues from top to bottom; "c" and "e" are light enough for dark labels.
    const QColor rows[] = {QColor(0xe8, 0x8a, 0x7c), QColor(0x8c, 0xc7, 0x7e), QColor(0xf2, 0xd0, 0x6b),
                           QColor(0x86, 0xb3, 0xe0), QColor(0xd9, 0xc6, 0xe8)};
    for (int i = 0; i < 5; ++i) {
        const QString letter(QChar(u'a' + i));
        ok = save(sprite(small, rows[i]), dir, QStringLiteral("pos_botoes_linha_%1_peq.png").arg(letter)) && ok;
        ok = save(sprite(tile, rows[i]), dir, QStringLiteral("pos_botoes_linha_%1.png").arg(letter)) && ok;
    }
    ok = save(logo(), dir, QStringLiteral("tolvane-logo.png")) && ok;
    ok = save(prohibition(), dir, QStringLiteral("prohibition.png")) && ok;
    ok = save(mark(QColor(0xd3, 0x2f, 0x2f)), dir, QStringLiteral("Marc.png")) && ok;
    ok = save(mark(QColor(0x2e, 0x9d, 0x4a)), dir, QStringLiteral("marc_green.png")) && ok;
    ok = save(pdfDocument(), dir, QStringLiteral("document-pdf.png")) && ok;
    return ok ? 0 : 1;
}
