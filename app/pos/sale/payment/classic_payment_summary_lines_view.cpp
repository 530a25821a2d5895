/*
 * Shows all the lines at their full height and leaves scrolling to whatever surrounds the view. A
 * model reset or a new width leads to refit(), which lays the rows out and fixes the height to
 * their sum.
 */
#include "pos/sale/payment/classic_payment_summary_lines_view.h"

#include "pos/sale/payment/classic_payment_summary_line_delegate.h"
#include "pos/sale/payment/classic_payment_summary_lines.h"

#include <QResizeEvent>

ClassicPaymentSummaryLinesView::ClassicPaymentSummaryLinesView(QWidget *parent)
    : QListView(parent)
    , m_lines(new ClassicPaymentSummaryLines(this))
    , m_delegate(new ClassicPaymentSummaryLineDelegate(this))
{
    setObjectName(QStringLiteral("payment-lines"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    // The column scrolls, not the rows: wheel and taps go to it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setItemDelegate(m_delegate);
    setModel(m_lines);
    setMinimumHeight(0);
    // Connected after setModel(), so the view's own handling of the reset runs before refit()
    // measures.
    connect(m_lines, &QAbstractItemModel::modelReset, this, &ClassicPaymentSummaryLinesView::refit);
    refit();
}

void ClassicPaymentSummaryLinesView::refit()
{
    // Laid out at once, since contentsSize() would otherwise still tell the old height.
    doItemsLayout();
    const int height = m_lines->rowCount() > 0 ? contentsSize().height() : 0;
    if (height != minimumHeight() || height != maximumHeight()) {
        setFixedHeight(height);
    }
}

void ClassicPaymentSummaryLinesView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // Wrapped descriptions take another height at another width.
    if (event->oldSize().width() != event->size().width()) {
        refit();
    }
}
