/*
 * Answers a load from the cheapest place that has the image: memory, then disk, then the network.
 * Before disk or network, a recent failure of the same session is thrown again, and a load already
 * running for the key is joined instead of repeated. A new load runs detached from its callers and
 * reports through a shared outcome. The coroutines hold the shared State themselves, so they can
 * outlast the cache object. State has no lock: its users must stay on the application object's
 * thread, where disk jobs resume.
 */
#include "pos/sale/images/product_image_cache.h"

#include "platform/async/deadline.h"
#include "platform/async/shared_outcome.h"
#include "platform/async/trust_ready.h"
#include "platform/seams.h"
#include "pos/sale/images/file_image_store.h"
#include "pos/sale/images/product_image_error.h"

#include <QCryptographicHash>
#include <QHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

// With a smaller disk limit, a large image would be written and then refused at every read.
static_assert(FileImageStore::maxFileBytes == ProductImageCache::maxImageBytes,
              "the disk layer keeps what a download may bring");

namespace {

const QString kImageAddressInvalid = QStringLiteral("URL de imagem inválida");
const QString kImageReplyInvalid = QStringLiteral("Resposta de imagem inválida");

// Quoting keeps scope and address apart in the hashed text. If the escaped text changes, so do the
// keys, and images already on disk are no longer found.
void appendImageKeyJsonString(QString &out, const QString &text)
{
    out += QLatin1Char('"');
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'"': out += QStringLiteral("\\\""); break;
        case u'\\': out += QStringLiteral("\\\\"); break;
        case u'\b': out += QStringLiteral("\\b"); break;
        case u'\t': out += QStringLiteral("\\t"); break;
        case u'\n': out += QStringLiteral("\\n"); break;
        case u'\f': out += QStringLiteral("\\f"); break;
        case u'\r': out += QStringLiteral("\\r"); break;
        default:
            if (u < 0x20) {
                out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
            } else {
                out += c;
            }
        }
    }
    out += QLatin1Char('"');
}

// The address arrives parsed and is sent as it stands, so a space or an accent of a file name
// goes out percent-encoded; only what no request should be made for is refused here.
void checkImageUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty()
        || !url.userInfo().isEmpty()) {
        throw ProductImageError(ProductImageError::Kind::InvalidAddress, kImageAddressInvalid);
    }
}

} // namespace

struct ProductImageCache::State
{
    using Pending = Async::SharedOutcome<QByteArray>;

    std::shared_ptr<FileImageStore> store;
    std::unique_ptr<QNetworkAccessManager> network = std::make_unique<QNetworkAccessManager>();
    std::chrono::milliseconds deadline = defaultDeadline;
    QHash<QString, std::shared_ptr<Pending>> inFlight;
    // Least recently used first.
    QList<QString> order;
    // Holds the same keys as `order`, so entries must be added and dropped in both together.
    QHash<QString, QByteArray> memory;
    struct Failure
    {
        std::exception_ptr error;
        qint64 atMillis = 0;
        QString session;
    };
    QHash<QString, Failure> failures;

    // The failure still standing for `key` in `session`, if any.
    std::exception_ptr standingFailure(const QString &key, const QString &session)
    {
        const auto it = failures.constFind(key);
        if (it == failures.cend()) {
            return nullptr;
        }
        // A failure stands for 300000 ms: at 299999 it is thrown again, at 300000 it is dropped
        // and the image may be asked for.
        if (it->session == session && Clock::nowMillis() - it->atMillis < qint64(failureRetry.count())) {
            return it->error;
        }
        failures.erase(it);
        return nullptr;
    }

    std::optional<QByteArray> recall(const QString &key)
    {
        const auto it = memory.constFind(key);
        if (it == memory.cend()) {
            return std::nullopt;
        }
        // Moving the key to the end makes it the last to be evicted; the search is linear, over at
        // most 64 keys.
        order.removeOne(key);
        order.append(key);
        return it.value();
    }

    void remember(const QString &key, const QByteArray &bytes)
    {
        // Removed first so that a key stored twice is listed once; a duplicate would later evict
        // bytes still in use.
        order.removeOne(key);
        order.append(key);
        memory.insert(key, bytes);
        while (order.size() > memoryCapacity) {
            memory.remove(order.takeFirst());
        }
    }
};

ProductImageCache &ProductImageCache::shared()
{
    // Lives for the whole process: loads may still be running when anything else shuts down.
    static auto *cache = new ProductImageCache(createImageStore());
    return *cache;
}

std::shared_ptr<FileImageStore> ProductImageCache::createImageStore()
{
    return std::make_shared<FileImageStore>();
}

ProductImageCache::ProductImageCache(std::shared_ptr<FileImageStore> store)
    : m_state(std::make_shared<State>())
{
    m_state->store = std::move(store);
}

ProductImageCache::~ProductImageCache() = default;

void ProductImageCache::setDeadline(std::chrono::milliseconds deadline)
{
    m_state->deadline = deadline;
}

std::shared_ptr<FileImageStore> ProductImageCache::store() const
{
    return m_state->store;
}

bool ProductImageCache::inMemory(const QString &key) const
{
    return m_state->memory.contains(key);
}

