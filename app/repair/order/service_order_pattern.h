#pragma once

#include "platform/app_export.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <optional>

// The 3 × 3 unlock-pattern square of the service-order sheet. It keeps no pattern of its
// own: it draws the value it is given and reports each change through `changed`; the owner
// stores the new value and sets it back.
class APP_EXPORT ServiceOrderPattern : public QWidget
{
    Q_OBJECT
public:
    explicit ServiceOrderPattern(QWidget *parent = nullptr);

    // The dots of a pattern text: whole numbers 1 to 9, first occurrence only, in order.
    static QList<int> points(const QString &value);
    // The dot within reach of `position` that is not taken yet, if any.
    static std::optional<int> dotAt(QPointF position, const QList<int> &taken);
    static QPointF centre(int dot);
    static QString joined(const QList<int> &dots);

    void setValue(const QString &value);
    QString value() const { return m_value; }
    // How often the drawing was renewed; a value that joins the same way keeps it.
    int drawings() const { return m_drawings; }

signals:
    void changed(const QString &value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void mark(QPointF position);

    QString m_value;
    QString m_drawn;
    int m_drawings = 0;
};
