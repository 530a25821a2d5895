/*
 * Builds the indicator cards and chart panels once, from the rows, and afterwards only moves them
 * between grid cells. The constructor sorts the rows: those that are not chart rows become cards,
 * while the charts pick theirs by code. It places nothing in the grids, so layoutFor() has to be
 * called with a width before the pieces get their cells.
 */
#include "office/home/home_dashboard.h"

#include "controls/indicator_card.h"
#include "office/home/home_chart_panel.h"
#include "office/home/home_dashboard_layout.h"

#include <QGridLayout>
#include <QVBoxLayout>

HomeDashboard::HomeDashboard(Rows rows, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("homeDashboard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    m_cardGrid = new QGridLayout;
    m_cardGrid->setSpacing(12);
    column->addLayout(m_cardGrid);
    m_chartGrid = new QGridLayout;
    m_chartGrid->setSpacing(12);
    column->addLayout(m_chartGrid);
    column->addStretch();

    for (const Row &row : std::as_const(rows)) {
        if (HomeDashboardLayout::isChartRow(row)) {
            continue;
        }
        m_cards.append(new IndicatorCard(HomeDashboardLayout::value(row), row.value(QStringLiteral("Descricao")),
                                             HomeDashboardLayout::color(row.value(QStringLiteral("Grupo"))), this));
    }
    for (const HomeDashboardLayout::Chart &chart : HomeDashboardLayout::charts()) {
        m_charts.append(
            new HomeChartPanel(chart.title, HomeDashboardLayout::chartPoints(rows, chart.code), chart.colour, this));
    }
}

void HomeDashboard::layoutFor(int width)
{
    const int columns = HomeDashboardLayout::cardColumns(width);
    const bool inRow = HomeDashboardLayout::chartsSideBySide(width);
    // Most resizes cross no breakpoint, and the grids are then left alone.
    if (m_laidOut && columns == m_columns && inRow == m_chartsInRow) {
        return;
    }
    m_laidOut = true;
    m_columns = columns;
    m_chartsInRow = inRow;
    // Taking a card out of the grid does not delete it; it stays a child of this widget and gets a
    // new cell below.
    for (IndicatorCard *card : std::as_const(m_cards)) {
        m_cardGrid->removeWidget(card);
    }
    // Five is the most cardColumns() returns. Going from 5 to 3 columns must reset columns 3 and 4
    // to 0, or they would keep a share of the width while empty.
    for (int c = 0; c < 5; ++c) {
        m_cardGrid->setColumnStretch(c, c < columns ? 1 : 0);
    }
    for (int i = 0; i < m_cards.size(); ++i) {
        // Cards fill row by row: with 3 columns, card 7 goes to row 2, column 1.
        m_cardGrid->addWidget(m_cards[i], i / columns, i % columns);
    }
    for (HomeChartPanel *chart : std::as_const(m_charts)) {
        m_chartGrid->removeWidget(chart);
    }
    for (int c = 0; c < 3; ++c) {
        m_chartGrid->setColumnStretch(c, inRow ? 1 : (c == 0 ? 1 : 0));
    }
    for (int i = 0; i < m_charts.size(); ++i) {
        m_chartGrid->addWidget(m_charts[i], inRow ? 0 : i, inRow ? i : 0);
    }
}
