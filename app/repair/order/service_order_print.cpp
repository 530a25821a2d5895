#include "repair/order/service_order_print.h"

#include "repair/order/service_order_draft.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextImageFormat>
#include <QtMath>

#include <memory>
#include <utility>
#include <stdexcept>

namespace {
// Page geometry in points (1/72 inch): A4 with 6 mm margins.
constexpr double printMargin = 17.01;
constexpr double printGap = 8;
constexpr double printBoxPad = 6;
constexpr double printLabelWidth = 100; // "Padrão de Desbloqueio" on one line
// The header and footer HTML is laid out in screen pixels (96 per inch).
constexpr double printPixel = 72.0 / 96.0;
const QColor printBlue(0x1f, 0x4e, 0x9c);
const QColor printGrey(0x55, 0x55, 0x55);
const QColor printRule(0x9a, 0x9a, 0x9a);

QFont printFont(double points, bool bold = false)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// Every picture of `copy` at most 300 dpi of the size it is printed at: a big logo is scaled
// down once here instead of being stored whole in the PDF.
void printPictures(const QTextDocument &source, QTextDocument &copy)
{
    for (QTextBlock block = copy.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat()) {
                continue;
            }
            const QTextImageFormat format = fragment.charFormat().toImageFormat();
            const QUrl name(format.name());
            const QVariant resource = source.resource(QTextDocument::ImageResource, name);
            QImage image = resource.value<QImage>();
            if (image.isNull()) {
                continue;
            }
            const double width = format.width() > 0 ? format.width() : image.width();
            const double height = format.height() > 0 ? format.height() : image.height();
            copy.addResource(QTextDocument::ImageResource, name,
                             ServiceOrderPrint::fittedPicture(image, QSizeF(width, height) * printPixel));
        }
    }
}

// Draws into a painter whose unit is the point, from top to bottom.
class SheetPainter
{
public:
    SheetPainter(QPainter &painter, double width)
        : m_painter(painter)
        , m_width(width)
    {
    }

    QPainter &painter() { return m_painter; }

    // Height of `text` wrapped in `width`.
    double textHeight(const QString &text, const QFont &font, double width) const
    {
        if (text.isEmpty()) {
            return QFontMetricsF(font).height();
        }
        m_painter.setFont(font);
        return m_painter.boundingRect(QRectF(0, 0, width, 10000), Qt::TextWordWrap, text).height();
    }

    // `label` in grey, then `value` beside it, wrapped; returns the height used. The label
    // sits on the baseline of the value's first line, so that label and value read as one line
    // (also to whatever reads the PDF's text back).
    double field(double x, double y, double width, const QString &label, const QString &value)
    {
        const QFont labelFont = printFont(7.5, true);
        const QFont valueFont = printFont(9);
        const double valueWidth = width - printLabelWidth;
        const double drop = qMax(0.0, QFontMetricsF(valueFont).ascent() - QFontMetricsF(labelFont).ascent());
        const double height =
            qMax(drop + textHeight(label, labelFont, printLabelWidth - 4), textHeight(value, valueFont, valueWidth));
        m_painter.setFont(labelFont);
        m_painter.setPen(printGrey);
        m_painter.drawText(QRectF(x, y + drop, printLabelWidth - 4, height - drop),
                           Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, label);
        m_painter.setFont(valueFont);
        m_painter.setPen(Qt::black);
        m_painter.drawText(QRectF(x + printLabelWidth, y, valueWidth, height),
                           Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, value);
        // The line a value is written on.
        m_painter.setPen(QPen(QColor(0xc8, 0xc8, 0xc8), 0.5));
        m_painter.drawLine(QPointF(x + printLabelWidth, y + height + 1), QPointF(x + width, y + height + 1));
        return height + 4;
    }

    // A titled box around what `content` draws (given its top and width, returning its height).
    using Lines = QList<std::pair<QString, QString>>;

    // The height field() takes.
    double fieldHeight(double width, const QString &label, const QString &value) const
    {
        const QFont labelFont = printFont(7.5, true);
        const QFont valueFont = printFont(9);
        const double drop = qMax(0.0, QFontMetricsF(valueFont).ascent() - QFontMetricsF(labelFont).ascent());
        return qMax(drop + textHeight(label, labelFont, printLabelWidth - 4),
                    textHeight(value, valueFont, width - printLabelWidth))
               + 4;
    }

    // The height box() takes for `lines`.
    double boxHeight(double width, const Lines &lines) const
    {
        double inner = 0;
        for (const auto &line : lines) {
            inner += fieldHeight(width - 2 * printBoxPad, line.first, line.second);
        }
        return 2 * printBoxPad + QFontMetricsF(printFont(8, true)).height() + 3 + inner;
    }

