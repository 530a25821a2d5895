#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QColor>
#include <QWidget>

// One monthly chart of the home page: signed value labels beside bars of |value| scaled to
// at most 130 px, positive months above the axis and negative ones below it, captions at the
// bottom; "Sem dados" without points.
class APP_EXPORT HomeChartPanel : public QWidget
{
    Q_OBJECT
public:
    HomeChartPanel(QString title, Rows points, QColor colour, QWidget *parent = nullptr);

    const Rows &points() const { return m_points; }
    QString title() const { return m_title; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    Rows m_points;
    QColor m_colour;
};
