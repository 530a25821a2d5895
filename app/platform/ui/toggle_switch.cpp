/*
 * Draws a check box as a sliding switch and sizes it to match, while state, clicks and signals
 * stay with QCheckBox. The geometry starts from trackRect(): painting derives the label area, the
 * thumb and the focus ring from it, so a change there moves them together.
 */
#include "platform/ui/toggle_switch.h"

#include "platform/ui/kivo_style.h"

#include <QPainter>
#include <QPaintEvent>

namespace {
constexpr int kToggleSwitchGap = 16;
} // namespace

ToggleSwitch::ToggleSwitch(QWidget *parent)
    : QCheckBox(parent)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize ToggleSwitch::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int textWidth = text().isEmpty() ? 0 : metrics.horizontalAdvance(text()) + kToggleSwitchGap;
    // A 100 px text asks for 100 + 16 + 44 + 4 = 164 px; the height is at least 32 and grows with
    // fonts taller than 24 px.
    return QSize(textWidth + trackWidth + 4, qMax(trackHeight + 8, metrics.height() + 8));
}

QSize ToggleSwitch::minimumSizeHint() const
{
    // The text is not counted, because paintEvent() elides it when there is little room.
    return QSize(trackWidth + 4, sizeHint().height());
}

QRect ToggleSwitch::trackRect() const
{
    // At 164 by 32 px the track starts at x 118, y 4, which leaves 2 px free at the right.
    return QRect(width() - trackWidth - 2, (height() - trackHeight) / 2, trackWidth, trackHeight);
}

bool ToggleSwitch::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    const bool on = isChecked();

    const QRect track = trackRect();
    if (!text().isEmpty()) {
        painter.setPen(enabled ? KivoStyle::onSurface() : KivoStyle::outline());
        const QRect textArea(0, 0, track.left() - kToggleSwitchGap, height());
        painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), Qt::ElideRight, textArea.width()));
    }

    // On: a filled track with a white thumb at the right. Off: an outlined track with a
    // smaller dark thumb at the left. Disabled keeps the position, paler.
    QColor trackFill = on ? KivoStyle::primary() : KivoStyle::surfaceVariant();
    QColor trackBorder = on ? KivoStyle::primary() : KivoStyle::outline();
    QColor thumb = on ? KivoStyle::onPrimary() : KivoStyle::outline();
    if (!enabled) {
        trackFill = on ? KivoStyle::outline() : KivoStyle::surfaceVariant();
        trackBorder = on ? KivoStyle::outline() : KivoStyle::outlineVariant();
        thumb = on ? KivoStyle::surfaceVariant() : KivoStyle::outlineVariant();
    }
    const qreal radius = track.height() / 2.0;
    painter.setPen(QPen(trackBorder, 2));
    painter.setBrush(trackFill);
    // The 2 px pen is centred on its path, so the inset of 1 keeps the border inside the track.
    painter.drawRoundedRect(QRectF(track).adjusted(1, 1, -1, -1), radius - 1, radius - 1);

    // The 24 px track has a radius of 12, which makes the thumb's radius 8 when on and 6 when off.
    const qreal thumbRadius = on ? radius - 4 : radius - 6;
    // QRect::right() is left + width - 1, hence the + 1: the thumb's centre lies 12 px from the
    // track's end in both positions.
    const QPointF centre(on ? track.right() - radius + 1 : track.left() + radius, track.center().y() + 0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(thumb);
    painter.drawEllipse(centre, thumbRadius, thumbRadius);

    if (hasFocus()) {
        QColor ring = KivoStyle::primary();
        ring.setAlpha(90);
        painter.setPen(QPen(ring, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(track).adjusted(-2, -2, 2, 2), radius + 2, radius + 2);
    }
}
