#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QList>
#include <QWidget>

class HomeChartPanel;
class IndicatorCard;
class QGridLayout;

// The home page: the indicator cards of the reply, then the three monthly charts. Columns
// and chart placement follow the width it is given.
class APP_EXPORT HomeDashboard : public QWidget
{
    Q_OBJECT
public:
    explicit HomeDashboard(Rows rows, QWidget *parent = nullptr);

    // Lays the pieces out for an available width.
    void layoutFor(int width);
    int cardColumnCount() const { return m_columns; }
    bool chartsInOneRow() const { return m_chartsInRow; }
    QList<IndicatorCard *> cards() const { return m_cards; }
    QList<HomeChartPanel *> charts() const { return m_charts; }

private:
    QGridLayout *m_cardGrid = nullptr;
    QGridLayout *m_chartGrid = nullptr;
    QList<IndicatorCard *> m_cards;
    QList<HomeChartPanel *> m_charts;
    int m_columns = 0;
    bool m_chartsInRow = false;
    bool m_laidOut = false;
};
