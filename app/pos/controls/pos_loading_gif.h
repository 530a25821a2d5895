#pragma once

#include "platform/app_export.h"

#include <QTimer>
#include <QWidget>

class QImage;

// The busy animation laid over the sale screen: drawn here rather than decoded from an image,
// a square of the given side, centred, at a fixed opacity. It takes no input.
class APP_EXPORT PosLoadingGif : public QWidget
{
    Q_OBJECT
public:
    static constexpr int frameCount = 24;
    static constexpr int frameIntervalMs = 50;
    static constexpr qreal drawOpacity = 0.8;

    explicit PosLoadingGif(int sideLength = 430, QWidget *parent = nullptr);

    int sideLength() const { return m_side; }
    int frame() const { return m_frame; }
    // Shows a given frame (the timer moves on from it while the animation is shown).
    void setFrame(int frame);
    // The square the animation is drawn in, centred in the widget.
    QRect animationRect() const;

    QSize sizeHint() const override { return QSize(m_side, m_side); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void advance();
    void paintFrame(QImage &target, int side) const;

    int m_side;
    int m_frame = 0;
    QTimer m_timer;
};
