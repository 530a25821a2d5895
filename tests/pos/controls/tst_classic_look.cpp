/*
 * Renders classic buttons and the canvas and checks pixels, geometry, fonts and the bundled
 * images. The button tests use a sprite made in memory, whose bands have known colours, so one
 * pixel tells which face was drawn. The canvas tests place a widget in design coordinates and
 * compare its position once the window has been resized. Pixmaps and widgets need a running
 * QApplication, hence QTEST_MAIN at the end.
 */
#include "pos/controls/classic/classic_button.h"
#include "pos/controls/classic/classic_canvas.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPixmapCache>
#include <QTest>

namespace {

// A sprite of three flat bands, registered where the buttons look for sprites.
QString bandSprite()
{
    const QString name = QStringLiteral("test_bands.png");
    QImage image(30, 30, QImage::Format_RGB32);
    image.fill(Qt::black);
    for (int y = 0; y < 30; ++y) {
        // Rows 0 to 9 are red, 10 to 19 green and 20 to 29 blue, each band being a third of the
        // height like the faces of a real sprite.
        const QRgb colour = y < 10 ? qRgb(255, 0, 0) : y < 20 ? qRgb(0, 255, 0) : qRgb(0, 0, 255);
        for (int x = 0; x < 30; ++x) {
            image.setPixel(x, y, colour);
        }
    }
    // The cache key is the full resource path, so the name returned can be passed to setSprite()
    // although no such file exists.
    QPixmapCache::insert(QStringLiteral(":/assets/classic/") + name, QPixmap::fromImage(image));
    return name;
}

// grab() renders the widget even when it is not shown. The centre is taken from the picture's own
// size, which can differ from the widget's on a scaled display.
QRgb centreOf(QWidget &widget)
{
    const QImage shot = widget.grab().toImage();
    return shot.pixel(shot.width() / 2, shot.height() / 2);
}

} // namespace

