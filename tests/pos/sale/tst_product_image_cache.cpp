/*
 * Runs an image cache against an in-process server and a temporary folder. A load looks in memory,
 * then on disk, then sends a GET; the tests tell these apart by counting the requests the server
 * received, asking inMemory() and listing the store's files. init() builds a new folder, server
 * and cache, so counts start at zero, and a test that needs an earlier load makes it itself. Tests
 * about age or retry put a local variable in place of the clock, and cleanup() takes it away
 * again.
 */
#include "platform/async/deadline.h"
#include "platform/seams.h"
#include "pos/protocol/classic_pos_repository.h"
#include "pos/sale/images/file_image_store.h"
#include "pos/sale/images/product_image_cache.h"
#include "pos/sale/images/product_image_error.h"

#include "await_task.h"
#include "fake_backend.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {
// Part of the key together with the address, so a test that works out a file name must use the
// same scope as its load.
const QString kScope = QStringLiteral("/empresa|01");

// The defaults make a reply the cache accepts, so a test passes only the part it wants to differ.
FakeBackend::Reply imageReply(QByteArray body, QByteArray contentType = "image/png", int status = 200)
{
    FakeBackend::Reply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.contentType = std::move(contentType);
    return reply;
}

// Both loads are started before the first co_await. Awaiting the first one earlier would finish it
// before the second began, and the single request would then prove nothing about sharing. The
// address is taken by value so that the coroutine frame owns it; the cache must outlive the task.
QCoro::Task<QList<QByteArray>> loadTwiceTogether(ProductImageCache *cache, QString address)
{
    // Tasks start eagerly: the second load begins while the first waits on its disk read.
    QCoro::Task<QByteArray> first = cache->load(kScope, address);
    QCoro::Task<QByteArray> second = cache->load(kScope, address);
    QList<QByteArray> bytes;
    bytes << co_await std::move(first);
    bytes << co_await std::move(second);
    co_return bytes;
}

// Hidden files are listed too, so a leftover whose name starts with a dot would be counted. A
// folder that does not exist gives an empty list, which suits tests where nothing was ever stored.
// The order is by name, not by age.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}
} // namespace

