#pragma once

#include "platform/app_export.h"

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QWidget>

class QPainter;

// One indicator of the home page: a coloured bar, the value shrunk to fit, the caption.
class APP_EXPORT IndicatorCard : public QWidget
{
    Q_OBJECT
public:
    // The white rounded box with its thin border that every home card sits in; returns its outline.
    static QPainterPath paintFrame(QPainter &painter, QRectF box, qreal radius);

    IndicatorCard(QString value, QString caption, QColor colour, QWidget *parent = nullptr);

    QString value() const { return m_value; }
    QString caption() const { return m_caption; }
    QColor colour() const { return m_colour; }
    QSize sizeHint() const override { return QSize(160, 104); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_value;
    QString m_caption;
    QColor m_colour;
};