    // A titled box of labelled lines, at least `height` tall; returns its height.
    double box(double x, double y, double width, const QString &title, const Lines &lines, double height = 0)
    {
        return box(x, y, width, title,
                   [&](double left, double top, double w) {
                       double at = top;
                       for (const auto &line : lines) {
                           at += field(left, at, w, line.first, line.second);
                       }
                       return at - top;
                   },
                   height);
    }

    template <typename Content>
    double box(double x, double y, double width, const QString &title, Content content, double atLeast = 0)
    {
        const QFont titleFont = printFont(8, true);
        m_painter.setFont(titleFont);
        m_painter.setPen(Qt::black);
        const double titleHeight = QFontMetricsF(titleFont).height();
        m_painter.drawText(QRectF(x + printBoxPad, y + printBoxPad, width - 2 * printBoxPad, titleHeight),
                           Qt::AlignLeft | Qt::AlignVCenter, title.toUpper());
        const double inner = content(x + printBoxPad, y + printBoxPad + titleHeight + 3, width - 2 * printBoxPad);
        const double height = qMax(atLeast, printBoxPad + titleHeight + 3 + inner + printBoxPad);
        m_painter.setPen(QPen(printRule, 0.75));
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawRect(QRectF(x, y, width, height));
        return height;
    }

    // `document` drawn at `scale`, at most `height` tall; returns the height used.
    double document(const QTextDocument &source, double x, double y, double width, double maxHeight, Qt::Alignment align)
    {
        std::unique_ptr<QTextDocument> copy(source.clone());
        // Pictures the sheet fetched live in the source's resources; the copy gets them fitted.
        printPictures(source, *copy);
        copy->setTextWidth(width / printPixel);
        const double drawnWidth = qMin(width, copy->idealWidth() * printPixel);
        const double height = qMin(maxHeight, copy->size().height() * printPixel);
        double left = x;
        if (align & Qt::AlignHCenter) {
            left = x + (width - drawnWidth) / 2;
            copy->setTextWidth(drawnWidth / printPixel);
        }
        m_painter.save();
        m_painter.translate(left, y);
        m_painter.scale(printPixel, printPixel);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, 0, drawnWidth / printPixel, height / printPixel);
        m_painter.setClipRect(context.clip);
        copy->documentLayout()->draw(&m_painter, context);
        m_painter.restore();
        return height;
    }

    double width() const { return m_width; }

private:
    QPainter &m_painter;
    double m_width;
};

// Long texts wrap at word boundaries, and anywhere inside a word longer than the line.
QTextOption printFlowOption()
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

struct PrintPart
{
    QString shown; // what fits
    QString left;  // what goes on
    double height = 0;
};

// `text` wrapped in `width` on `device`, cut after the lines that fit in `height` (and after
// `maxLines` lines when that is not negative). The cut falls at the start of a wrapped line, so
// the part shown wraps the same again.
PrintPart printSplit(const QString &text, const QFont &font, QPaintDevice *device, double width, double height,
                     int maxLines = -1)
{
    QString laidOut = text;
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laidOut, font, device);
    layout.setTextOption(printFlowOption());
    layout.beginLayout();
    PrintPart out;
    int lines = 0;
    qsizetype cut = text.size();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // As QPainter::drawText lays lines out: each with its font's leading.
        line.setLeadingIncluded(true);
        if ((lines > 0 && out.height + line.height() > height) || (maxLines >= 0 && lines == maxLines)) {
            cut = line.textStart();
            break;
        }
        out.height += line.height();
        ++lines;
    }
    layout.endLayout();
    out.shown = text.left(cut);
    out.left = text.mid(cut).trimmed();
    return out;
}

// The ways in that are ticked, in words.
QString printEntry(bool counter, bool carrier)
{
    QStringList ticked;
    if (counter) {
        ticked.append(QStringLiteral("Balcão"));
    }
    if (carrier) {
        ticked.append(QStringLiteral("Transportadora"));
    }
    return ticked.join(QStringLiteral(", "));
}
} // namespace

