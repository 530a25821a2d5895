/*
 * A row of field values becomes a set of fixed-width blocks that flow into a grid. setRow()
 * rebuilds the blocks and place() lays them out; a resize calls place() alone, which returns early
 * while the number of columns stays the same. Descriptions of codes may arrive before or after the
 * row, because setting them builds the current row again.
 */
#include "repair/repairs/kivo_repair_details.h"

#include "platform/ui/kivo_style.h"
#include "repair/repairs/kivo_repair_sections.h"

#include <QGridLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {
// These object names are also how blocks() finds the two labels in each block, so building and
// reading must use the same ones.
const char *const captionName = "kivoDetailCaption";
const char *const valueName = "kivoDetailValue";
} // namespace

KivoRepairDetails::KivoRepairDetails(QWidget *parent)
    : QWidget(parent)
    , m_grid(new QGridLayout(this))
{
    setObjectName(QStringLiteral("kivoRepairDetails"));
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(KivoStyle::spaceL);
    m_grid->setVerticalSpacing(KivoStyle::spaceL);
}

void KivoRepairDetails::setDescriptions(QHash<QString, QHash<QString, QString>> descriptions)
{
    m_descriptions = std::move(descriptions);
    // setRow() assigns its argument to m_row, so it is given a copy and not a reference to m_row
    // itself.
    setRow(Row(m_row));
}

void KivoRepairDetails::setRow(const Row &row)
{
    m_row = row;
    // Deleted at once, not later, so that no old block is left beside the new ones when the grid
    // is filled again.
    for (QWidget *block : std::as_const(m_blocks)) {
        m_grid->removeWidget(block);
        delete block;
    }
    m_blocks.clear();
    for (const auto &[key, value] : row) {
        if (!KivoRepairSections::visible(key)) {
            continue;
        }
        auto *block = new QWidget(this);
        block->setFixedWidth(blockWidth);
        auto *layout = new QVBoxLayout(block);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(2);
        auto *caption = new QLabel(KivoRepairSections::caption(key), block);
        caption->setObjectName(QString::fromLatin1(captionName));
        caption->setTextFormat(Qt::PlainText);
        KivoStyle::setKind(caption, KivoStyle::Kind::help);
        layout->addWidget(caption);
        // Looked up by field and then by trimmed code, so " 72H " finds "72H". An unknown field or
        // code gives an empty text, and the value's usual form is used below.
        const QString described = m_descriptions.value(key).value(value.trimmed());
        // An empty value is tested first and shows a dash; then a description wins over the
        // formatted value. A value of spaces only is not empty here and goes on to the other two
        // cases.
        auto *text = new QLabel(value.isEmpty()          ? QStringLiteral("—")
                                : !described.isEmpty() ? described
                                                       : KivoRepairSections::valueText(key, value),
                                block);
        text->setObjectName(QString::fromLatin1(valueName));
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        QFont font = text->font();
        font.setPointSizeF(font.pointSizeF() * 1.15);
        text->setFont(font);
        layout->addWidget(text);
        m_blocks.append(block);
    }
    // Forced, because the column count may be unchanged while all the blocks are new and not yet
    // in the grid.
    place(true);
}

// Read from the labels themselves, so the result is the text on screen, with descriptions and
// dashes, and not the raw row.
QList<std::pair<QString, QString>> KivoRepairDetails::blocks() const
{
    QList<std::pair<QString, QString>> out;
    for (const QWidget *block : m_blocks) {
        out.append({block->findChild<QLabel *>(QString::fromLatin1(captionName))->text(),
                    block->findChild<QLabel *>(QString::fromLatin1(valueName))->text()});
    }
    return out;
}

void KivoRepairDetails::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void KivoRepairDetails::place(bool force)
{
    const int gap = m_grid->horizontalSpacing();
    // Each column but the last needs a gap after it, so one gap is added to the width before
    // dividing. With a gap of 20, a width of 820 gives 840 / 280 = 3 columns and 819 gives 2. A
    // very narrow widget still gets one.
    const int columns = qMax(1, (width() + gap) / (blockWidth + gap));
    if (columns == m_columns && !force) {
        return;
    }
    // The last layout left its stretch on a row and a column that may now hold blocks; left in
    // place, it would pull them apart.
    for (int c = 0; c < m_grid->columnCount(); ++c) {
        m_grid->setColumnStretch(c, 0);
    }
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        m_grid->setRowStretch(r, 0);
    }
    m_columns = columns;
    for (QWidget *block : std::as_const(m_blocks)) {
        m_grid->removeWidget(block);
    }
    for (int i = 0; i < m_blocks.size(); ++i) {
        // Filled row by row: with three columns, block 4 goes to row 1, column 1.
        m_grid->addWidget(m_blocks[i], i / columns, i % columns, Qt::AlignTop | Qt::AlignLeft);
    }
    // Rows and columns beyond the blocks take the spare room, so the blocks stay packed.
    m_grid->setColumnStretch(columns, 1);
    // The block count divided by the columns, rounded up, is the first free row: 7 blocks in 3
    // columns use rows 0 to 2, and row 3 gets the stretch.
    m_grid->setRowStretch(int((m_blocks.size() + columns - 1) / columns), 1);
}
