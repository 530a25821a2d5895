/*
 * Exercises the article tile alone, then inside the full sale screen, then the picture view by
 * itself. Tile tests click a shown widget and follow its tap counter, badge scale and enabled
 * state. The screen test serves PNGs from a local fake back end and counts the requests, so a
 * redraw that fetched a picture again would show up. A new back end and a new image scope are made
 * before each test, which keeps request counts and cached pictures from leaking into the next one.
 */
#include "core/texts/pos_text.h"
#include "pos/sale/cached_article_image.h"
#include "pos/sale/classic_article_button.h"
#include "pos/sale/classic_pos_screen.h"
#include "pos/sale/classic_pos_screen_grids.h"

#include "fake_backend.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QUuid>


namespace {

QByteArray pngOf(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void tapCentre(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

} // namespace

class TestClassicArticleButton : public QObject
{
    Q_OBJECT

private:
    // Replaced for each test, so its request log starts empty and imageGets counts the current
    // test alone.
    std::unique_ptr<FakeBackend> m_backend;
    QString m_scope;

    // Compares the whole path, so "/img/bica.png" and "/img/big.png" are counted apart. A path
    // that was not requested gives 0.
    int imageGets(const QString &path) const
    {
        int count = 0;
        for (const FakeBackend::Request &request : m_backend->requests()) {
            count += request.path == path.toUtf8() ? 1 : 0;
        }
        return count;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Moves the standard paths to test locations, so cached pictures stay out of the user's
        // own directories. It has to run before a cache path is looked up.
        QStandardPaths::setTestModeEnabled(true);
        FakeBackend::trustTestCertificateAuthority();
    }

    void init()
    {
        m_backend = std::make_unique<FakeBackend>();
        // A scope of its own per test: the shared cache keeps pictures on disk between runs.
        m_scope = QStringLiteral("/tests/%1|01").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    }

    void cleanup() { m_backend.reset(); }

    // The badge counter and the tap callback are followed separately: three taps bring both to 3,
    // then the badge returns to 0 while the three inserts stay.
    void badgeCountsABurstAndGoesAfterTheLastTap()
    {
        int inserts = 0;
        ClassicArticleButton tile;
        tile.setArticleLabel(QStringLiteral("Bica"));
        tile.setOnTap([&inserts] { ++inserts; });
        tile.resize(91, 95);
        tile.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tile));

        QElapsedTimer sinceLastTap;
        for (int expected = 1; expected <= 3; ++expected) {
            tapCentre(&tile);
            // Restarted after each tap, so the time checked below runs from the last one; a badge
            // timed from the first tap would vanish too early.
            sinceLastTap.start();
            QCOMPARE(tile.taps(), expected);
            QCOMPARE(inserts, expected);
        }
        QTRY_COMPARE_WITH_TIMEOUT(tile.taps(), 0, 2000);
        // The clock starts just after the tap was handled and may read slightly less than badgeMs;
        // 20 ms of tolerance covers that.
        QVERIFY2(sinceLastTap.elapsed() >= ClassicArticleButton::badgeMs - 20,
                 qPrintable(QString::number(sinceLastTap.elapsed())));
        QCOMPARE(inserts, 3);
    }

