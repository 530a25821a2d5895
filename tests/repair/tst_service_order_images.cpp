// The company header and footer of the service-order sheet: which pictures the back end's HTML
// may show, and their download over HTTPS within one deadline and a size limit.
#include "core/client/quenzor_service.h"
#include "repair/order/service_order_company_html.h"
#include "repair/order/service_order_html.h"
#include "repair/order/service_order_image_fetch.h"
#include "repair/order/service_order_screen.h"
#include "repair/order/service_order_sheet.h"

#include "await_task.h"
#include "fake_backend.h"
#include "fake_plugins.h"
#include "office_backend_fixture.h"
#include "sample_sign_in.h"
#include "service_order_bench.h"

#include <QBuffer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>

#include <memory>

namespace {
// Checks what becomes of pictures named in the company's header and footer HTML, from the address
// as written to the pixels drawn. The first tests work on ServiceOrderCompanyHtml and
// ServiceOrderHtml alone: prepare() fills a document and returns the addresses to fetch, and
// addImage() then puts a picture in under such an address. Two tests open a whole screen through
// OrderImageBench, whose fake back end serves both the order and its pictures. The last two call
// ServiceOrderImageFetch directly, to pin down its deadline and byte budget. The helpers ahead of
// the tests make solid or noisy PNGs, list a document's images and count pixels by colour.
QByteArray orderImagePng(const QColor &colour, QSize size = QSize(40, 40))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A PNG of noise, which does not compress: well over the size limit.
QByteArray orderImageHugePng()
{
    // At three bytes a pixel the noise comes to about 3.6 million bytes, and the fixed seed gives
    // the same picture on each run.
    QImage image(1100, 1100, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            line[x] = 0xff000000u | (random.generate() & 0xffffffu);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Quality 100 asks the PNG writer for its lightest compression, so the file stays close to the
    // raw size.
    image.save(&buffer, "PNG", 100);
    return bytes;
}

FakeBackend::Reply orderImageReply(const QByteArray &png)
{
    return FakeBackend::Reply{200, png, "image/png"};
}

// The image names the document still holds, in order.
QStringList orderImageNames(const QTextDocument &document)
{
    // A picture sits in the text as a fragment of its own whose format carries the address as its
    // name, so walking blocks and fragments finds it without drawing anything.
    QStringList out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat()) {
                out.append(it.fragment().charFormat().toImageFormat().name());
            }
        }
    }
    return out;
}

// Counts pixels within 11 steps of the colour in each channel. The margin lets through slight
// changes from scaling, while pixels blended with the background at an edge mostly fall outside
// it, so callers compare with a range or a minimum rather than an exact count.
int orderImagePixels(const QImage &image, const QColor &colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (qAbs(pixel.red() - colour.red()) < 12 && qAbs(pixel.green() - colour.green()) < 12
                && qAbs(pixel.blue() - colour.blue()) < 12) {
                ++count;
            }
        }
    }
    return count;
}

struct OrderImageBench : ServiceOrderBench
{
    // Order.Read as the sample gives it, with the header and footer replaced.
    void scriptCompany(const QString &header, const QString &footer)
    {
        // The handler keeps a pointer to this bench and answers by way of the sample back end, so
        // other operations pass through unchanged and only the Order.Read body is edited.
        backend.on(QStringLiteral("JQ"), QStringLiteral("KIVO"), [this, header, footer](const FakeBackend::Request &request) {
            FakeBackend::Reply reply = backend.useSampleBackend().handle(request);
            if (request.field(QStringLiteral("Operation")) == u"Order.Read") {
                // The replaced text stands inside an src attribute. A header may therefore close
                // the quote and add further tags, as long as its last tag is left open for the
                // sample's own closing quote. Both sides are escaped because the HTML travels as
                // escaped text within the reply.
                reply.body.replace(FakeBackend::escape(QStringLiteral("kivo-logo/x.png")), FakeBackend::escape(header));
                // The footer goes in front of the sample's thanks, which is put back after it, so
                // the sample's text remains.
                reply.body.replace("Obrigado pela prefer", FakeBackend::escape(footer).append("Obrigado pela prefer"));
            }
            return reply;
        });
    }

