/*
 * Builds a report card once, in the constructor: centred heading lines, a divider, then the table
 * or a line saying there are no results, and a closing divider. The width depends on the report,
 * and the table is made exactly as tall as its rows so that it needs no scroll bars of its own.
 * Nothing is updated afterwards; another report needs another sheet.
 */
#include "pos/reports/pos_report_sheet.h"

#include "pos/reports/pos_report_column.h"
#include "pos/reports/pos_report_print_layout.h"
#include "pos/reports/pos_report_table_model.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

#include <utility>

namespace {
QLabel *headingLine(const QString &text, int pixelSize, bool bold, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("QLabel { color: #2f3b48; font-size: %1px; font-weight: %2; border: none; }")
                             .arg(pixelSize)
                             .arg(bold ? QStringLiteral("bold") : QStringLiteral("normal")));
    return label;
}

// The frame is one pixel high, so its background colour is the line.
QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("QFrame { background: #dde2e6; border: none; }"));
    return line;
}
} // namespace

PosReportSheet::PosReportSheet(PosReportSheetContent content, PosText texts, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("report-sheet"));
    const int width = content.report.id == u"4" ? wideWidth : narrowWidth;
    setFixedWidth(width);
    // The selector names this card only. Labels and the table are QFrames too, and a rule for
    // QFrame would give each of them the border and round corners.
    setStyleSheet(QStringLiteral("#report-sheet { background: white; border: 1px solid #dde2e6; border-radius: 12px; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(4);

    layout->addWidget(headingLine(content.report.title, 14, false, this));
    auto *company = headingLine(PosReportPrintLayout::companyName(content.data), 18, true, this);
    company->setObjectName(QStringLiteral("report-company"));
    layout->addWidget(company);
    layout->addWidget(headingLine(QString(27, QLatin1Char('-')), 13, false, this));
    const QString statedTaxId = PosReportPrintLayout::companyTaxId(content.data);
    if (!statedTaxId.isEmpty()) {
        auto *taxId = headingLine(texts.ui(QStringLiteral("taxId")) + QStringLiteral(" : ") + statedTaxId, 13, false, this);
        taxId->setObjectName(QStringLiteral("report-tax-id"));
        layout->addWidget(taxId);
    }
    layout->addWidget(headingLine(QStringLiteral("POS"), 13, false, this));
    layout->addWidget(headingLine(content.builtAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), 13, false, this));
    layout->addSpacing(6);
    layout->addWidget(divider(this));

    // Without rows neither model nor table is created, and both accessors go on returning null.
    if (content.rows.isEmpty()) {
        auto *none = headingLine(texts.ui(QStringLiteral("noResults")), 14, false, this);
        none->setObjectName(QStringLiteral("report-no-results"));
        layout->addWidget(none);
    } else {
        const QList<PosReportColumn> columns = PosReportColumn::forReport(content.report.id, texts);
        // The columns are copied because their widths are worked out below; the texts are moved,
        // so nothing after this line may read them.
        m_model = new PosReportTableModel(columns, std::move(texts), this);
        m_model->replaceAll(content.rows);
        m_table = new QTableView(this);
        m_table->setObjectName(QStringLiteral("report-table"));
        m_table->setModel(m_model);
        m_table->verticalHeader()->hide();
        m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_table->setShowGrid(false);
        m_table->setFrameShape(QFrame::NoFrame);
        m_table->setSelectionMode(QAbstractItemView::NoSelection);
        m_table->setFocusPolicy(Qt::NoFocus);
        // A long payment or article name wraps onto a second line instead of being cut.
        m_table->setWordWrap(true);
        m_table->setTextElideMode(Qt::ElideNone);
        m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_table->setStyleSheet(QStringLiteral("QTableView { background: white; border: none; color: #2f3b48; }"
                                              " QHeaderView::section { background: white; border: none;"
                                              " font-weight: bold; color: #2f3b48; padding: 2px; }"));
        // Takes off the layout's left and right margins of 16 each: 360 leaves 328 for the
        // columns, 560 leaves 528.
        const int inner = width - 32;
        const QList<int> widths = PosReportColumn::widths(columns, inner);
        for (int column = 0; column < widths.size(); ++column) {
            m_table->setColumnWidth(column, widths.at(column));
        }
        // The order matters from here on: the column widths decide where text wraps, and the floor
        // of 26 must stand before resizeRowsToContents() so that it only makes rows with more text
        // taller. The header is hidden but still governs the row heights.
        m_table->verticalHeader()->setDefaultSectionSize(26);
        m_table->verticalHeader()->setMinimumSectionSize(26);
        m_table->resizeRowsToContents();
        // Summed only after the rows have their final heights. Three rows at the floor of 26 give
        // 78, to which the header's height and 2 spare pixels are added.
        int rowsHeight = 0;
        for (int row = 0; row < m_model->rowCount(); ++row) {
            rowsHeight += m_table->rowHeight(row);
        }
        // The card grows with its rows; the page around it scrolls.
        m_table->setFixedHeight(m_table->horizontalHeader()->sizeHint().height() + rowsHeight + 2);
        layout->addWidget(m_table);
    }
    layout->addWidget(divider(this));
}
