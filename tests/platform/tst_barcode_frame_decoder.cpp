// The real decoder behind the camera scanner, fed with codes drawn by zxing-cpp's writer.
#include "platform/plugins/linux/barcode_frame_decoder.h"
#include "pos/sale/scanner/classic_command_scanner_screen.h"
#include "pos/sale/scanner/pos_barcode_scanner_screen.h"

// Has to stand above the ZXing headers, since a macro has no effect on headers already included.
#define ZX_USE_UTF8 1
#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QImage>
#include <QPainter>
#include <QTest>


namespace {
// The code drawn black on white, centred on a grey picture of the given size (a width that
// is not a multiple of four gives rows padded beyond the pixels).
QImage drawn(ZXing::BarcodeFormat format, const std::string &text, QSize picture, int codeWidth, int codeHeight)
{
    // The margin keeps a blank zone around the bars, which a reader needs to find where the symbol
    // begins and ends. Width and height are only what is asked for, so the image below takes its
    // size from the matrix.
    const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(format).setMargin(10).encode(text, codeWidth, codeHeight);
    QImage code(matrix.width(), matrix.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < matrix.height(); ++y) {
        for (int x = 0; x < matrix.width(); ++x) {
            code.setPixel(x, y, matrix.get(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
    }
    QImage out(picture, QImage::Format_Grayscale8);
    out.fill(QColor(200, 200, 200));
    QPainter painter(&out);
    // Whole-number division is close enough for centring: a code 360 wide on a picture 641 wide
    // starts at 140.
    painter.drawImage(QPoint((picture.width() - code.width()) / 2, (picture.height() - code.height()) / 2), code);
    return out;
}

QStringList texts(const QList<ScannedCode> &codes)
{
    QStringList out;
    for (const ScannedCode &code : codes) {
        out.append(code.rawValue.value_or(QStringLiteral("<none>")));
    }
    return out;
}
} // namespace

// Each test follows the scanner's path: a picture becomes a luminance frame, and a decoder limited
// to one screen's formats reads it. The formats come from the screens themselves, so a change to
// what a screen accepts shows up here.
class TestBarcodeFrameDecoder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsBack_data()
    {
        QTest::addColumn<ZXing::BarcodeFormat>("format");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("cardFormats");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("EAN-13 with the product formats")
            << ZXing::BarcodeFormat::EAN13 << "4006381333931" << false << QStringList{QStringLiteral("4006381333931")};
        QTest::newRow("EAN-13 with the card formats")
            << ZXing::BarcodeFormat::EAN13 << "4006381333931" << true << QStringList{QStringLiteral("4006381333931")};
        // An empty list means the symbol was passed over because its format was not asked for; the
        // next row reads the same symbol with the other formats.
        QTest::newRow("QR 000123 is not a product format") << ZXing::BarcodeFormat::QRCode << "000123" << false
                                                           << QStringList{};
        // The result is compared as text; read as a number, 000123 would come back as 123.
        QTest::newRow("QR 000123 with the card formats keeps its zeros")
            << ZXing::BarcodeFormat::QRCode << "000123" << true << QStringList{QStringLiteral("000123")};
        QTest::newRow("Code 128 with the product formats")
            << ZXing::BarcodeFormat::Code128 << "ART-42" << false << QStringList{QStringLiteral("ART-42")};
        // ITF codes digits in pairs, hence a text with an even number of them.
        QTest::newRow("ITF is only a card format") << ZXing::BarcodeFormat::ITF << "00012345" << false << QStringList{};
    }

    void readsBack()
    {
        QFETCH(ZXing::BarcodeFormat, format);
        QFETCH(QString, text);
        QFETCH(bool, cardFormats);
        QFETCH(QStringList, expected);

        const bool square = format == ZXing::BarcodeFormat::QRCode;
        // QImage aligns its rows to four bytes, so 641 one-byte pixels take up 644 bytes. QR
        // symbols are asked for as a square, the linear ones as a wide strip.
        const QImage image = drawn(format, text.toStdString(), QSize(641, 401), square ? 200 : 360, square ? 200 : 140);
        const LuminanceFrame frame = BarcodeFrameDecoder::luminance(image);
        // With a width such as 640 stride and width would be equal, and a decoder that ignored the
        // stride would pass unnoticed.
        QVERIFY(frame.stride > frame.width); // the padded rows are part of the test
        const BarcodeFrameDecoder decoder(cardFormats ? ClassicCommandScannerScreen::formats()
                                                      : PosBarcodeScannerScreen::formats());
        QCOMPARE(texts(decoder.decode(frame)), expected);
    }

    void colourPicturesAreReadToo()
    {
        // RGB32 holds four bytes a pixel, so luminance() has to convert the picture and can't take
        // its bytes as they are.
        QImage image = drawn(ZXing::BarcodeFormat::EAN13, "4006381333931", QSize(640, 360), 360, 140)
                           .convertToFormat(QImage::Format_RGB32);
        const BarcodeFrameDecoder decoder(PosBarcodeScannerScreen::formats());
        QCOMPARE(texts(decoder.decode(BarcodeFrameDecoder::luminance(image))),
                 QStringList{QStringLiteral("4006381333931")});
    }

    // Several symbols in one frame are never compared with each other (zxing-cpp 1.4.0 aborts
    // on that): one of them is read, and the next frame may give another.
    void oneCodePerFrame()
    {
        const QImage first = drawn(ZXing::BarcodeFormat::EAN13, "4006381333931", QSize(400, 300), 360, 140);
        const QImage second = drawn(ZXing::BarcodeFormat::Code128, "ART-42", QSize(400, 300), 360, 140);
        // Two pictures of 300 rows with a gap of 20 between them make 620, so the second starts at
        // row 320.
        QImage both(QSize(400, 620), QImage::Format_Grayscale8);
        both.fill(QColor(200, 200, 200));
        QPainter painter(&both);
        painter.drawImage(QPoint(0, 0), first);
        painter.drawImage(QPoint(0, 320), second);
        // Otherwise the painter would stay active on the picture until the end of the function,
        // while the decoder reads it.
        painter.end();
        const QStringList found =
            texts(BarcodeFrameDecoder(PosBarcodeScannerScreen::formats()).decode(BarcodeFrameDecoder::luminance(both)));
        // Comes before first(), which needs a list that isn't empty; on a mismatch the macro
        // leaves the function here.
        QCOMPARE(found.size(), 1);
        QVERIFY2(found.first() == u"4006381333931" || found.first() == u"ART-42", qPrintable(found.first()));
    }

    void framesThatDoNotHoldTheirPixelsAreRefused_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("stride");

        // Nought bytes are enough for nought rows, so comparing sizes alone would let this frame
        // through.
        QTest::newRow("empty") << 0 << 0 << 0 << 0;
        // Ten rows of 100 need 1000 bytes and only 900 are given.
        QTest::newRow("one row short") << 100 * 9 << 100 << 10 << 100;
        // The 1000 bytes would cover ten rows of 50, so only comparing the stride with the width
        // can refuse this one.
        QTest::newRow("stride below width") << 100 * 10 << 100 << 10 << 50;
        // -1 rows of 10 come to -10 bytes, which the 100 given would seem to cover; the sign needs
        // a check of its own.
        QTest::newRow("negative height") << 100 << 10 << -1 << 10;
    }

    void framesThatDoNotHoldTheirPixelsAreRefused()
    {
        QFETCH(int, bytes);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, stride);
        const LuminanceFrame frame{QByteArray(bytes, char(0x80)), width, height, stride};
        QVERIFY(!frame.isValid());
        // decode() is called although the frame is invalid: it has to answer with an empty list
        // itself and not count on its caller having asked isValid().
        QVERIFY(BarcodeFrameDecoder(PosBarcodeScannerScreen::formats()).decode(frame).isEmpty());
    }
};

QTEST_MAIN(TestBarcodeFrameDecoder)
#include "tst_barcode_frame_decoder.moc"