    ServiceOrderScreen *open(const QString &repair)
    {
        // The bench owns the screen: the returned pointer holds until the next open() or the end
        // of the bench. Replies have to be scripted before this call if the screen is to load
        // them.
        screen = std::make_unique<ServiceOrderScreen>(service.get(), session, repair, false, [] {});
        screen->resize(1000, 900);
        screen->show();
        return screen.get();
    }

    // The paths of the requests received so far, repeats included, so a test can count how often
    // one picture was downloaded.
    QList<QByteArray> paths() const
    {
        QList<QByteArray> out;
        for (const FakeBackend::Request &request : backend.requests()) {
            out.append(request.path);
        }
        return out;
    }
};
} // namespace

class TestServiceOrderImages : public QObject
{
    Q_OBJECT

private slots:
    // Pictures are fetched over HTTPS only, so the fake back end's certificate has to be accepted
    // before any test that downloads one.
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    // An empty "kept" means the picture must be dropped. Relative sources replace the last part of
    // the base path: logo.png against /ws/service.asmx gives /ws/logo.png, and ../a/./b.png climbs
    // out of /ws to give /a/b.png.
    void onlyHttpsAddressesAreKept_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("kept");
        const QString base = QStringLiteral("https://erp.example.pt:8443/ws/service.asmx");
        QTest::newRow("relative") << "logo.png" << base << "https://erp.example.pt:8443/ws/logo.png";
        QTest::newRow("from the root") << "/img/logo.png" << base << "https://erp.example.pt:8443/img/logo.png";
        QTest::newRow("dots") << "../a/./b.png" << base << "https://erp.example.pt:8443/a/b.png";
        QTest::newRow("another host") << "https://cdn.example.com/l.png" << base << "https://cdn.example.com/l.png";
        QTest::newRow("scheme-relative") << "//cdn.example.com/l.png" << base << "https://cdn.example.com/l.png";
        QTest::newRow("capitals") << "HTTPS://CDN.example.com/l.png" << base << "https://cdn.example.com/l.png";
        QTest::newRow("plain http") << "http://cdn.example.com/l.png" << base << "";
        QTest::newRow("local file") << "file:///etc/hostname" << base << "";
        QTest::newRow("data") << "data:image/png;base64,iVBORw0KGgo=" << base << "";
        QTest::newRow("resource") << "qrc:/logo.png" << base << "";
        QTest::newRow("ftp") << "ftp://cdn.example.com/l.png" << base << "";
        QTest::newRow("no host") << "https:///l.png" << base << "";
        QTest::newRow("empty") << "" << base << "";
        // The scheme is judged after resolving: a harmless-looking relative name takes plain http
        // from its base and is dropped.
        QTest::newRow("relative to plain http") << "logo.png" << "http://erp.example.pt/service.asmx" << "";
        QTest::newRow("relative without a base") << "logo.png" << "" << "";
        QTest::newRow("slashes in a row in the base") << "logo.png" << "https://e///" << "https://e/logo.png";
        QTest::newRow("a fragment") << "//cdn.example.com/l.png#top" << base << "https://cdn.example.com/l.png";
        // Only the slashes at the start of the path shrink to one; the pair between x and l.png
        // stays, as it is part of the address.
        QTest::newRow("slashes in a row") << "https://cdn.example.com///x//l.png" << base
                                          << "https://cdn.example.com/x//l.png";
    }
    void onlyHttpsAddressesAreKept()
    {
        QFETCH(QString, source);
        QFETCH(QString, base);
        QFETCH(QString, kept);
        QTextDocument document;
        // Escaping brings the source to the HTML parser unchanged, and the words on both sides
        // show later that dropping a picture leaves its surrounding text.
        const QString html = QStringLiteral("<p>Antes <img src=\"%1\" width=\"20\"> depois</p>").arg(source.toHtmlEscaped());
        const QList<QUrl> images = ServiceOrderCompanyHtml::prepare(document, html, QUrl(base));
        QCOMPARE(images, kept.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(kept)});
        // The document itself names only the kept address: nothing else is ever looked up.
        QCOMPARE(orderImageNames(document), kept.isEmpty() ? QStringList() : QStringList{kept});
        for (const QUrl &address : images) {
            // Kept once, it must read back the same when its picture arrives.
            QCOMPARE(ServiceOrderCompanyHtml::imageAddress(address.toString(QUrl::FullyEncoded), QUrl(base)), address);
        }
        QVERIFY(document.toPlainText().contains(QStringLiteral("Antes")));
        QVERIFY(document.toPlainText().contains(QStringLiteral("depois")));
    }

    void aPictureOnDiskIsNeverRead()
    {
        // Left as written, a path would be read from disk by the document's own fallback.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("red.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(orderImagePng(Qt::red));
        file.close();
        ServiceOrderHtml html(10, QSize(260, 70));
        html.resize(300, 80);
        const QString url = QUrl::fromLocalFile(path).toString();
        // The same file is named twice, as a file URL and as a bare path. The first is dropped for
        // its scheme; the second has none, so it resolves against the base into an HTTPS address
        // on that host, which is the one image listed.
        html.setHtml(QStringLiteral("<p><img src=\"%1\"><img src=\"%2\"> Oficina</p>").arg(url, path),
                     QUrl(QStringLiteral("https://erp.example.pt/service.asmx")));
        QCOMPARE(html.images(), (QList<QUrl>{QUrl(QStringLiteral("https://erp.example.pt") + path)}));
        // Drawing is when a document looks up its pictures, so the widget is grabbed here: a
        // single red pixel would mean the file had been read.
        QCOMPARE(orderImagePixels(html.grab().toImage(), Qt::red), 0);
    }

    // The box is 260 by 70. A picture too large shrinks by one factor for both sides: 100 by 700
    // is limited by height to 10 by 70, and 1040 by 100 by width to 260 by 25.
    void picturesFitTheirBox_data()
    {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("shown");
        QTest::newRow("small stays") << "" << QSize(40, 30) << QSize(40, 30);
        QTest::newRow("tall") << "" << QSize(100, 700) << QSize(10, 70);
        QTest::newRow("wide") << "" << QSize(1040, 100) << QSize(260, 25);
        // One attribute sets the other side by the picture's own proportions: height 56 on a 96 by
        // 96 picture gives 56 by 56. Width 600 on 300 by 30 asks for 600 by 60, which the box then
        // brings down to 260 by 26.
        QTest::newRow("asked height") << "height=\"56\"" << QSize(96, 96) << QSize(56, 56);
        QTest::newRow("asked width too wide") << "width=\"600\"" << QSize(300, 30) << QSize(260, 26);
        // With both attributes given, their proportions win over the picture's: 100 by 140 is
        // halved to 50 by 70, although the picture is a square of 10 by 10.
        QTest::newRow("asked both too high") << "width=\"100\" height=\"140\"" << QSize(10, 10) << QSize(50, 70);
    }
    void picturesFitTheirBox()
    {
        QFETCH(QString, attributes);
        QFETCH(QSize, picture);
        QFETCH(QSize, shown);
        QTextDocument document;
        const QUrl base(QStringLiteral("https://erp.example.pt/service.asmx"));
        const QList<QUrl> images =
            ServiceOrderCompanyHtml::prepare(document, QStringLiteral("<img src=\"l.png\" %1>").arg(attributes), base);
        QCOMPARE(images.size(), 1);
        QImage image(picture, QImage::Format_RGB32);
        image.fill(Qt::blue);
        // addImage() comes after prepare() and uses the address it returned, since that is the
        // name the document holds for the picture.
        ServiceOrderCompanyHtml::addImage(document, images.first(), image, QSize(260, 70));
        const QTextImageFormat format = document.begin().begin().fragment().charFormat().toImageFormat();
        QCOMPARE(QSize(qRound(format.width()), qRound(format.height())), shown);
        const QImage stored = document.resource(QTextDocument::ImageResource, images.first()).value<QImage>();
        QVERIFY(!stored.isNull());
        // The stored picture is limited to twice its shown size, so the tall one of 100 by 700,
        // shown at 10 by 70, may keep at most 20 by 140 pixels.
        QVERIFY(stored.width() <= 2 * shown.width() && stored.height() <= 2 * shown.height());
    }

    void theSampleLogoIsFetchedAndDrawn()
    {
        OrderImageBench bench;
        ServiceOrderScreen *screen = bench.open(QStringLiteral("1003"));
        // Both conditions are needed: the picture addresses arrive with the order, so while it is
        // loading no fetch has begun yet.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading() && !screen->isFetchingImages(), 10000);
        ServiceOrderHtml *header = screen->sheet()->header;
        QCOMPARE(header->images(), QList<QUrl>{bench.backend.url(QStringLiteral("/kivo-logo/x.png"))});
        QVERIFY(bench.paths().contains("/kivo-logo/x.png"));
        QVERIFY(orderImagePixels(header->grab().toImage(), QColor(0x1f, 0x5f, 0xa8)) > 200);
        QVERIFY(!screen->errorText());
    }

    void foreignPicturesFollowTheRules()
    {
        OrderImageBench bench;
        bench.backend.onPath(QStringLiteral("/cdn/green.png"),
                             [](const FakeBackend::Request &) { return orderImageReply(orderImagePng(Qt::green)); });
        const QByteArray huge = orderImageHugePng();
        // Guards the test itself: with a picture under the limit, the checks for dropped ones
        // below would prove nothing.
        QVERIFY(huge.size() > ServiceOrderCompanyHtml::maximumImageBytes);
        bench.backend.onPath(QStringLiteral("/big.png"), [huge](const FakeBackend::Request &) { return orderImageReply(huge); });
        // No length announced and no end: only the size limit stops it before the deadline.
        bench.backend.onPath(QStringLiteral("/endless.png"), [huge](const FakeBackend::Request &) {
            FakeBackend::Reply reply = orderImageReply({});
            reply.chunks = {{0, huge.left(1024 * 1024)}, {0, huge.mid(1024 * 1024, 1024 * 1024)}, {0, huge.mid(2 * 1024 * 1024)}};
            reply.silenceAfterChunks = true;
            return reply;
        });
        const QString green = bench.backend.url(QStringLiteral("/cdn/green.png")).toString();
        // Closes the sample logo's tag, then adds one picture from elsewhere on the server, one
        // over plain http, one local file and the two that are too large. The last tag is left
        // open for the sample's closing quote.
        bench.scriptCompany(QStringLiteral("kivo-logo/x.png\"><img src=\"%1\"><img src=\"http://127.0.0.1:%2/plain.png\">"
                                           "<img src=\"file:///etc/hostname\"><img src=\"big.png\"><img src=\"/endless.png")
                                .arg(green)
                                .arg(bench.backend.port()),
                            QStringLiteral("<img src=\"%1\" height=\"40\">").arg(green));
        ServiceOrderScreen *screen = bench.open(QStringLiteral("1003"));
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), 10000);
        QTRY_VERIFY(!screen->isFetchingImages());
        // Pictures that could not be fetched must not turn into an error on the screen.
        QVERIFY(!screen->errorText());
        ServiceOrderHtml *header = screen->sheet()->header;
        const QUrl big = bench.backend.url(QStringLiteral("/big.png"));
        const QUrl endless = bench.backend.url(QStringLiteral("/endless.png"));
        // The list holds what may be fetched, in document order, not what arrived: the two
        // oversized pictures are still in it, while the plain http and file ones are gone.
        QCOMPARE(header->images(),
                 (QList<QUrl>{bench.backend.url(QStringLiteral("/kivo-logo/x.png")), QUrl(green), big, endless}));
        QVERIFY(orderImagePixels(header->grab().toImage(), Qt::green) > 100);
        for (const QUrl &dropped : {big, endless}) {
            const QImage shown = header->document()->resource(QTextDocument::ImageResource, dropped).value<QImage>();
            // A picture that failed is stored as a single pixel, so the document has something
            // under that address and need not look elsewhere.
            QCOMPARE(shown.size(), QSize(1, 1));
        }
        // The footer shares the download, and keeps to its own, lower box.
        ServiceOrderHtml *footer = screen->sheet()->footer;
        QCOMPARE(footer->images(), QList<QUrl>{QUrl(green)});
        // Header and footer both name this picture, yet only one request for it may reach the
        // server.
        QCOMPARE(bench.paths().count("/cdn/green.png"), 1);
        const QImage footerImage = footer->grab().toImage();
        // The footer asks for a height of 40 but is held to 22, and the square picture follows to
        // 22 by 22, or 484 pixels. Counts from 474 to 514 pass, which leaves room for the edges.
        QVERIFY(orderImagePixels(footerImage, Qt::green) >= 22 * 22 - 10);
        QVERIFY(orderImagePixels(footerImage, Qt::green) <= 22 * 22 + 30);
    }

    void oneDeadlineCoversEveryPicture()
    {
        FakeBackend backend;
        QNetworkAccessManager client;
        backend.onPath(QStringLiteral("/held.png"), [](const FakeBackend::Request &) {
            FakeBackend::Reply reply = orderImageReply(orderImagePng(Qt::red));
            reply.hold = true;
            return reply;
        });
        backend.onPath(QStringLiteral("/ready.png"), [](const FakeBackend::Request &) {
            return orderImageReply(orderImagePng(Qt::green, QSize(3, 2)));
        });
        backend.onPath(QStringLiteral("/missing.png"), [](const FakeBackend::Request &) {
            return FakeBackend::Reply{404, "not found", "text/plain"};
        });
        const QList<QUrl> addresses{backend.url(QStringLiteral("/held.png")), backend.url(QStringLiteral("/ready.png")),
                                    backend.url(QStringLiteral("/missing.png"))};
        // The held picture uses up the 1500 milliseconds and the missing one answers 404. Neither
        // fails the task: the result simply has no entry for them, and the picture that was ready
        // is kept.
        const auto outcome = awaitTask(ServiceOrderImageFetch::fetch(&client, addresses, std::chrono::milliseconds(1500),
                                                                     ServiceOrderCompanyHtml::maximumImageBytes));
        QVERIFY(outcome.ok());
        QCOMPARE(outcome.value->keys(), QList<QUrl>{addresses.at(1)});
        QCOMPARE(outcome.value->value(addresses.at(1)).size(), QSize(3, 2));
    }

    void picturesShareOneByteBudget()
    {
        FakeBackend backend;
        QNetworkAccessManager client;
        QList<QUrl> addresses;
        const QByteArray png = orderImagePng(Qt::blue, QSize(40, 40));
        for (int i = 0; i < 5; ++i) {
            const QString path = QStringLiteral("/p%1.png").arg(i);
            backend.onPath(path, [png](const FakeBackend::Request &) { return orderImageReply(png); });
            addresses.append(backend.url(path));
        }
        // Room for two of them: the others are left out, the sheet still shows.
        const qint64 budget = png.size() * 2 + png.size() / 2;
        const auto outcome = awaitTask(ServiceOrderImageFetch::fetch(&client, addresses, std::chrono::milliseconds(3000),
                                                                     ServiceOrderCompanyHtml::maximumImageBytes, 2, budget));
        QVERIFY(outcome.ok());
        QCOMPARE(outcome.value->size(), 2);
        // With two downloads at a time, a second pair may already be under way when the budget
        // runs out, hence four requests at most.
        QVERIFY(backend.requests().size() <= 4); // never all five asked for at once
    }
};

QTEST_MAIN(TestServiceOrderImages)
#include "tst_service_order_images.moc"
