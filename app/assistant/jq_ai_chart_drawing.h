#pragma once

#include "assistant/jq_ai_chart_geometry.h"
#include "platform/app_export.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QPainter;

// The chart itself, 280 high and as wide as it is given: drawn from the geometry of its size.
class APP_EXPORT JqAiChartDrawing : public QWidget
{
    Q_OBJECT
public:
    JqAiChartDrawing(QString type, QStringList xLabels, QList<QList<double>> values, QWidget *parent = nullptr);

    JqAiChartGeometry geometryFor(QSizeF size) const;
    // Draws the chart of `size` with `painter` (the widget's paint event, or an image).
    void paint(QPainter &painter, QSizeF size) const;

    static constexpr int drawingHeight = 280;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void label(QPainter &painter, const JqAiChartGeometry::Label &label) const;

    QString m_type;
    QStringList m_xLabels;
    QList<QList<double>> m_values;
};
