/*
 * Checks that decoding image bytes yields a picture of at most 512 pixels on its long side, and a
 * null image for bytes that cannot be decoded. The inputs are encoded in memory, so no image files
 * are needed.
 */
#include "pos/services/image_cache/article_picture.h"

#include <QBuffer>
#include <QImage>
#include <QTest>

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
        // The scale is 512 / 2000 = 0.256, so 1000 becomes 256 and the proportions hold.
        QTest::newRow("photo shrunk on the long side") << encoded(QSize(2000, 1000), "JPEG") << QSize(512, 256);
        QTest::newRow("tall picture") << encoded(QSize(300, 1200), "PNG") << QSize(128, 512);
        QTest::newRow("edge at the limit") << encoded(QSize(512, 10), "PNG") << QSize(512, 10);
        QTest::newRow("empty reply") << QByteArray() << QSize();
        QTest::newRow("error page") << QByteArray("<html>404</html>") << QSize();
        // 80 bytes are too few for any picture data; no partial image may come out.
        QTest::newRow("cut-off jpeg") << encoded(QSize(600, 400), "JPEG").left(80) << QSize();
    }

    void decodesAtMostTileSize()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, expected);
        const QImage image = ArticlePicture::decode(bytes);
        // A null image reports 0 x 0 while QSize() is -1 x -1, so null is mapped to match the
        // table.
        QCOMPARE(image.isNull() ? QSize() : image.size(), expected);
    }
};

QTEST_MAIN(TestArticlePicture)
#include "tst_article_picture.moc"