// Scope "a" and address "b" are hashed as ["a","b"]. The 64 hexadecimal digits that result satisfy
// the disk layer's key check.
QString ProductImageCache::keyFor(const QString &scope, const QString &address)
{
    QString json = QStringLiteral("[");
    appendImageKeyJsonString(json, scope);
    json += QLatin1Char(',');
    appendImageKeyJsonString(json, address);
    json += QLatin1Char(']');
    return QString::fromLatin1(QCryptographicHash::hash(json.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QCoro::Task<QByteArray> ProductImageCache::load(QString scope, QUrl url, QString session)
{
    // Thrown before any lookup, so a refused address is not remembered as a failure.
    checkImageUrl(url);
    // Keyed by the address as the tile names it, which is what earlier keys were made of.
    const QString key = keyFor(scope, url.toString());
    std::shared_ptr<State> state = m_state;
    if (std::optional<QByteArray> bytes = state->recall(key)) {
        co_return *bytes;
    }
    if (const std::exception_ptr failed = state->standingFailure(key, session)) {
        std::rethrow_exception(failed);
    }
    std::shared_ptr<State::Pending> pending = state->inFlight.value(key);
    if (!pending) {
        pending = std::make_shared<State::Pending>();
        // Registered before runLoad() starts, which looks itself up here to learn whether it still
        // owns the key. Its returned task is dropped; callers learn the result from `pending`.
        state->inFlight.insert(key, pending);
        runLoad(state, key, url, session, pending);
    }
    auto outcome = pending->wait();
    co_return co_await outcome;
}

QCoro::Task<void> ProductImageCache::runLoad(std::shared_ptr<State> state, QString key, QUrl url, QString session,
                                             std::shared_ptr<Async::SharedOutcome<QByteArray>> pending)
{
    std::exception_ptr error;
    QByteArray bytes;
    // No exception may escape from here: nobody awaits this task, and the waiters would not be
    // released.
    try {
        bytes = co_await read(state, key, url);
    } catch (...) {
        error = std::current_exception();
    }
    // A clear may have forgotten this load, and a newer one may own the key by now: only the
    // owner's outcome is kept.
    const bool owner = state->inFlight.value(key) == pending;
    // Taken out before the waiters are released, so one that asks again does not join a finished
    // load.
    if (owner) {
        state->inFlight.remove(key);
    }
    if (error) {
        if (owner) {
            state->failures.insert(key, State::Failure{error, Clock::nowMillis(), session});
        }
        pending->fail(error);
    } else {
        state->failures.remove(key);
        state->remember(key, bytes);
        pending->succeed(bytes);
    }
}

QCoro::Task<QByteArray> ProductImageCache::read(std::shared_ptr<State> state, QString key, QUrl url)
{
    const std::optional<QByteArray> stored = co_await state->store->read(key);
    // An empty file counts as missing; download() never returns an empty body, so the image is
    // fetched anew.
    if (stored && !stored->isEmpty()) {
        co_return *stored;
    }
    const QByteArray bytes = co_await download(state, url);
    // Not being able to keep the image on disk only costs a later download.
    co_await state->store->write(key, bytes);
    co_return bytes;
}

QCoro::Task<QByteArray> ProductImageCache::download(std::shared_ptr<State> state, QUrl url)
{
    co_await TrustReady::ready();
    QNetworkRequest request(url);
    // Deleted through the event loop, since a reply must not be destroyed while it is still
    // emitting a signal.
    std::unique_ptr<QNetworkReply, QScopedPointerDeleteLater> reply(state->network->get(request));
    // Stop reading a body that could never be accepted instead of holding it all in memory.
    bool tooLarge = false;
    QNetworkReply *raw = reply.get();
    // The handler refers to a local of this coroutine, so it is disconnected on both ways out of
    // the wait.
    const QMetaObject::Connection progress = QObject::connect(
        raw, &QNetworkReply::downloadProgress, raw, [&tooLarge, raw](qint64 received, qint64 total) {
            // `total` is -1 when the length is unknown; then only the bytes received can stop the
            // transfer.
            if (received > maxImageBytes || total > maxImageBytes) {
                tooLarge = true;
                raw->abort();
            }
        });
    try {
        co_await Async::finishWithin(raw, state->deadline);
    } catch (...) {
        QObject::disconnect(progress);
        throw;
    }
    QObject::disconnect(progress);
    // Checked first, because the abort also leaves an error on the reply that would pass for a
    // network failure.
    if (tooLarge) {
        throw ProductImageError(ProductImageError::Kind::InvalidReply, kImageReplyInvalid);
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Qt also reports HTTP statuses such as 404 as errors. Those have a valid status other than
    // 200 and fall through to InvalidReply; no status at all, or a 200 broken off halfway, is a
    // network failure.
    if (reply->error() != QNetworkReply::NoError && (!status.isValid() || status.toInt() == 200)) {
        throw ProductImageError(ProductImageError::Kind::Network, reply->errorString());
    }
    const QString contentType = QString::fromLatin1(reply->rawHeader("content-type")).toLower();
    if (status.toInt() != 200 || !contentType.startsWith(QLatin1String("image/"))) {
        throw ProductImageError(ProductImageError::Kind::InvalidReply, kImageReplyInvalid);
    }
    QByteArray body = reply->readAll();
    if (body.isEmpty() || body.size() > maxImageBytes) {
        throw ProductImageError(ProductImageError::Kind::InvalidReply, kImageReplyInvalid);
    }
    co_return body;
}

QCoro::Task<void> ProductImageCache::clearAll()
{
    std::shared_ptr<State> state = m_state;
    // The four are cleared without a suspension in between, so no other coroutine sees half of it.
    // Callers already waiting hold their outcome themselves and still get it.
    state->inFlight.clear();
    state->failures.clear();
    state->memory.clear();
    state->order.clear();
    co_await state->store->clearAll();
}
