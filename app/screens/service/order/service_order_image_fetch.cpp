/*
 * Fetches a list of https images side by side and returns the decoded ones keyed by the address
 * asked for. All requests are started first, then awaited one after another against one shared
 * deadline. Handlers on each reply gather bytes as they arrive, so an oversized download is
 * stopped early. The gathered bytes are shared between those handlers and the coroutine, which
 * takes the remainder itself before decoding. An address that is refused, late, too large or not
 * an image is absent from the result.
 */
#include "screens/service/order/service_order_image_fetch.h"

#include "platform/async/deadline.h"
#include "platform/async/trust_ready.h"
#include "screens/service/order/service_order_company_html.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <memory>
#include <vector>

namespace {
struct ImageFetchBody
{
    QByteArray bytes;
    bool tooLarge = false;
};

// Leaves the deletion to the event loop, because the coroutine may resume from within a signal of
// the reply it is about to release.
struct ImageFetchLater
{
    void operator()(QNetworkReply *reply) const
    {
        if (reply) {
            reply->deleteLater();
        }
    }
};

struct ImageFetchPending
{
    // The address as requested, not the one a redirect led to; it becomes the key in the result.
    QUrl address;
    std::unique_ptr<QNetworkReply, ImageFetchLater> reply;
    std::shared_ptr<ImageFetchBody> body;
};

// Stops a download that grew past the limit; the abort runs from the event loop, not from
// inside the reply's own signal.
void imageFetchRefuse(QNetworkReply &reply, ImageFetchBody &body)
{
    // The flag outlives the cleared buffer: until the queued abort runs, more data may arrive, and
    // imageFetchTake drops it on seeing the flag.
    body.tooLarge = true;
    body.bytes.clear();
    QMetaObject::invokeMethod(&reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

void imageFetchTake(QNetworkReply &reply, ImageFetchBody &body, qint64 limit)
{
    if (body.tooLarge) {
        return;
    }
    // Asks for at most one byte beyond the limit. With a limit of 1000 and 900 bytes held it reads
    // up to 101, so 1001 held bytes prove the excess without buffering the rest.
    body.bytes += reply.read(limit + 1 - body.bytes.size());
    if (body.bytes.size() > limit) {
        imageFetchRefuse(reply, body);
    }
}
} // namespace

QCoro::Task<QHash<QUrl, QImage>> ServiceOrderImageFetch::fetch(QNetworkAccessManager *client, QList<QUrl> addresses,
                                                               std::chrono::milliseconds deadline, qint64 maximumBytes)
{
    QHash<QUrl, QImage> out;
    if (!client) {
        co_return out;
    }
    // Awaited before the clock starts, so this wait does not use up the deadline.
    co_await TrustReady::ready();
    const auto started = std::chrono::steady_clock::now();
    std::vector<ImageFetchPending> pending;
    for (const QUrl &address : std::as_const(addresses)) {
        if (address.scheme() != QLatin1String("https") || address.host().isEmpty()) {
            continue;
        }
        QNetworkRequest request(address);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setMaximumRedirectsAllowed(3);
        auto body = std::make_shared<ImageFetchBody>();
        QNetworkReply *reply = client->get(request);
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, body, maximumBytes] {
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            // A declared length over the limit ends the download before its body is gathered; a
            // missing length is left to the count in imageFetchTake.
            if (length.isValid() && length.toLongLong() > maximumBytes && !body->tooLarge) {
                imageFetchRefuse(*reply, *body);
            }
        });
        QObject::connect(reply, &QIODevice::readyRead, reply,
                         [reply, body, maximumBytes] { imageFetchTake(*reply, *body, maximumBytes); });
        pending.push_back({address, std::unique_ptr<QNetworkReply, ImageFetchLater>(reply), body});
    }
    // Fetched side by side; each wait gets what is left of the one deadline.
    for (ImageFetchPending &one : pending) {
        const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        // With a deadline of 5000 ms and 4800 spent, 200 remain. Once the deadline has passed the
        // wait is still 1 ms, never zero or negative.
        const std::chrono::milliseconds left = std::max(deadline - spent, std::chrono::milliseconds(1));
        QNetworkReply *reply = one.reply.get();
        bool expired = false;
        try {
            co_await Async::finishWithin(reply, left);
        } catch (const Async::DeadlineExceeded &) {
            expired = true;
        }
        if (expired) {
            continue;
        }
        // Picks up what arrived after the last readyRead; without it the end of an image could be
        // lost.
        imageFetchTake(*reply, *one.body, maximumBytes);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A reply without an HTTP status reads as 0 and is dropped here too.
        if (one.body->tooLarge || reply->error() != QNetworkReply::NoError || status < 200 || status >= 300) {
            continue;
        }
        const QImage image = ServiceOrderCompanyHtml::decode(one.body->bytes);
        if (!image.isNull()) {
            out.insert(one.address, image);
        }
    }
    co_return out;
}
