/*
 * Checks that ArticlePicture turns reply bytes into an image at most 512 pixels on its long side,
 * and into a null image when the bytes are empty, not a picture, cut off or announce too large a
 * screen. The same bytes go through decode and decodeInBackground, which must agree on the size. A
 * last test repeats a refused GIF and watches how far the peak memory of the process rises.
 */
#include "pos/sale/images/article_picture.h"

#include <QBuffer>
#include <QFuture>
#include <QImage>
#include <QTest>

#include <sys/resource.h>

namespace {

QByteArray encoded(QSize size, const char *format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A GIF of one 1x1 frame on a logical screen of the given size: 35 bytes whatever the screen.
QByteArray gifOnScreen(int width, int height)
{
    QByteArray bytes("GIF89a");
    // GIF stores 16-bit numbers low byte first: 2000 is 0x07d0 and is written as d0 07.
    const auto add16 = [&bytes](int value) {
        bytes.append(char(value & 0xff));
        bytes.append(char(value >> 8 & 0xff));
    };
    add16(width);
    add16(height);
    // Lengths are passed because the literals hold zero bytes, where a plain append would stop. 6
    // + 4 + 3 + 6 + 10 + 6 gives the 35 bytes.
    bytes.append("\x80\x00\x00", 3);             // two-colour table, background 0
    bytes.append("\x00\x00\x00\xff\xff\xff", 6); // black, white
    bytes.append("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
    bytes.append("\x02\x02\x44\x01\x00\x3b", 6); // one pixel, trailer
    return bytes;
}

// A high-water mark, in kilobytes on Linux: it does not fall when memory is freed, so a
// short-lived allocation still shows.
long peakResidentKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

class TestArticlePicture : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodesAtMostTileSize_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("small png kept as it is") << encoded(QSize(40, 30), "PNG") << QSize(40, 30);
        QTest::newRow("photo shrunk on the long side") << encoded(QSize(2000, 1000), "JPEG") << QSize(512, 256);
        QTest::newRow("tall picture") << encoded(QSize(300, 1200), "PNG") << QSize(128, 512);
        QTest::newRow("edge at the limit") << encoded(QSize(512, 10), "PNG") << QSize(512, 10);
        QTest::newRow("empty reply") << QByteArray() << QSize();
        QTest::newRow("error page") << QByteArray("<html>404</html>") << QSize();
        QTest::newRow("cut-off jpeg") << encoded(QSize(600, 400), "JPEG").left(80) << QSize();
        QTest::newRow("plain gif") << gifOnScreen(1, 1) << QSize(1, 1);
        // The frame says 1x1, the decoded picture is the whole screen: shrunk once read.
        QTest::newRow("gif screen larger than its frame") << gifOnScreen(2000, 1000) << QSize(512, 256);
        // 16 * 512 / 16656 is about 0.49 and would round to no lines; one line has to remain.
        QTest::newRow("gif screen one line high") << gifOnScreen(16656, 16) << QSize(512, 1);
        QTest::newRow("gif screen of 5600 x 5600 refused") << gifOnScreen(5600, 5600) << QSize();
        QTest::newRow("gif screen of 65535 x 65535 refused") << gifOnScreen(65535, 65535) << QSize();
    }

    void decodesAtMostTileSize()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, expected);
        const QImage image = ArticlePicture::decode(bytes);
        // A null QImage reports 0x0 while QSize() is -1x-1, so null is mapped to the value the
        // rows use.
        QCOMPARE(image.isNull() ? QSize() : image.size(), expected);
        const QImage background = ArticlePicture::decodeInBackground(bytes).result();
        QCOMPARE(background.isNull() ? QSize() : background.size(), expected);
    }

    // A 35-byte GIF announcing a 5600 x 5600 screen would need 125 MB once decoded.
    void gifBombNeverTakesItsScreenInMemory()
    {
        const QByteArray bomb = gifOnScreen(5600, 5600);
        QCOMPARE(bomb.size(), 35);
        const long before = peakResidentKb();
        for (int i = 0; i < 4; ++i) {
            QVERIFY(ArticlePicture::decode(bomb).isNull());
        }
        QCOMPARE_LT(peakResidentKb() - before, 32 * 1024);
    }
};

QTEST_MAIN(TestArticlePicture)
#include "tst_article_picture.moc"