// QTest runs each private slot as a test. A slot ending in _data fills the table for the slot
// named before that ending, and init() and cleanup() run around every row, so rows share no
// images.
class TestProductImageCache : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeBackend> m_backend;
    std::unique_ptr<ProductImageCache> m_cache;

    // Asked of the store instead of taken from m_dir, so no test assumes where below the temporary
    // directory the files go.
    QString folder() const { return m_cache->store()->folder(); }
    QString address(const QString &path) const { return m_backend->url(path).toString(); }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    void init()
    {
        // The directory comes first because the store is built on its path.
        m_dir = std::make_unique<QTemporaryDir>();
        m_backend = std::make_unique<FakeBackend>();
        m_cache = std::make_unique<ProductImageCache>(std::make_shared<FileImageStore>(m_dir->path()));
    }

    void cleanup()
    {
        // Undone in the reverse order of init(): the cache goes while its server and folder still
        // exist, and the directory, which deletes itself with its content, goes last.
        m_cache.reset();
        m_backend.reset();
        m_dir.reset();
        // The tests' clocks capture a local variable by reference, which is gone once the test
        // function returns. This also runs after a failed check, so no later test sees such a
        // clock.
        Clock::setForTesting({});
    }

    // The keys are written out as fixed digests because they name the files on disk. A change in
    // how scope and address are joined would still give unique keys, yet images stored earlier
    // would no longer be found.
    void keyIsTheDigestOfTheScopeAndAddressAsJson_data()
    {
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("key");
        QTest::newRow("plain") << "s|1"
                               << "https://h/a.png"
                               << "4ba6989926b8c871bdb3ab814030174963a3b3d9639dbbfe6d106a81c4a971c1";
        QTest::newRow("escapes and non-ASCII") << QStringLiteral("a\"b\\c\x01\n") << QStringLiteral("https://h/é")
                                               << "01fe732a659e7083530682d878fe884d4ad6367284bc0bba51d9907f16ea44dc";
    }

    void keyIsTheDigestOfTheScopeAndAddressAsJson()
    {
        QFETCH(QString, scope);
        QFETCH(QString, address);
        QFETCH(QString, key);
        QCOMPARE(ProductImageCache::keyFor(scope, address), key);
    }

    void concurrentLoadsOfOneImageMakeOneRequest()
    {
        m_backend->onPath(QStringLiteral("/img/a.png"), [](const FakeBackend::Request &) {
            FakeBackend::Reply reply = imageReply("PNGDATA");
            // Keeps the first request open long enough for the second load to find it under way.
            reply.delayMs = 100;
            return reply;
        });
        const auto outcome = awaitTask(loadTwiceTogether(m_cache.get(), address(QStringLiteral("/img/a.png"))));
        QVERIFY2(outcome.ok(), outcome.what().c_str());
        QCOMPARE(*outcome.value, (QList<QByteArray>{"PNGDATA", "PNGDATA"}));
        // Two loads, one request: the second load shared the first one's download.
        QCOMPARE(m_backend->requests().size(), 1);
        QCOMPARE(m_backend->requests().constFirst().method, QByteArray("GET"));

        // Later loads come from memory.
        const auto again = awaitTask(m_cache->load(kScope, address(QStringLiteral("/img/a.png"))));
        QCOMPARE(*again.value, QByteArray("PNGDATA"));
        QCOMPARE(m_backend->requests().size(), 1);
        // The same address under another scope is another image.
        QVERIFY(awaitTask(m_cache->load(QStringLiteral("other"), address(QStringLiteral("/img/a.png")))).ok());
        QCOMPARE(m_backend->requests().size(), 2);
    }

    // Each refused row breaks just one condition, status, type or size, and keeps the others
    // acceptable, so a failing row points at the check that changed.
    void replyIsAcceptedOnlyWhenItIsAnImageOfAllowedSize_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<bool>("accepted");
        const qsizetype max = ProductImageCache::maxImageBytes;
        // This row and the next fix the limit as inclusive: max bytes pass, max + 1 do not.
        QTest::newRow("exactly 10 MiB") << 200 << QByteArray("image/jpeg") << max << true;
        QTest::newRow("one byte over 10 MiB") << 200 << QByteArray("image/jpeg") << max + 1 << false;
        QTest::newRow("one byte") << 200 << QByteArray("image/gif") << qsizetype(1) << true;
        QTest::newRow("empty body") << 200 << QByteArray("image/png") << qsizetype(0) << false;
        // The media type is compared without regard to case.
        QTest::newRow("upper-case type") << 200 << QByteArray("IMAGE/PNG") << qsizetype(10) << true;
        QTest::newRow("html") << 200 << QByteArray("text/html; charset=utf-8") << qsizetype(10) << false;
        // A missing type is refused; it is not worked out from the body.
        QTest::newRow("no content type") << 200 << QByteArray() << qsizetype(10) << false;
        QTest::newRow("not found") << 404 << QByteArray("image/png") << qsizetype(10) << false;
        QTest::newRow("server error") << 500 << QByteArray("image/png") << qsizetype(10) << false;
    }

    void replyIsAcceptedOnlyWhenItIsAnImageOfAllowedSize()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(qsizetype, size);
        QFETCH(bool, accepted);
        // The body is no real picture. The cache judges status, type and size and leaves decoding
        // to others, so the accepted rows pass with plain x bytes.
        const QByteArray body(size, 'x');
        m_backend->onPath(QStringLiteral("/img/p.jpg"),
                          [=](const FakeBackend::Request &) { return imageReply(body, contentType, status); });
        const QString url = address(QStringLiteral("/img/p.jpg"));
        const auto outcome = awaitTask(m_cache->load(kScope, url));
        // The file name is the bare key, with no extension from the address.
        const QString file = QDir(folder()).filePath(ProductImageCache::keyFor(kScope, url));
        if (accepted) {
            QVERIFY2(outcome.ok(), outcome.what().c_str());
            QCOMPARE(outcome.value->size(), size);
            QFile stored(file);
            QVERIFY(stored.open(QIODevice::ReadOnly));
            QCOMPARE(stored.readAll(), body);
        } else {
            // Every refused row gives the same kind and message, whether the status, the type or
            // the size was at fault.
            const auto error = outcome.errorAs<ProductImageError>();
            QVERIFY2(error.has_value(), outcome.what().c_str());
            QCOMPARE(error->kind(), ProductImageError::Kind::InvalidReply);
            QCOMPARE(error->message(), QStringLiteral("Resposta de imagem inválida"));
            // A refused reply must leave nothing on disk or in memory, since either copy would
            // answer the next load as if it were the image.
            QVERIFY(!QFile::exists(file));
            QVERIFY(!m_cache->inMemory(ProductImageCache::keyFor(kScope, url)));
        }
    }

    // The picture text as a back end writes it in the layout, read into an address, requested.
    void pictureNameReachesTheServerPercentEncoded_data()
    {
        QTest::addColumn<QString>("text"); // with {origin} and {host} of the site
        QTest::addColumn<QByteArray>("requested");
        QTest::newRow("space") << "img/a b.png" << QByteArray("/img/a%20b.png");
        // Á is U+00C1, the two bytes C3 81 in UTF-8, and each byte gets its own percent escape.
        QTest::newRow("accent") << "img/Água.png" << QByteArray("/img/%C3%81gua.png");
        // The backslash is read as a path separator and reaches the server as a slash.
        QTest::newRow("space and accent, backslash") << "img\\Água 50cl.png" << QByteArray("/img/%C3%81gua%2050cl.png");
        // Existing escapes are kept: encoding again would turn %20 into %2520 and ask for another
        // file.
        QTest::newRow("space already encoded") << "img/a%20b.png" << QByteArray("/img/a%20b.png");
        QTest::newRow("percent sign encoded once") << "img/50%25.png" << QByteArray("/img/50%25.png");
        // Decoding %23 on the way would yield a #, and the request would shrink to /img/n as in
        // the fragment case below.
        QTest::newRow("encoded hash is part of the name") << "img/n%23.png" << QByteArray("/img/n%23.png");
        QTest::newRow("hash starts a fragment, never sent") << "img/n.png#2" << QByteArray("/img/n.png");
        QTest::newRow("space in the query") << "img/a.png?v=1 2" << QByteArray("/img/a.png?v=1%202");
        QTest::newRow("absolute with a space") << "{origin}/img/a b.png" << QByteArray("/img/a%20b.png");
        // The credentials are dropped when the text is read into an address. Left in, they would
        // make the cache refuse it, as the user information rows of the refusal test show.
        QTest::newRow("user information left out") << "https://ana:segredo@{host}/img/a b.png"
                                                   << QByteArray("/img/a%20b.png");
    }

    void pictureNameReachesTheServerPercentEncoded()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, requested);
        // Answers any path, so a wrong encoding shows up in the path comparison below instead of
        // as a failed load.
        m_backend->setFallback([](const FakeBackend::Request &) { return imageReply("PNGDATA"); });
        const QUrl origin = m_backend->url(QString());
        GlobalData data;
        // The configured path ends in /kivo/, yet the expected requests start at /img: relative
        // picture names are resolved against the site's root, not against this folder.
        data.caminho = origin.toString() + QStringLiteral("/kivo/");
        const ClassicPosRepository repository(data, [](const GlobalData &) { return QString(); });
        // authority() carries the port as well, which the test server needs; a host name alone
        // would lead elsewhere.
        text.replace(QStringLiteral("{origin}"), origin.toString()).replace(QStringLiteral("{host}"), origin.authority());
        const std::optional<QUrl> url = repository.imageUri(text);
        QVERIFY(url.has_value());

        const auto outcome = awaitTask(m_cache->load(kScope, *url));
        QVERIFY2(outcome.ok(), outcome.what().c_str());
        QCOMPARE(*outcome.value, QByteArray("PNGDATA"));
        QCOMPARE(m_backend->requests().size(), 1);
        const FakeBackend::Request &request = m_backend->requests().constFirst();
        QCOMPARE(request.path, requested);
        // The user and password of the last row must not come back as a header either.
        QVERIFY(request.header("Authorization").isEmpty());

        // Kept under the address's key: a cache of a later run finds it without a download.
        ProductImageCache later(m_cache->store());
        QVERIFY(awaitTask(later.load(kScope, *url)).ok());
        QCOMPARE(m_backend->requests().size(), 1);
    }

    // These addresses are refused before any network use, with InvalidAddress instead of the
    // InvalidReply or Network kinds that follow a request.
    void addressThatIsNotAWebImageIsRefusedWithoutARequest_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("user information") << "https://user@127.0.0.1/img/a.png";
        QTest::newRow("user and password") << "https://user:pw@127.0.0.1/img/a.png";
        QTest::newRow("ftp") << "ftp://127.0.0.1/img/a.png";
        QTest::newRow("file") << "file:///etc/passwd";
        QTest::newRow("no host") << "https:///img/a.png";
        // Ports end at 65535, so QUrl holds this address as invalid.
        QTest::newRow("port out of range") << "https://127.0.0.1:99999/img/a.png";
        QTest::newRow("relative") << "img/a.png";
        QTest::newRow("empty") << "";
    }

    void addressThatIsNotAWebImageIsRefusedWithoutARequest()
    {
        QFETCH(QString, address);
        m_backend->setFallback([](const FakeBackend::Request &) { return imageReply("x"); });
        const auto outcome = awaitTask(m_cache->load(kScope, QUrl(address)));
        const auto error = outcome.errorAs<ProductImageError>();
        QVERIFY2(error.has_value(), outcome.what().c_str());
        QCOMPARE(error->kind(), ProductImageError::Kind::InvalidAddress);
        QCOMPARE(error->message(), QStringLiteral("URL de imagem inválida"));
        QVERIFY(m_backend->requests().isEmpty());
    }

    void imageEvictedFromMemoryIsReadFromDisk()
    {
        // The body repeats the path, so the bytes read back later can be matched to their image.
        m_backend->setFallback([](const FakeBackend::Request &request) { return imageReply("image " + request.path); });
        // One image more than memory holds, so exactly one is evicted: the first loaded.
        const int count = ProductImageCache::memoryCapacity + 1;
        for (int i = 0; i < count; ++i) {
            const auto outcome = awaitTask(m_cache->load(kScope, address(QStringLiteral("/img/%1.png").arg(i))));
            QVERIFY2(outcome.ok(), outcome.what().c_str());
        }
        QCOMPARE(m_backend->requests().size(), count);
        const QString first = address(QStringLiteral("/img/0.png"));
        QVERIFY(!m_cache->inMemory(ProductImageCache::keyFor(kScope, first)));
        // Asking inMemory() does not count as a use. Image 1 stays the oldest entry in spite of
        // this check and is the one evicted below.
        QVERIFY(m_cache->inMemory(ProductImageCache::keyFor(kScope, address(QStringLiteral("/img/1.png")))));

        const auto outcome = awaitTask(m_cache->load(kScope, first));
        QCOMPARE(*outcome.value, QByteArray("image /img/0.png"));
        // The count has not moved, so the evicted image came from disk.
        QCOMPARE(m_backend->requests().size(), count);
        // Reading it back made it the most recent entry, so the next eviction takes image 1.
        QVERIFY(m_cache->inMemory(ProductImageCache::keyFor(kScope, first)));
        QVERIFY(!m_cache->inMemory(ProductImageCache::keyFor(kScope, address(QStringLiteral("/img/1.png")))));
    }

    void emptyFileOnDiskCountsAsMissing()
    {
        m_backend->onPath(QStringLiteral("/img/e.png"), [](const FakeBackend::Request &) { return imageReply("fresh"); });
        const QString url = address(QStringLiteral("/img/e.png"));
        // The folder need not exist before the first store, so the test makes it in order to plant
        // its file.
        QVERIFY(QDir().mkpath(folder()));
        QFile empty(QDir(folder()).filePath(ProductImageCache::keyFor(kScope, url)));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();

        const auto outcome = awaitTask(m_cache->load(kScope, url));
        QCOMPARE(*outcome.value, QByteArray("fresh"));
        QCOMPARE(m_backend->requests().size(), 1);
        // Opened again by name, so it reads what the cache stored there, even if the file was
        // replaced and not written in place.
        QVERIFY(empty.open(QIODevice::ReadOnly));
        QCOMPARE(empty.readAll(), QByteArray("fresh"));
    }

    // A failed image is not asked again on each redraw of the tiles: only in another session,
    // once the retry time has passed, or after the images were cleared.
    void failedLoadIsRememberedForItsSession_data()
    {
        QTest::addColumn<QString>("session"); // of the second load; the first is "s1"
        QTest::addColumn<qint64>("laterMs");
        QTest::addColumn<bool>("cleared");
        QTest::addColumn<bool>("retried");
        // Counted in milliseconds. The rows at retry - 1 and retry fix the boundary: the load is
        // tried again as soon as the full time has passed, not one millisecond later.
        const qint64 retry = ProductImageCache::failureRetry.count();
        QTest::newRow("same session, at once") << "s1" << qint64(0) << false << false;
        QTest::newRow("same session, just before the retry time") << "s1" << retry - 1 << false << false;
        QTest::newRow("same session, at the retry time") << "s1" << retry << false << true;
        QTest::newRow("another session") << "s2" << qint64(0) << false << true;
        QTest::newRow("images cleared") << "s1" << qint64(0) << true << true;
    }
    void failedLoadIsRememberedForItsSession()
    {
        QFETCH(QString, session);
        QFETCH(qint64, laterMs);
        QFETCH(bool, cleared);
        QFETCH(bool, retried);
        // The clock counts microseconds, which is why laterMs is multiplied by 1000 further down.
        qint64 now = 1'700'000'000'000'000;
        Clock::setForTesting([&now] { return now; });
        int served = 0;
        m_backend->onPath(QStringLiteral("/img/slow.png"), [&served](const FakeBackend::Request &) {
            FakeBackend::Reply reply = imageReply("late");
            // Only the first request is slow: 2000 ms against the 150 ms deadline. A second
            // request is answered at once, so a retry succeeds and cannot be mistaken for the
            // remembered failure.
            reply.delayMs = served++ == 0 ? 2000 : 0;
            return reply;
        });
        m_cache->setDeadline(150ms);
        const QString url = address(QStringLiteral("/img/slow.png"));
        const auto timedOut = awaitTask(m_cache->load(kScope, url, QStringLiteral("s1")));
        QVERIFY2(timedOut.errorAs<Async::DeadlineExceeded>().has_value(), timedOut.what().c_str());
        QVERIFY(filesIn(folder()).isEmpty());

        // Moves the clock without waiting, so the retry time passes at once.
        now += laterMs * 1000;
        if (cleared) {
            QVERIFY(awaitTask(m_cache->clearAll()).ok());
        }
        const auto again = awaitTask(m_cache->load(kScope, url, session));
        if (retried) {
            QVERIFY2(again.ok(), again.what().c_str());
            QCOMPARE(*again.value, QByteArray("late"));
            QCOMPARE(m_backend->requests().size(), 2);
        } else {
            // The remembered failure comes back with its own type. The request count is what shows
            // that it was remembered, since a second timeout would look the same here.
            QVERIFY2(again.errorAs<Async::DeadlineExceeded>().has_value(), again.what().c_str());
            QCOMPARE(m_backend->requests().size(), 1);
        }
    }

    void networkFailureIsTheClientsFailure()
    {
        m_backend->onPath(QStringLiteral("/img/d.png"), [](const FakeBackend::Request &) {
            FakeBackend::Reply reply;
            // No usable answer arrives, which is reported as Network and kept apart from
            // InvalidReply, the kind for answers that came but were refused.
            reply.drop = true;
            return reply;
        });
        const auto outcome = awaitTask(m_cache->load(kScope, address(QStringLiteral("/img/d.png"))));
        const auto error = outcome.errorAs<ProductImageError>();
        QVERIFY2(error.has_value(), outcome.what().c_str());
        QCOMPARE(error->kind(), ProductImageError::Kind::Network);
    }

    void clearAllEmptiesEveryLayer()
    {
        m_backend->setFallback([](const FakeBackend::Request &) { return imageReply("img"); });
        const QString url = address(QStringLiteral("/img/c.png"));
        QVERIFY(awaitTask(m_cache->load(kScope, url)).ok());
        QCOMPARE(filesIn(folder()).size(), 1);

        QVERIFY(awaitTask(m_cache->clearAll()).ok());
        // Only the files go; the folder itself stays.
        QVERIFY(QDir(folder()).exists());
        QVERIFY(filesIn(folder()).isEmpty());
        QVERIFY(!m_cache->inMemory(ProductImageCache::keyFor(kScope, url)));

        QVERIFY(awaitTask(m_cache->load(kScope, url)).ok());
        // The second request shows that neither memory nor disk still answered. That clearing also
        // forgets failures is covered by the "images cleared" row above.
        QCOMPARE(m_backend->requests().size(), 2);
    }

    void loadInFlightDuringClearStillLandsAfterIt()
    {
        m_backend->setFallback([](const FakeBackend::Request &) {
            FakeBackend::Reply reply = imageReply("held");
            // The reply waits until releaseHeld(), which puts the clearing between request and
            // answer without relying on timing.
            reply.hold = true;
            return reply;
        });
        const QString url = address(QStringLiteral("/img/h.png"));
        auto load = [](ProductImageCache *cache, QString url) -> QCoro::Task<QByteArray> {
            co_return co_await cache->load(kScope, url);
        };
        // Written by the running coroutine through a pointer, so it has to stay alive until the
        // load ends; the second waitFor() below sees to that.
        std::optional<TaskOutcome<QByteArray>> result;
        auto drive = [](QCoro::Task<QByteArray> task, std::optional<TaskOutcome<QByteArray>> *out) -> QCoro::Task<void> {
            *out = co_await Detail::catching(std::move(task));
        };
        // The returned task is dropped on purpose. It has already started and runs on in the event
        // loop, so the test can go on to clear the cache meanwhile.
        drive(load(m_cache.get(), url), &result);
        // Without this wait the clearing could run before the load had sent anything, and the test
        // would no longer cover a load in flight.
        QVERIFY(KivoTest::waitFor([&] { return m_backend->heldCount() == 1; }, 5000));
        QVERIFY(awaitTask(m_cache->clearAll()).ok());
        m_backend->releaseHeld(imageReply("held"));
        QVERIFY(KivoTest::waitFor([&] { return result.has_value(); }, 5000));
        QVERIFY2(result->ok(), result->what().c_str());
        const QString key = ProductImageCache::keyFor(kScope, url);
        QVERIFY(m_cache->inMemory(key));
        // Clearing removes what is stored at that moment and does not cancel the load, so its
        // image is the one file left.
        QCOMPARE(filesIn(folder()), QStringList{key});
    }

    void diskBoundRemovesTheOldestImagesFirst()
    {
        // Room for two images of 1000 bytes, not three.
        m_cache = std::make_unique<ProductImageCache>(std::make_shared<FileImageStore>(m_dir->path(), 2500));
        qint64 now = 1'700'000'000'000'000;
        Clock::setForTesting([&now] { return now; });
        // With the third image the folder would hold 3000 bytes against a bound of 2500. Dropping
        // the oldest leaves 2000, so one removal is enough.
        m_backend->setFallback([](const FakeBackend::Request &) { return imageReply(QByteArray(1000, 'i')); });
        QStringList keys;
        for (const char *name : {"/img/old.png", "/img/mid.png", "/img/new.png"}) {
            const QString url = address(QString::fromLatin1(name));
            QVERIFY(awaitTask(m_cache->load(kScope, url)).ok());
            keys << ProductImageCache::keyFor(kScope, url);
            // One second between images, so no two share a time and the oldest is certain.
            now += 1'000'000;
        }
        QStringList expected{keys[1], keys[2]};
        // Keys are digests, so their order by name has nothing to do with age; sorting matches the
        // order filesIn() returns.
        expected.sort();
        QCOMPARE(filesIn(folder()), expected);
    }
};

QTEST_MAIN(TestProductImageCache)
#include "test_wait.h"
#include "tst_product_image_cache.moc"
