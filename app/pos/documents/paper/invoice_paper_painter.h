#pragma once

#include "platform/app_export.h"
#include "pos/documents/paper/invoice_paper_block.h"
#include "pos/documents/paper/invoice_paper_metrics.h"

#include <QList>

class QPaintDevice;
class QPainter;

// Draws the document's blocks top to bottom, for the PDF and for the on-screen paper alike,
// so the two cannot drift apart. Without a painter it only measures.
class APP_EXPORT InvoicePaperPainter
{
public:
    InvoicePaperPainter(const InvoicePaperMetrics &metrics, const QPaintDevice *device);

    // The height of the whole paper, margins included.
    double height(const QList<InvoicePaperBlock> &blocks) const;
    // Paints the paper's content at the painter's origin; returns its height.
    double paint(const QList<InvoicePaperBlock> &blocks, QPainter *painter) const;

private:
    double run(const QList<InvoicePaperBlock> &blocks, QPainter *painter) const;
    double textBlock(const InvoicePaperBlock &block, double y, QPainter *painter) const;
    double labelRow(const InvoicePaperBlock &block, double y, QPainter *painter) const;
    double columns(const InvoicePaperBlock &block, double y, QPainter *painter) const;
    double totalRow(const InvoicePaperBlock &block, double y, QPainter *painter) const;
    double qrCode(const InvoicePaperBlock &block, double y, QPainter *painter) const;
    double rule(InvoicePaperBlock::Kind kind, double y, QPainter *painter) const;
    QString cellText(const InvoicePaperCell &cell) const;

    InvoicePaperMetrics m_metrics;
    const QPaintDevice *m_device;
};