class TestClassicLook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buttonShowsTheSelectedFaceFromTheSecondBand()
    {
        ClassicButton button;
        button.setSprite(bandSprite());
        button.setAction([] {});
        button.resize(80, 40);
        QCOMPARE(centreOf(button), qRgb(255, 0, 0));
        button.setSelected(true);
        QCOMPARE(centreOf(button), qRgb(0, 255, 0));
    }

    void buttonRunsItsActionOnlyWhenItHasOne()
    {
        int runs = 0;
        ClassicButton button;
        button.setSprite(bandSprite());
        button.setLabel(QStringLiteral("Inserir"));
        button.resize(80, 40);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));

        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(runs, 0);
        // Qt owns this interface, so the test must not delete it. The same pointer is asked again
        // below and has to report the new state.
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(&button);
        QVERIFY(face);
        QVERIFY(face->state().disabled);
        QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Inserir"));

        button.setAction([&runs] { ++runs; });
        QVERIFY(!face->state().disabled);
        // This click lies 3 pixels from the opposite corner of the 80 x 40 button; with the first
        // one at (3, 3) it shows that the face reacts out to its edges.
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(77, 37));
        QCOMPARE(runs, 1);
    }

    void buttonWithMissingSpriteDrawsAFlatFace()
    {
        ClassicButton button;
        // The expected warning must be announced before setSprite() triggers it. Qt Test also
        // fails the test if the warning never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no_such_sprite.png is missing"));
        button.setSprite(QStringLiteral("no_such_sprite.png"));
        button.resize(40, 20);
        const QRgb normal = centreOf(button);
        button.setSelected(true);
        // The fallback colours are left open; what matters is that a selected button can still be
        // told apart.
        QVERIFY(centreOf(button) != normal);
    }

    void canvasPlacesAndScales_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QRectF>("design");
        QTest::addColumn<QRect>("expected");
        QTest::addColumn<int>("fontPixels");

        const QRectF grid(480, 90, 475, 495);
        QTest::newRow("scale 1") << QSize(970, 600) << grid << QRect(480, 90, 475, 495) << 12;
        // The height limits the scale to 1, and the spare 1200 - 970 = 230 pixels are split
        // evenly, so x becomes 480 + 115 = 595.
        QTest::newRow("scale 1 in a wide window, centred") << QSize(1200, 600) << grid << QRect(595, 90, 475, 495) << 12;
        // The right edge is (480 + 475) * 1.5 = 1432.5, rounded to 1433; less the left edge 720
        // this gives a width of 713. The height follows likewise: 878 - 135 = 743.
        QTest::newRow("scale 1.5: edges rounded") << QSize(1455, 900) << grid << QRect(720, 135, 713, 743) << 18;
        // The width limits the scale to 0.5. The design then takes 300 of 700 pixels in height, so
        // 200 lie above it and y is 45 + 200 = 245.
        QTest::newRow("scale 0.5 in a tall window, centred") << QSize(485, 700) << grid << QRect(240, 245, 238, 248) << 6;
        QTest::newRow("scale 1.5, small key") << QSize(1455, 900) << QRectF(284, 90, 55, 45) << QRect(426, 135, 83, 68) << 18;
    }

    void canvasPlacesAndScales()
    {
        QFETCH(QSize, window);
        QFETCH(QRectF, design);
        QFETCH(QRect, expected);
        QFETCH(int, fontPixels);

        ClassicCanvas canvas;
        auto *label = new QLabel(QStringLiteral("x"));
        canvas.place(label, design, 12.0);
        canvas.resize(window);
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        QCOMPARE(label->geometry(), expected);
        QCOMPARE(label->font().pixelSize(), fontPixels);
        QCOMPARE(label->font().family(), QStringLiteral("Arial"));
        QCOMPARE(ClassicCanvas::font(label, 12.0).pixelSize(), fontPixels);

        // The platform text size moves nothing.
        const QFont before = QApplication::font();
        QFont larger = before;
        larger.setPointSize(before.pointSize() * 2 + 6);
        QApplication::setFont(larger);
        // Setting the size it already has would cause no resize event. Going one pixel larger and
        // back makes the canvas lay out again under the larger application font.
        canvas.resize(window + QSize(1, 1));
        canvas.resize(window);
        QCOMPARE(label->geometry(), expected);
        QCOMPARE(label->font().pixelSize(), fontPixels);
        QApplication::setFont(before);
    }

    void generatedImages_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("aspect"); // width over height of the whole image
        QTest::addColumn<bool>("sprite");

        QTest::newRow("background") << "pos_base.png" << 970.0 / 600.0 << false;
        QTest::newRow("logo") << "tolvane-logo.png" << 1.0 << false;
        // The whole image is 85 by 135 because three faces of 85 by 45 are stacked in it; the
        // large keys stack three of 91 by 95.
        QTest::newRow("grey key") << "pos_botoes_cinza_peq.png" << 85.0 / 135.0 << true;
        QTest::newRow("blue key") << "pos_botoes_azul_peq.png" << 85.0 / 135.0 << true;
        for (const char letter : {'a', 'b', 'c', 'd', 'e'}) {
            const QString small = QStringLiteral("pos_botoes_linha_%1_peq.png").arg(QLatin1Char(letter));
            const QString large = QStringLiteral("pos_botoes_linha_%1.png").arg(QLatin1Char(letter));
            QTest::newRow(qPrintable(small)) << small << 85.0 / 135.0 << true;
            QTest::newRow(qPrintable(large)) << large << 91.0 / 285.0 << true;
        }
    }

    void generatedImages()
    {
        QFETCH(QString, name);
        QFETCH(double, aspect);
        QFETCH(bool, sprite);

        const QImage image(QStringLiteral(":/assets/classic/") + name);
        QVERIFY2(!image.isNull(), qPrintable(name));
        // Only the proportions are compared, so an image may be supplied at a higher resolution.
        QVERIFY(qAbs(double(image.width()) / image.height() - aspect) < 0.01);
        if (sprite) {
            const int face = image.height() / 3;
            const QImage first = image.copy(0, 0, image.width(), face);
            const QImage second = image.copy(0, face, image.width(), face);
            // The first band is the normal face and the second the selected one; if they were
            // equal, a selection would not show.
            QVERIFY(first != second);
        }
    }
};

QTEST_MAIN(TestClassicLook)
#include "tst_classic_look.moc"