namespace ServiceOrderPrint {

const QString masked = QStringLiteral("••••");

QImage fittedPicture(const QImage &picture, QSizeF points)
{
    const QSize most(qMax(1, qCeil(points.width() / 72.0 * pictureDotsPerInch)),
                     qMax(1, qCeil(points.height() / 72.0 * pictureDotsPerInch)));
    if (picture.width() <= most.width() && picture.height() <= most.height()) {
        return picture;
    }
    return picture.scaled(most, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QString printed(const QString &field, const QString &value)
{
    static const QStringList secret{QStringLiteral("Senha"), QStringLiteral("PinSIM"),
                                    QStringLiteral("PadraoDesbloqueio")};
    if (secret.contains(field)) {
        return value.trimmed().isEmpty() ? QString() : masked;
    }
    return value;
}

QByteArray pdf(const ServiceOrderPrintout &sheet)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setCreator(QStringLiteral("Quenzor Kivo"));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(printMargin, printMargin, printMargin, printMargin), QPageLayout::Point));
    // One device unit a point. Fonts are sized for the device they draw on, so a painter scaled
    // up from a finer resolution would draw every text that many times too large; text and
    // lines are vectors and pictures keep their own pixels either way.
    writer.setResolution(72);
    QPainter painter;
    if (!painter.begin(&writer)) {
        throw std::runtime_error("PDF");
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double width = writer.width();
    SheetPainter page(painter, width);
    const auto value = [&sheet](const QString &field) { return printed(field, sheet.fields.value(field)); };
    const auto label = [](const QString &field) { return ServiceOrderDraft::label(field); };

    // Header: company on the left, the title and the order's numbers on the right.
    const double right = 200;
    double headerLeft = 0;
    if (sheet.header && !sheet.header->isEmpty()) {
        headerLeft = page.document(*sheet.header, 0, 0, width - right - printGap, 80, Qt::AlignLeft);
    } else {
        painter.setFont(printFont(11, true));
        painter.setPen(Qt::black);
        headerLeft = page.textHeight(sheet.companyName, printFont(11, true), width - right - printGap);
        painter.drawText(QRectF(0, 0, width - right - printGap, headerLeft), Qt::TextWordWrap, sheet.companyName);
    }
    painter.setFont(printFont(14, true));
    painter.setPen(printBlue);
    const double titleHeight = QFontMetricsF(printFont(14, true)).height();
    painter.drawText(QRectF(width - right, 0, right, titleHeight), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("ORDEM DE SERVIÇO"));
    double y = titleHeight + 2;
    for (const QString &field : {QStringLiteral("NumeroOrdem"), QStringLiteral("DataAbertura"),
                                 QStringLiteral("PrevisaoDiagnostico")}) {
        y += page.field(width - right, y, right, label(field), value(field));
    }
    y = qMax(y, headerLeft) + 4;
    painter.setPen(QPen(printBlue, 1.5));
    painter.drawLine(QPointF(0, y), QPointF(width, y));
    y += printGap;

    // Below the header the sheet flows: what does not fit goes on to the next page, which
    // names the order again; a text is only ever cut with a mark that it goes on.
    const bool footer = sheet.footer && !sheet.footer->isEmpty();
    const double pageHeight = writer.height();
    const double bottom = pageHeight - (footer ? 34 : 0);
    int pageNumber = 1;
    const auto newPage = [&] {
        if (footer) {
            page.document(*sheet.footer, 0, pageHeight - 30, width, 30, Qt::AlignHCenter);
        }
        writer.newPage();
        ++pageNumber;
        const QFont font = printFont(8, true);
        painter.setFont(font);
        painter.setPen(printBlue);
        const double height = QFontMetricsF(font).height();
        painter.drawText(QRectF(0, 0, width, height), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("ORDEM DE SERVIÇO %1 (continuação, página %2)")
                             .arg(value(QStringLiteral("NumeroOrdem")))
                             .arg(pageNumber));
        y = height + printGap;
    };
    const auto room = [&](double needed) {
        if (y + needed > bottom && y > 40) {
            newPage();
        }
    };
    // A field too long for its box shows its first lines there and the rest after the
    // description, under its own label.
    constexpr int boxLines = 6;
    QList<std::pair<QString, QString>> continued;
    const QFont valueFont = printFont(9);
    const auto lines = [&](const QStringList &names) {
        SheetPainter::Lines out;
        for (const QString &name : names) {
            const QString text = value(name);
            const PrintPart part = printSplit(text, valueFont, &writer, (width - printGap) / 2 - 2 * printBoxPad
                                                                              - printLabelWidth, 1e9, boxLines);
            if (part.left.isEmpty()) {
                out.append({label(name), text});
            } else {
                out.append({label(name), part.shown.trimmed() + QStringLiteral(" […]")});
                continued.append({label(name), text});
            }
        }
        return out;
    };

    // A titled box per page of `text`, flowing on as far as it goes.
    const auto flow = [&](const QString &title, const QString &text, const QFont &font, int atLeastLines) {
        const double titleHeight = QFontMetricsF(printFont(8, true)).height();
        const double chrome = 2 * printBoxPad + titleHeight + 3;
        const double lineHeight = QFontMetricsF(font).lineSpacing();
        const double inner = width - 2 * printBoxPad;
        QString rest = text;
        bool first = true;
        do {
            if (bottom - y - chrome < 3 * lineHeight) {
                newPage();
            }
            // One line is kept for the mark that the text goes on.
            PrintPart part = printSplit(rest, font, &writer, inner, bottom - y - chrome - lineHeight);
            const QString mark = part.left.isEmpty() ? QString() : QStringLiteral("(continua na página seguinte)");
            const QString boxTitle = first ? title : QStringLiteral("%1 (continuação)").arg(title);
            y += page.box(0, y, width, boxTitle, [&](double x, double top, double w) {
                painter.setFont(font);
                painter.setPen(Qt::black);
                painter.drawText(QRectF(x, top, w, part.height + 1), part.shown, printFlowOption());
                double used = qMax(part.height, atLeastLines * lineHeight);
                if (!mark.isEmpty()) {
                    painter.setFont(printFont(7.5, true));
                    painter.setPen(printGrey);
                    painter.drawText(QRectF(x, top + part.height, w, lineHeight), Qt::AlignRight | Qt::AlignVCenter, mark);
                    used = part.height + lineHeight;
                }
                return used;
            }) + printGap;
            rest = part.left;
            first = false;
            if (!rest.isEmpty()) {
                newPage();
            }
        } while (!rest.isEmpty());
    };

    // Customer and equipment side by side, as tall as the taller.
    const double half = (width - printGap) / 2;
    const SheetPainter::Lines customer = lines({QStringLiteral("NIF"), QStringLiteral("Nome"), QStringLiteral("Morada"),
                                                QStringLiteral("Contacto"), QStringLiteral("Email")});
    SheetPainter::Lines equipment = lines({QStringLiteral("Tipo"), QStringLiteral("Marca"), QStringLiteral("Modelo"),
                                           QStringLiteral("NumeroSerie"), QStringLiteral("IMEI")});
    equipment.append({QStringLiteral("Entrada"), printEntry(sheet.counter, sheet.carrier)});
    const double tallest = qMax(page.boxHeight(half, customer), page.boxHeight(half, equipment));
    room(tallest);
    page.box(0, y, half, QStringLiteral("Cliente"), customer, tallest);
    page.box(half + printGap, y, half, QStringLiteral("Pedido / Equipamento"), equipment, tallest);
    y += tallest + printGap;

    SheetPainter::Lines access = lines({QStringLiteral("Senha"), QStringLiteral("PinSIM")});
    access.append({QStringLiteral("Padrão de Desbloqueio"), printed(QStringLiteral("PadraoDesbloqueio"), sheet.pattern)});
    access.append(lines({QStringLiteral("Acessorios"), QStringLiteral("EstadoGeral")}));
    room(page.boxHeight(width, access));
    y += page.box(0, y, width, QStringLiteral("Password / Acessórios"), access) + printGap;

    flow(label(QStringLiteral("DescricaoCliente")), sheet.fields.value(QStringLiteral("DescricaoCliente")), printFont(9), 2);
    for (const auto &[name, text] : continued) {
        flow(QStringLiteral("%1 (texto completo)").arg(name), text, printFont(9), 1);
    }
    flow(QStringLiteral("Condições Gerais"), sheet.conditions.join(QLatin1Char('\n')), printFont(6.5), 0);

    // Signatures: a caption, room to sign and a line.
    room(56);
    painter.setFont(printFont(8, true));
    painter.setPen(Qt::black);
    const double sign = (width - 32) / 2;
    for (int i = 0; i < 2; ++i) {
        const double x = i * (sign + 32);
        painter.drawText(QRectF(x, y, sign, 12), Qt::AlignLeft | Qt::AlignVCenter,
                         i == 0 ? QStringLiteral("ASSINATURA RECECIONISTA") : QStringLiteral("ASSINATURA CLIENTE"));
        painter.setPen(QPen(Qt::black, 0.75));
        painter.drawLine(QPointF(x, y + 48), QPointF(x + sign, y + 48));
    }
    y += 56;

    if (footer) {
        page.document(*sheet.footer, 0, qMin(y, pageHeight - 30), width, 30, Qt::AlignHCenter);
    }
    painter.end();
    return bytes;
}

} // namespace ServiceOrderPrint
