/*
 * Draws a pattern as joined dots and turns left presses and drags into longer pattern texts. A
 * mouse position goes through `mark`, which looks for a free dot, appends it to the current points
 * and emits the new text; `m_value` stays as it was until the owner answers with `setValue`.
 * Without that answer the next dot would be added to the old text.
 */
#include "repair/order/service_order_pattern.h"

#include "repair/order/service_order_draft.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace ServiceOrderPatternParts {
constexpr int side = 100;
constexpr double reach = 13.0;
} // namespace ServiceOrderPatternParts

ServiceOrderPattern::ServiceOrderPattern(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("serviceOrderPattern"));
    setFixedSize(ServiceOrderPatternParts::side, ServiceOrderPatternParts::side);
    setAccessibleName(QStringLiteral("Padrão de desbloqueio"));
    setAccessibleDescription(QString());
}

QList<int> ServiceOrderPattern::points(const QString &value)
{
    return ServiceOrderDraft::patternPoints(value);
}

QPointF ServiceOrderPattern::centre(int dot)
{
    // Dots count from 1, row by row: dot 6 is in column 2, row 1 (both from 0), so its centre is
    // (80, 47).
    return {14.0 + 33.0 * ((dot - 1) % 3), 14.0 + 33.0 * ((dot - 1) / 3)};
}

std::optional<int> ServiceOrderPattern::dotAt(QPointF position, const QList<int> &taken)
{
    // Centres lie at least 33 apart and the reach is 13, so at most one dot matches a position.
    for (int dot = 1; dot <= 9; ++dot) {
        const QPointF delta = position - centre(dot);
        if (std::hypot(delta.x(), delta.y()) <= ServiceOrderPatternParts::reach && !taken.contains(dot)) {
            return dot;
        }
    }
    return std::nullopt;
}

QString ServiceOrderPattern::joined(const QList<int> &dots)
{
    QStringList parts;
    for (int dot : dots) {
        parts.append(QString::number(dot));
    }
    return parts.join(QLatin1Char('-'));
}

void ServiceOrderPattern::setValue(const QString &value)
{
    m_value = value;
    setAccessibleDescription(value);
    // `m_drawn` holds what was last painted, so a text with the same points, such as 1-2-2 after
    // 1-2, needs no repaint.
    if (joined(points(value)) != m_drawn) {
        update();
    }
}

void ServiceOrderPattern::mark(QPointF position)
{
    QList<int> dots = points(m_value);
    if (const std::optional<int> dot = dotAt(position, dots)) {
        dots.append(*dot);
        emit changed(joined(dots));
    }
}

void ServiceOrderPattern::mousePressEvent(QMouseEvent *event)
{
    if (isEnabled() && event->button() == Qt::LeftButton) {
        mark(event->position());
    }
    event->accept();
}

void ServiceOrderPattern::mouseMoveEvent(QMouseEvent *event)
{
    if (isEnabled() && (event->buttons() & Qt::LeftButton)) {
        mark(event->position());
    }
    event->accept();
}

void ServiceOrderPattern::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt sends an ordinary press before the double click, so a dot may already have been added
    // when this clears the pattern.
    if (isEnabled()) {
        emit changed(QString());
    }
    event->accept();
}

void ServiceOrderPattern::paintEvent(QPaintEvent *)
{
    const QList<int> dots = points(m_value);
    m_drawn = joined(dots);
    ++m_drawings;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0xFFD0D0D0), 1));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(0.5, 0.5, width() - 1, height() - 1));
    painter.setPen(QPen(QColor(0xFF666666), 2));
    // Lines go first so that the dots cover their ends; fewer than two dots give no line.
    for (qsizetype i = 1; i < dots.size(); ++i) {
        painter.drawLine(centre(dots.at(i - 1)), centre(dots.at(i)));
    }
    painter.setPen(Qt::NoPen);
    for (int dot = 1; dot <= 9; ++dot) {
        painter.setBrush(QColor(dots.contains(dot) ? 0xFF777777 : 0xFFC9C9C9));
        painter.drawEllipse(centre(dot), 5.0, 5.0);
    }
}
