#include "controls/responsive_filter_row.h"

#include "platform/ui/kivo_style.h"

#include <QBoxLayout>
#include <QResizeEvent>

ResponsiveFilterRow::ResponsiveFilterRow(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this))
{
    setObjectName(QStringLiteral("responsiveFilterRow"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(KivoStyle::spaceL);
    // The row decides its own direction; its width never holds the parent up.
    m_layout->setSizeConstraint(QLayout::SetNoConstraint);
}

void ResponsiveFilterRow::addBlock(QWidget *block, int stretch)
{
    block->setParent(this);
    m_blocks.append(block);
    m_stretches.append(stretch);
    m_layout->addWidget(block, stretch, m_wide ? Qt::AlignTop : Qt::Alignment());
}

QSize ResponsiveFilterRow::minimumSizeHint() const
{
    // As narrow as the widest block, so that the row may fold into a column.
    int width = 0;
    for (const QWidget *block : m_blocks) {
        width = qMax(width, block->minimumSizeHint().width());
    }
    return QSize(width, m_layout->minimumSize().height());
}

void ResponsiveFilterRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wide = event->size().width() >= wideFrom;
    if (wide != m_wide) {
        arrange(wide);
    }
}

void ResponsiveFilterRow::arrange(bool wide)
{
    m_wide = wide;
    m_layout->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    for (qsizetype i = 0; i < m_blocks.size(); ++i) {
        // In a column every block is stretched to the width and keeps its own height.
        m_layout->setAlignment(m_blocks.at(i), wide ? Qt::AlignTop : Qt::Alignment());
        m_layout->setStretchFactor(m_blocks.at(i), wide ? m_stretches.at(i) : 0);
    }
    m_layout->invalidate();
    updateGeometry();
}
