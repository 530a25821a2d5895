/*
 * Lays out and paints an HTML text in a widget. setHtml comes first: it settles the images and
 * remembers their addresses, and addImage then fills in pictures as they arrive. Both lay the text
 * out again and ask for new geometry and a repaint.
 */
#include "repair/order/service_order_html.h"

#include "repair/order/service_order_company_html.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>

#include <memory>

ServiceOrderHtml::ServiceOrderHtml(double pointSize, QSize imageBox, QWidget *parent)
    : QWidget(parent)
    , m_document(new Document(this))
    , m_imageBox(imageBox)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(pointSize);
    m_document->setDefaultFont(font);
    m_document->setDocumentMargin(0);
    m_document->setDefaultStyleSheet(QStringLiteral("p { margin: 0; } span { font-size: inherit; }"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

QVariant ServiceOrderHtml::Document::loadResource(int, const QUrl &)
{
    // Only what was added with addResource is shown; nothing is read from disk or network.
    return {};
}

void ServiceOrderHtml::setHtml(const QString &html, const QUrl &base)
{
    m_images = ServiceOrderCompanyHtml::prepare(*m_document, html, base);
    m_document->setTextWidth(width() > 0 ? width() : 400);
    updateGeometry();
    update();
}

void ServiceOrderHtml::addImage(const QUrl &address, const QImage &image)
{
    // Addresses are matched as prepare returned them, so a late picture for HTML since replaced is
    // dropped unless the new HTML shows it too.
    if (!m_images.contains(address)) {
        return;
    }
    ServiceOrderCompanyHtml::addImage(*m_document, address, image, m_imageBox);
    m_document->setTextWidth(width() > 0 ? width() : 400);
    updateGeometry();
    update();
}

QString ServiceOrderHtml::plainText() const
{
    return m_document->toPlainText();
}

QSize ServiceOrderHtml::sizeHint() const
{
    // The cast cuts off the fraction; the extra pixel keeps the last line whole, as 40.6 becomes
    // 41.
    return {qMax(120, int(m_document->idealWidth())), int(m_document->size().height()) + 1};
}

int ServiceOrderHtml::heightForWidth(int width) const
{
    // Measured on a copy, so that asking about another width does not disturb the layout being
    // painted.
    std::unique_ptr<QTextDocument> copy(m_document->clone());
    copy->setTextWidth(width);
    return int(copy->size().height()) + 1;
}

void ServiceOrderHtml::resizeEvent(QResizeEvent *event)
{
    m_document->setTextWidth(width());
    QWidget::resizeEvent(event);
}

void ServiceOrderHtml::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_document->drawContents(&painter, rect());
}
