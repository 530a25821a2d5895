/*
 * Checks where the loading animation is painted, how strongly, and when its frames advance. Tests
 * size an unshown widget, then read its rectangle or compare frames painted into an off-screen
 * image; the last one also shows the widget so that its own timing runs.
 */
#include "pos/controls/pos_loading_gif.h"

#include <QImage>
#include <QTest>

namespace {
QImage renderFrame(PosLoadingGif &gif, int frame)
{
    gif.setFrame(frame);
    QImage image(gif.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // DrawChildren alone leaves out the window background, which would otherwise give pixels
    // outside the animation a nonzero alpha.
    gif.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}
} // namespace

class TestPosLoadingGif : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void drawsCentredInsideItsSquareAtReducedOpacity()
    {
        PosLoadingGif gif(430);
        gif.resize(900, 600);
        QCOMPARE(gif.animationRect(), QRect(235, 85, 430, 430));
        const QImage image = renderFrame(gif, 0);
        int maxAlpha = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const int alpha = qAlpha(image.pixel(x, y));
                if (!gif.animationRect().contains(x, y)) {
                    QVERIFY2(alpha == 0, qPrintable(QStringLiteral("painted outside at %1,%2").arg(x).arg(y)));
                }
                maxAlpha = qMax(maxAlpha, alpha);
            }
        }
        // Opaque paint drawn at 0.8 opacity.
        QVERIFY(maxAlpha > 0);
        QVERIFY2(qAbs(maxAlpha - 204) <= 2, qPrintable(QString::number(maxAlpha)));
    }

    void scalesDownToFitASmallerArea()
    {
        PosLoadingGif gif(430);
        gif.resize(300, 200);
        // The side shrinks to the smaller dimension, 200, and centring gives x = (300 - 200) / 2 =
        // 50.
        QCOMPARE(gif.animationRect(), QRect(50, 0, 200, 200));
    }

    void framesMoveOnWhileShown()
    {
        PosLoadingGif gif(200);
        gif.resize(200, 200);
        QVERIFY(renderFrame(gif, 0) != renderFrame(gif, PosLoadingGif::frameCount / 4));
        QCOMPARE(renderFrame(gif, 3), renderFrame(gif, 3 + PosLoadingGif::frameCount));

        gif.setFrame(0);
        gif.show();
        QTRY_VERIFY(gif.frame() != 0);
        gif.hide();
        const int stopped = gif.frame();
        // Three intervals are time enough for a timer still running to move the frame.
        QTest::qWait(3 * PosLoadingGif::frameIntervalMs);
        QCOMPARE(gif.frame(), stopped);
    }
};

QTEST_MAIN(TestPosLoadingGif)
#include "tst_pos_loading_gif.moc"
