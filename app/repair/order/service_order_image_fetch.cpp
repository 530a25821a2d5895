/*
 * Downloads pictures over https in small batches and returns those that decode, keyed by the
 * address asked for. fetch starts a batch together, then waits for its replies one by one under
 * one shared deadline. While it waits, the signal handlers collect bytes through imageFetchTake
 * and charge them to a shared budget. A picture that fails is left out of the result without
 * stopping the others; one that overruns the budget ends the fetch after its batch.
 */
#include "repair/order/service_order_image_fetch.h"

#include "platform/async/deadline.h"
#include "platform/async/trust_ready.h"
#include "repair/order/service_order_company_html.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <memory>
#include <vector>

namespace {
// Once tooLarge is set, `bytes` is empty and stays so, because imageFetchTake returns at once.
struct ImageFetchBody
{
    QByteArray bytes;
    bool tooLarge = false;
};

// Deletion is left to the event loop, since a reply may still have signals or the queued abort
// under way.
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
    QUrl address;
    std::unique_ptr<QNetworkReply, ImageFetchLater> reply;
    std::shared_ptr<ImageFetchBody> body;
};

// Stops a download that grew past the limit; the abort runs from the event loop, not from
// inside the reply's own signal.
void imageFetchRefuse(QNetworkReply &reply, ImageFetchBody &body)
{
    body.tooLarge = true;
    body.bytes.clear();
    QMetaObject::invokeMethod(&reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

// The bytes every picture of one fetch may take together.
struct ImageFetchBudget
{
    qint64 left = 0;
    bool spent = false; // a picture did not fit: none more is asked for
};

void imageFetchTake(QNetworkReply &reply, ImageFetchBody &body, qint64 limit, ImageFetchBudget &budget)
{
    if (body.tooLarge) {
        return;
    }
    const qint64 before = body.bytes.size();
    // Reads at most one byte past the limit, which is enough to prove the picture too large: with
    // a limit of 100 and 60 bytes held, it asks for 41.
    body.bytes += reply.read(limit + 1 - body.bytes.size());
    budget.left -= body.bytes.size() - before;
    if (body.bytes.size() > limit || budget.left < 0) {
        budget.spent = budget.spent || budget.left < 0;
        // A refused picture gives back all it was charged, so the others of its batch can still
        // use that room.
        budget.left += body.bytes.size();
        imageFetchRefuse(reply, body);
    }
}
} // namespace

QCoro::Task<QHash<QUrl, QImage>> ServiceOrderImageFetch::fetch(QNetworkAccessManager *client, QList<QUrl> addresses,
                                                               std::chrono::milliseconds deadline, qint64 maximumBytes,
                                                               int atOnce, qint64 totalBytes)
{
    QHash<QUrl, QImage> out;
    if (!client) {
        co_return out;
    }
    // Awaited before the clock starts, so this wait does not count against the deadline.
    co_await TrustReady::ready();
    const auto started = std::chrono::steady_clock::now();
    const auto left = [&started, deadline] {
        const auto spent =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        return deadline - spent;
    };
    // Shared with the handlers, because a reply is deleted later and may outlive this coroutine's
    // frame; `body` is shared for the same reason.
    auto budget = std::make_shared<ImageFetchBudget>();
    budget->left = totalBytes > 0 ? totalBytes : 3 * maximumBytes;
    QList<QUrl> wanted;
    for (const QUrl &address : std::as_const(addresses)) {
        if (address.scheme() == QLatin1String("https") && !address.host().isEmpty() && !wanted.contains(address)) {
            wanted.append(address);
        }
    }
    // At least 1, or the loop below would never advance. With seven addresses and three at once
    // the batches are 3, 3 and 1.
    const qsizetype step = qMax(1, atOnce);
    // A few at a time, all within the one deadline and the one byte budget.
    for (qsizetype first = 0; first < wanted.size() && left().count() > 0 && !budget->spent; first += step) {
        std::vector<ImageFetchPending> pending;
        for (const QUrl &address : wanted.mid(first, step)) {
            QNetworkRequest request(address);
            // Redirects are followed, but not from https to plain http.
            request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
            request.setMaximumRedirectsAllowed(3);
            auto body = std::make_shared<ImageFetchBody>();
            QNetworkReply *reply = client->get(request);
            QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, body, budget, maximumBytes] {
                const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
                // Refuses by the announced length before the body is read; a reply that announces
                // none is caught by imageFetchTake as its bytes come in.
                if (length.isValid() && (length.toLongLong() > maximumBytes || length.toLongLong() > budget->left)
                    && !body->tooLarge) {
                    budget->spent = budget->spent || length.toLongLong() > budget->left;
                    imageFetchRefuse(*reply, *body);
                }
            });
            QObject::connect(reply, &QIODevice::readyRead, reply, [reply, body, budget, maximumBytes] {
                imageFetchTake(*reply, *body, maximumBytes, *budget);
            });
            pending.push_back({address, std::unique_ptr<QNetworkReply, ImageFetchLater>(reply), body});
        }
        for (ImageFetchPending &one : pending) {
            QNetworkReply *reply = one.reply.get();
            bool expired = false;
            try {
                // Each wait gets only what remains of the deadline: of 5000 ms, a first reply
                // taking 4800 leaves 200 for the next. The floor of 1 ms keeps the time passed on
                // positive.
                co_await Async::finishWithin(reply, std::max(left(), std::chrono::milliseconds(1)));
            } catch (const Async::DeadlineExceeded &) {
                expired = true;
            }
            if (expired) {
                continue;
            }
            // Takes what the last readyRead left unread, and applies the limits to it, before the
            // result is judged.
            imageFetchTake(*reply, *one.body, maximumBytes, *budget);
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // A reply without an HTTP status reads as 0 and is skipped here too.
            if (one.body->tooLarge || reply->error() != QNetworkReply::NoError || status < 200 || status >= 300) {
                continue;
            }
            const QImage image = ServiceOrderCompanyHtml::decode(one.body->bytes);
            if (!image.isNull()) {
                out.insert(one.address, image);
            }
        }
    }
    co_return out;
}
