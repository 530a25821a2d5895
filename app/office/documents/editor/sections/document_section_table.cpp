/*
 * Shows a section model in a read-only table whose fixed height is worked out from its row count,
 * so it needs no vertical scroll bar. The constructor takes over the model and sets the row height
 * that fitHeight() later multiplies by. The height is recomputed on a model reset and on each
 * resize.
 */
#include "office/documents/editor/sections/document_section_table.h"

#include "office/documents/editor/sections/document_section_model.h"

#include <QHeaderView>
#include <QScrollBar>

namespace {
constexpr int kSectionRowHeight = 32;
constexpr int kSectionColumnWidth = 150;
} // namespace

DocumentSectionTable::DocumentSectionTable(DocumentSectionModel *model, QWidget *parent)
    : QTableView(parent)
    , m_model(model)
{
    model->setParent(this);
    setModel(model);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setWordWrap(false);
    verticalHeader()->hide();
    // Rows stay at one fixed height because fitHeight() counts them instead of measuring them.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kSectionRowHeight);
    horizontalHeader()->setDefaultSectionSize(kSectionColumnWidth);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setHighlightSections(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(model, &QAbstractItemModel::modelReset, this, &DocumentSectionTable::fitHeight);
    fitHeight();
}

void DocumentSectionTable::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    fitHeight();
}

void DocumentSectionTable::fitHeight()
{
    const int columnsWidth = horizontalHeader()->length();
    // Six columns of 150 make 900 pixels: in a table 700 wide with a frame of 1, 900 > 698, so the
    // scroll bar's height is added and the last row stays uncovered.
    const bool sideways = columnsWidth > width() - 2 * frameWidth();
    const int scrollBar = sideways ? horizontalScrollBar()->sizeHint().height() : 0;
    setFixedHeight(horizontalHeader()->sizeHint().height() + m_model->rowCount() * kSectionRowHeight + 2 * frameWidth()
                   + scrollBar);
}