    void popAnimationOvershootsThenSettles()
    {
        ClassicArticleButton tile;
        tile.setArticleLabel(QStringLiteral("Bica"));
        tile.setOnTap([] {});
        tile.resize(91, 95);
        tile.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tile));
        tapCentre(&tile);
        double highest = 0;
        // The macro evaluates this again on every poll: `highest` keeps the largest scale seen,
        // and the comma expression yields the comparison. One poll above 1.0 is enough, after
        // which the scale must come to rest at 1.0.
        QTRY_VERIFY_WITH_TIMEOUT((highest = std::max(highest, tile.badgeScale()), highest > 1.0), 1000);
        QTRY_COMPARE_WITH_TIMEOUT(tile.badgeScale(), 1.0, 1000);
    }

    // A tile that was given no callback is disabled, so the click leaves its counter at 0.
    void tileWithoutTapIgnoresTaps()
    {
        ClassicArticleButton tile;
        tile.setArticleLabel(QStringLiteral("Bica"));
        tile.resize(91, 95);
        tile.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tile));
        tapCentre(&tile);
        QCOMPARE(tile.taps(), 0);
        QVERIFY(!tile.isEnabled());
    }

    // Setting the label again is what a redraw does, so an equal label must not wipe a running
    // count. A different label means another article, whose count starts from 0.
    void newLabelDropsTheBadgeSameLabelKeepsIt()
    {
        ClassicArticleButton tile;
        tile.setArticleLabel(QStringLiteral("Bica"));
        tile.setOnTap([] {});
        tile.resize(91, 95);
        tile.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tile));
        tapCentre(&tile);
        tapCentre(&tile);
        tile.setArticleLabel(QStringLiteral("Bica"));
        QCOMPARE(tile.taps(), 2);
        tile.setArticleLabel(QStringLiteral("Galão"));
        QCOMPARE(tile.taps(), 0);
    }

    void pictureIsAskedOncePerTileAcrossRedraws()
    {
        m_backend->onPath(QStringLiteral("/img/bica.png"), [](const FakeBackend::Request &) {
            FakeBackend::Reply reply;
            reply.body = pngOf(QSize(40, 30));
            reply.contentType = "image/png";
            return reply;
        });
        m_backend->onPath(QStringLiteral("/img/big.png"), [](const FakeBackend::Request &) {
            FakeBackend::Reply reply;
            reply.body = pngOf(QSize(800, 600));
            reply.contentType = "image/png";
            return reply;
        });
        ClassicPosScreen screen;
        ClassicPosScreenInputs inputs;
        inputs.imageScope = m_scope;
        inputs.articles = {
            {QStringLiteral("B1"), QStringLiteral("Bica"), QStringLiteral("1"), m_backend->url(QStringLiteral("/img/bica.png"))},
            {QStringLiteral("B2"), QStringLiteral("Grande"), QStringLiteral("1"), m_backend->url(QStringLiteral("/img/big.png"))},
            {QStringLiteral("B3"), QStringLiteral("Sem foto"), QStringLiteral("1"), std::nullopt},
        };
        screen.setInputs(inputs, PosText::fromCode(QStringLiteral("pt-PT")));
        screen.resize(970, 600);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));

        // Slots follow the order of inputs.articles: 0 is the small picture, 1 the large one, 2
        // the article without an address, which gets no image widget.
        auto *small = qobject_cast<ClassicArticleButton *>(screen.grids()->articleSlot(0));
        auto *large = qobject_cast<ClassicArticleButton *>(screen.grids()->articleSlot(1));
        auto *bare = qobject_cast<ClassicArticleButton *>(screen.grids()->articleSlot(2));
        QVERIFY(small && large && bare);
        QVERIFY(!bare->image());
        QTRY_COMPARE(small->image()->status(), CachedArticleImage::Status::loaded);
        QTRY_COMPARE(large->image()->status(), CachedArticleImage::Status::loaded);
        // Smaller than its area: natural size. Larger: shrunk inside the tile.
        QCOMPARE(small->image()->pictureRect().size(), QSizeF(40, 30));
        QVERIFY(large->image()->pictureRect().width() <= large->width());
        QVERIFY(large->image()->pictureRect().height() < large->height());

        // Widget addresses are remembered to prove that a redraw updates the existing tiles;
        // rebuilt tiles would lose their badge and their loaded picture.
        QList<QWidget *> before;
        for (int slot = 0; slot < ClassicPosScreenGrids::articleSlots; ++slot) {
            before << screen.grids()->articleSlot(slot);
        }
        const QList<QWidget *> images{small->image(), large->image()};
        const QDateTime start = screen.now(); // three clock ticks redraw the clock
        // Waits until the screen's time has advanced three clock periods, with 500 ms of slack for
        // where in a period the wait began.
        QTRY_VERIFY_WITH_TIMEOUT(start.msecsTo(screen.now()) >= 3 * ClassicPosScreen::clockMs - 500, 6000);
        // Equal inputs are the second kind of redraw, after the clock: tiles and image widgets
        // must stay the same objects.
        screen.setInputs(inputs, PosText::fromCode(QStringLiteral("pt-PT")));
        for (int slot = 0; slot < ClassicPosScreenGrids::articleSlots; ++slot) {
            QCOMPARE(static_cast<QWidget *>(screen.grids()->articleSlot(slot)), before.at(slot));
        }
        QCOMPARE((QList<QWidget *>{small->image(), large->image()}), images);
        QCOMPARE(imageGets(QStringLiteral("/img/bica.png")), 1);
        QCOMPARE(imageGets(QStringLiteral("/img/big.png")), 1);
    }

    void unusableAddressShowsTheUnavailableMark_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("ftp") << "ftp://127.0.0.1/a.png";
        QTest::newRow("no host") << "https:///a.png";
    }

    void unusableAddressShowsTheUnavailableMark()
    {
        QFETCH(QString, address);
        CachedArticleImage view(m_scope, QString(),
                                {QStringLiteral("X"), QStringLiteral("Xis"), QStringLiteral("1"), QUrl(address)});
        view.resize(91, 95);
        // Connected before show(), so a failure reported while the view is being shown is counted
        // too. Exactly one change is expected: the view goes to failed without passing through
        // another announced status.
        QSignalSpy spy(&view, &CachedArticleImage::statusChanged);
        view.show();
        QTRY_COMPARE(view.status(), CachedArticleImage::Status::failed);
        QCOMPARE(spy.count(), 1);
        QVERIFY(m_backend->requests().isEmpty());
    }
};

QTEST_MAIN(TestClassicArticleButton)
#include "tst_classic_article_button.moc"
