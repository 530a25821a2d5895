/*
 * Shows a document as a strip of paper with a shadow. setDocument() turns the invoice into blocks,
 * keeps them and fixes the height they need; paintEvent() draws the kept blocks. The invoice
 * itself is not kept, so a change to it shows only after another setDocument().
 */
#include "pos/documents/preview/pos_document_paper_widget.h"

#include "pos/documents/paper/invoice_paper_metrics.h"
#include "pos/documents/paper/invoice_paper_painter.h"
#include "pos/documents/paper/invoice_pdf_builder.h"

#include <QColor>
#include <QFile>
#include <QFontDatabase>
#include <QGraphicsDropShadowEffect>
#include <QPainter>

#include <cmath>

PosDocumentPaperWidget::PosDocumentPaperWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("preview-paper"));
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 3);
    shadow->setColor(QColor(0, 0, 0, 45));
    setGraphicsEffect(shadow);
    setFixedWidth(int(InvoicePaperMetrics::screenWidth));
}

QString PosDocumentPaperWidget::family()
{
    static const QString loaded = [] {
        QString name;
        for (const QString &path : {InvoicePdfBuilder::regularFacePath, InvoicePdfBuilder::boldFacePath}) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly)) {
                const int id = QFontDatabase::addApplicationFontFromData(file.readAll());
                // Both faces are registered, but the first that loads gives the family name; a
                // failed load returns -1.
                if (name.isEmpty() && id >= 0) {
                    name = QFontDatabase::applicationFontFamilies(id).value(0);
                }
            }
        }
        return name.isEmpty() ? QStringLiteral("Sans Serif") : name;
    }();
    return loaded;
}

void PosDocumentPaperWidget::setDocument(const PosInvoice &invoice, bool narrow, PosDocumentLanguage language)
{
    m_blocks = InvoicePdfBuilder::content(invoice, language);
    m_narrow = narrow;
    // Must use the same metrics as paintEvent(), or the measured height would not fit what is
    // drawn.
    const InvoicePaperPainter painter(InvoicePaperMetrics::screen(narrow, family()), this);
    // Rounded up so that a part of a pixel is not cut off: 612.3 becomes 613.
    setFixedHeight(int(std::ceil(painter.height(m_blocks))));
    // The new blocks may need the same height, and then no resize would cause a repaint.
    update();
}

void PosDocumentPaperWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    InvoicePaperPainter(InvoicePaperMetrics::screen(m_narrow, family()), this).paint(m_blocks, &painter);
}
