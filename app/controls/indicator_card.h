#pragma once

#include "platform/app_export.h"

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QStringList>
#include <QWidget>

class QPainter;

// One indicator of the home page: a coloured bar, the value shrunk to fit, the caption.
class APP_EXPORT IndicatorCard : public QWidget
{
    Q_OBJECT
public:
    // The caption as drawn: its lines, broken only between words, in a font shrunk as far as
    // the floor when the words do not fit otherwise, inside `box`.
    struct CaptionLayout
    {
        QFont font;
        QStringList lines;
        QRectF box;
    };
    static constexpr qreal captionSize = 8.5;
    static constexpr qreal smallestCaptionSize = 7;

    // The white rounded box with its thin border that every home card sits in; returns its outline.
    static QPainterPath paintFrame(QPainter &painter, QRectF box, qreal radius);

    IndicatorCard(QString value, QString caption, QColor colour, QWidget *parent = nullptr);

    QString value() const { return m_value; }
    QString caption() const { return m_caption; }
    QColor colour() const { return m_colour; }
    QSize sizeHint() const override { return QSize(160, 104); }
    CaptionLayout captionLayout() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_value;
    QString m_caption;
    QColor m_colour;
};
