/*
 * Splits the columns of one model between the table itself and a child view laid over its right
 * margin. syncColumns() hides in one view what the other shows, updateGeometries() reserves the
 * margin, and placePinned() puts the child view there. Both views use one selection model, and
 * their vertical scroll bars drive each other. Changes to columns, column widths or the table's
 * size lead back to these steps, so the margin and the child view stay in agreement.
 */
#include "controls/pinned_column_table.h"

#include <QHeaderView>
#include <QMargins>
#include <QScrollBar>

PinnedColumnTable::PinnedColumnTable(int pinnedColumns, QWidget *parent)
    : QTableView(parent)
    , m_pinned(new QTableView(this))
    , m_pinnedColumns(pinnedColumns)
{
    m_pinned->setObjectName(QStringLiteral("pinnedColumns"));
    m_pinned->setFocusPolicy(Qt::NoFocus);
    m_pinned->setFrameShape(QFrame::NoFrame);
    m_pinned->verticalHeader()->hide();
    m_pinned->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pinned->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pinned->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_pinned->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pinned->setShowGrid(false);
    m_pinned->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_pinned->horizontalHeader()->setHighlightSections(false);
    m_pinned->horizontalHeader()->setSectionsClickable(false);
    m_pinned->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // One vertical position for both views, whichever of them scrolled.
    connect(m_pinned->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
    // The two connections do not loop endlessly, because a scroll bar emits valueChanged only when
    // its value really changes.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, m_pinned->verticalScrollBar(), &QScrollBar::setValue);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int, int, int) { placePinned(); });
    // A pinned column's new width changes the right margin, so the full geometry pass is needed
    // here, not just placePinned().
    connect(m_pinned->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int, int, int) {
        updateGeometries();
    });
}

void PinnedColumnTable::setModel(QAbstractItemModel *model)
{
    QTableView::setModel(model);
    m_pinned->setModel(model);
    // QTableView::setModel() gives a view a new selection model, so sharing has to come after both
    // setModel() calls, and again for each new model.
    m_pinned->setSelectionModel(selectionModel());
    m_pinned->setSelectionBehavior(selectionBehavior());
    m_pinned->setSelectionMode(selectionMode());
    m_pinned->setAlternatingRowColors(alternatingRowColors());
    if (model) {
        connect(model, &QAbstractItemModel::modelReset, this, &PinnedColumnTable::syncColumns);
        connect(model, &QAbstractItemModel::columnsInserted, this, &PinnedColumnTable::syncColumns);
        connect(model, &QAbstractItemModel::columnsRemoved, this, &PinnedColumnTable::syncColumns);
    }
    syncColumns();
}

void PinnedColumnTable::setBandHeights(int header, int row)
{
    // Both views need equal heights, otherwise the rows of the pinned part would no longer line up
    // with the rest.
    for (QTableView *view : {static_cast<QTableView *>(this), m_pinned}) {
        view->horizontalHeader()->setFixedHeight(header);
        view->verticalHeader()->setMinimumSectionSize(row);
        view->verticalHeader()->setDefaultSectionSize(row);
    }
    updateGeometries();
}

void PinnedColumnTable::syncColumns()
{
    const int count = model() ? model()->columnCount() : 0;
    // With 6 columns and 2 pinned this is 4: columns 0 to 3 scroll, 4 and 5 are pinned. With fewer
    // columns than pinned ones it is negative, and every column is pinned.
    const int firstPinned = count - m_pinnedColumns;
    for (int column = 0; column < count; ++column) {
        const bool pinned = column >= firstPinned;
        setColumnHidden(column, pinned);
        m_pinned->setColumnHidden(column, !pinned);
    }
    m_pinned->setAlternatingRowColors(alternatingRowColors());
    updateGeometries();
}

int PinnedColumnTable::pinnedWidth() const
{
    const int count = model() ? model()->columnCount() : 0;
    int width = 0;
    // Starts at 0 when the model has fewer columns than are to be pinned; without a model the
    // width is 0.
    for (int column = qMax(0, count - m_pinnedColumns); column < count; ++column) {
        width += m_pinned->columnWidth(column);
    }
    return width;
}

void PinnedColumnTable::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    placePinned();
}

void PinnedColumnTable::updateGeometries()
{
    // The table sets its margins for the headers and nothing on the right: the pinned columns
    // take their width there, and the header follows the narrower viewport.
    QTableView::updateGeometries();
    const QMargins margins = viewportMargins();
    const int width = pinnedWidth();
    // Setting margins resizes the viewport, which can call this method again. The comparison ends
    // that recursion once the margin is right.
    if (margins.right() != width) {
        setViewportMargins(margins.left(), margins.top(), width, margins.bottom());
    }
    // Read after the margins are set, so that the header gets the narrowed width.
    const QRect area = viewport()->geometry();
    QHeaderView *header = horizontalHeader();
    if (!header->isHidden()) {
        header->setGeometry(area.left(), area.top() - header->height(), area.width(), header->height());
    }
    placePinned();
}

void PinnedColumnTable::placePinned()
{
    const QRect area = viewport()->geometry();
    const int header = horizontalHeader()->height();
    // QRect::right() is left + width - 1, so the pinned view starts one pixel further: an area
    // from 0 with width 300 ends at 299, and the view begins at 300. It is taller by the header,
    // so its own header sits level with the main one.
    m_pinned->setGeometry(area.right() + 1, area.top() - header, pinnedWidth(), area.height() + header);
    // A new height can change the scroll range, so the position is copied again.
    m_pinned->verticalScrollBar()->setValue(verticalScrollBar()->value());
}
