/*
 * Sends questions, commands and ratings over HTTPS and waits for their replies as coroutines. ask,
 * clearHistory and topQuestions build a payload and share send, which posts it, waits for the
 * status, then reads the reply either line by line or whole. feedback posts a SOAP envelope and
 * reads its reply itself. In both, a JqAiReplyHandle owns the reply and a JqAiReplyWatcher times
 * the waits. The service may be destroyed while a task is suspended, so after every wait the code
 * checks that the reply still exists before using it.
 */
#include "assistant/client/jq_ai_service.h"

#include "assistant/client/jq_ai_exception.h"
#include "assistant/client/jq_ai_line_reader.h"
#include "assistant/client/jq_ai_reply_watcher.h"
#include "assistant/client/jq_ai_stream_reader.h"
#include "core/client/quenzor_config.h"
#include "core/client/quenzor_action_id.h"
#include "core/client/quenzor_service.h"
#include "core/errors/keyed_error.h"
#include "deployment.h"
#include "platform/async/deadline.h"
#include "platform/data/one_shot_body.h"
#include "platform/data/ordered_json.h"
#include "platform/errors/format_error.h"
#include "platform/errors/general_error.h"
#include "platform/seams.h"

#include <QCoroSignal>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>

namespace {
// Process-wide settings, shared by all service objects; an empty optional means the built-in
// value.
std::optional<QUrl> jqAiAssistantOverride;
std::optional<QUrl> jqAiFeedbackOverride;
std::optional<JqAiLimits> jqAiLimitsOverride;


// Aborts a reply still running before it is let go, on every way out of a request. The
// pointer is guarded: the service's client deletes its replies when it goes.
class JqAiReplyHandle
{
public:
    explicit JqAiReplyHandle(QNetworkReply *reply)
        : m_reply(reply)
    {
    }
    ~JqAiReplyHandle()
    {
        if (m_reply) {
            // A finished reply needs no abort. One still running is stopped first, so that leaving
            // by an exception does not let the transfer go on in the background.
            if (!m_reply->isFinished()) {
                m_reply->abort();
            }
            m_reply->deleteLater();
        }
    }
    // A copy would abort and release the same reply as soon as the first of the two handles went
    // out of scope.
    JqAiReplyHandle(const JqAiReplyHandle &) = delete;
    JqAiReplyHandle &operator=(const JqAiReplyHandle &) = delete;
    QNetworkReply *get() const { return m_reply; }
    // After every wait: the client deletes its replies when the service goes, and the reading
    // resumes only afterwards (a queued wake-up), finding no reply.
    void requireAlive() const
    {
        if (!m_reply) {
            throw KeyedError<GeneralError>(QStringLiteral("aiCancelled"));
        }
    }
    QNetworkReply *operator->() const { return m_reply; }
    QNetworkReply &operator*() const { return *m_reply; }
    // What arrived so far; nothing once the reply was aborted.
    QByteArray take() const { return m_reply->isOpen() ? m_reply->readAll() : QByteArray(); }

private:
    QPointer<QNetworkReply> m_reply;
};

bool jqAiHasStatus(const QNetworkReply &reply)
{
    // Qt fills this attribute once the response headers have been read, so it tells "headers are
    // here" from "still connecting".
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

// Time-outs and connection failures. Before a status was read, only a reply without one
// failed here; after a 200, any error is a broken transfer.
void jqAiCheckTransport(const QNetworkReply &reply, const JqAiReplyWatcher &watcher, bool afterOk)
{
    // Tested before the reply's own error, so an exchange that has both is reported as a time-out.
    if (watcher.expired()) {
        throw Async::DeadlineExceeded();
    }
    // Qt also sets an error for statuses such as 404. With `afterOk` false such a reply passes,
    // because it has a status, and the caller can report the status itself; a refused connection
    // has none and throws here.
    if (reply.error() != QNetworkReply::NoError && (afterOk || !jqAiHasStatus(reply))) {
        throw GeneralError(reply.errorString());
    }
}

QString jqAiStrictUtf8(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end of the bytes an error, instead of holding it
    // back for a following call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding runs while the result is converted to a QString, so hasError() has to be asked
    // after this line.
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        throw KeyedError<FormatError>(QStringLiteral("aiBadUtf8"));
    }
    return text;
}

bool jqAiIsStreamed(const QNetworkReply &reply)
{
    // Lower-casing and substring search let parameters and prefixes through:
    // "application/x-ndjson; charset=utf-8" matches "ndjson". A reply without a content type
    // counts as whole.
    const QString type = QString::fromLatin1(reply.rawHeader("Content-Type")).toLower();
    for (const char *marker : {"ndjson", "json-seq", "event-stream", "text/plain"}) {
        if (type.contains(QLatin1String(marker))) {
            return true;
        }
    }
    return false;
}

QString jqAiReplyText(const QNetworkReply &reply, const QByteArray &bytes)
{
    // Reads by the charset the reply names: text/xml; charset="ISO-8859-1" gives iso-8859-1 once
    // the quotes are removed. With no charset, or one Qt does not know, the bytes are read as
    // UTF-8. Unlike jqAiStrictUtf8 this does not throw on malformed bytes.
    const QByteArray type = reply.rawHeader("Content-Type").toLower();
    const qsizetype at = type.indexOf("charset=");
    if (at >= 0) {
        QByteArray charset = type.mid(at + 8).split(';').value(0).trimmed();
        charset.replace('"', "");
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid()) {
            return decoder.decode(bytes);
        }
    }
    return QString::fromUtf8(bytes);
}
} // namespace

JqAiService::JqAiService(QUrl backendUri)
    : m_client(std::make_unique<QNetworkAccessManager>())
    , m_backendUri(std::move(backendUri))
{
}

JqAiService::~JqAiService()
{
    // Replies die with their client without finishing; aborted first, their readers resume.
    const auto inFlight = std::exchange(m_inFlight, {});
    // Walks a list already moved out of the member, so nothing that abort() sets off can change it
    // during the loop. This runs before m_client is destroyed, while the replies still exist.
    for (const QPointer<QNetworkReply> &reply : inFlight) {
        if (reply && !reply->isFinished()) {
            reply->abort();
        }
    }
}

QUrl JqAiService::defaultEndpoint()
{
    if (jqAiAssistantOverride) {
        return *jqAiAssistantOverride;
    }
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QString::fromUtf8(Deployment::assistantHost));
    url.setPort(9000);
    return url;
}

QUrl JqAiService::feedbackEndpoint()
{
    return jqAiFeedbackOverride.value_or(QUrl(QString::fromUtf8(Deployment::feedbackEndpoint)));
}

void JqAiService::setEndpointsForTesting(std::optional<QUrl> assistant, std::optional<QUrl> feedback)
{
    // Replaces both overrides at once; passing nothing for one brings back its built-in address.
    jqAiAssistantOverride = std::move(assistant);
    jqAiFeedbackOverride = std::move(feedback);
}

JqAiLimits JqAiService::limits()
{
    return jqAiLimitsOverride.value_or(JqAiLimits{});
}

void JqAiService::setLimitsForTesting(std::optional<JqAiLimits> limits)
{
    jqAiLimitsOverride = limits;
}

Row JqAiService::payload(const QuenzorSession &session, const QString &prompt, const JqAiChoice &choice,
                         bool command) const
{
    // Trimming serves the test alone: an id of blanks is refused, but the values below are sent as
    // the session holds them.
    if (session.sessionId.trimmed().isEmpty() || session.company.trimmed().isEmpty()
        || session.user.trimmed().isEmpty()) {
        throw KeyedError<FormatError>(QStringLiteral("aiIncompleteSession"));
    }
    // For a command the fixed program and module replace the operator's choice, while the model is
    // still taken from it.
    return Row{{QStringLiteral("prompt"), prompt},
               {QStringLiteral("empresa"), session.company},
               {QStringLiteral("sessao"), session.sessionId},
               {QStringLiteral("user"), session.user},
               {QStringLiteral("nivel"), accessLevel(session)},
               {QStringLiteral("programa"), command ? QStringLiteral("Command") : choice.program},
               {QStringLiteral("modulo"), command ? QStringLiteral("Geral") : choice.module},
               {QStringLiteral("modelo"), choice.model},
               {QStringLiteral("lingua"), language(session)},
               {QStringLiteral("quem"), QStringLiteral("Ovrena")},
               {QStringLiteral("servidor"), m_backendUri.host()}};
}

QCoro::Task<JqAiResponse> JqAiService::ask(QuenzorSession session, QString prompt, JqAiChoice choice,
                                           StatusCallback onStatus)
{
    // The arguments are taken by value, so they live in the coroutine while it is suspended. An
    // incomplete session therefore fails the returned task rather than the call itself.
    co_return co_await send(payload(session, prompt, choice), true, std::move(onStatus));
}

QCoro::Task<void> JqAiService::clearHistory(QuenzorSession session, JqAiChoice choice)
{
    // The command travels as an ordinary prompt with the operator's own program and module. Its
    // answer is dropped, but an error in the reply still throws.
    co_await send(payload(session, QStringLiteral("command clear history"), choice), false, {});
}

QCoro::Task<QStringList> JqAiService::topQuestions(QuenzorSession session, QString model)
{
    // Only the model comes from the caller; the command flag overrides the default module and
    // program.
    JqAiChoice choice;
    choice.model = model;
    const JqAiResponse reply =
        co_await send(payload(session, QStringLiteral("command select_top_perguntas"), choice, true), false, {});
    co_return parseTopQuestions(reply.answer);
}

QNetworkReply *JqAiService::post(const QUrl &url, QNetworkRequest request, QByteArray body)
{
    // Session ids travel in the body: never over plain HTTP.
    if (url.scheme() != QLatin1String("https")) {
        throw KeyedError<GeneralError>(QStringLiteral("aiNotHttps"));
    }
    // Drops the guarded pointers whose replies have been deleted, so the list does not grow with
    // every request.
    m_inFlight.removeAll(nullptr);
    QNetworkReply *reply = OneShotBody::post(*m_client, std::move(request), std::move(body));
    m_inFlight.append(reply);
    return reply;
}

QCoro::Task<JqAiResponse> JqAiService::send(Row payload, bool stream, StatusCallback onStatus)
{
    OrderedJson object = OrderedJson::object();
    // Every value goes out as a JSON string, numbers such as the access level included.
    for (const auto &[key, value] : payload) {
        object[key.toStdString()] = value.toStdString();
    }
    const QUrl endpoint = defaultEndpoint();
    QNetworkRequest request(endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("x-request-id", QByteArray::number(Clock::nowMicros()));
    if (stream) {
        request.setRawHeader("x-ai-stream", "1");
    }
    // Copied once, so that changing the limits during an exchange does not affect it.
    const JqAiLimits limits = JqAiService::limits();
    // Nothing below touches the service after the first wait: it may be gone by then.
    const JqAiReplyHandle reply(post(endpoint, request, QByteArray::fromStdString(object.dump())));
    // Declared after the handle and hence destroyed before it: the watcher is gone by the time the
    // handle aborts or releases the reply.
    JqAiReplyWatcher watcher(reply.get());

    watcher.restart(limits.headers);
    // The condition is tested again after each wake-up, as progress need not mean that the headers
    // have come. A reply that fails before any status ends the loop by being finished.
    while (!jqAiHasStatus(*reply) && !reply->isFinished()) {
        watcher.arm();
        co_await qCoro(&watcher, &JqAiReplyWatcher::progressed);
        reply.requireAlive();
    }
    jqAiCheckTransport(*reply, watcher, false);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A finished reply with neither a status nor an error reads as 0 and is refused here too.
    if (status != 200) {
        throw KeyedError<JqAiException>(QStringLiteral("aiHttpStatus"), {{QStringLiteral("status"), status}});
    }

    if (!jqAiIsStreamed(*reply)) {
        // Started once for the whole body, not again with each arrival as for streamed lines.
        watcher.restart(limits.body);
        while (!reply->isFinished()) {
            watcher.arm();
        co_await qCoro(&watcher, &JqAiReplyWatcher::progressed);
            reply.requireAlive();
        }
        // Checked before the bytes are read, so a transfer broken halfway is reported as such and
        // not as a malformed answer.
        jqAiCheckTransport(*reply, watcher, true);
        co_return JqAiResponse::fromBody(jqAiStrictUtf8(reply.take()));
    }

    JqAiLineReader lines;
    JqAiStreamReader answer;
    // Each line restarts the wait for the next one, never past the answer's total time.
    QElapsedTimer elapsed;
    // The total time starts here, after the headers, so the wait for them does not count towards
    // it.
    elapsed.start();
    const auto nextWait = [&limits, &elapsed] {
        // With the default limits, 200 s into the answer 100 s are left, so the next wait is 100 s
        // and not the usual 180 s. Once the total is used up the wait becomes 1 ms rather than
        // zero or negative.
        const std::chrono::milliseconds left{qMax<qint64>(1, limits.total.count() - elapsed.elapsed())};
        return qMin(limits.line, left);
    };
    qint64 received = 0;
    const auto take = [&reply, &received, &limits] {
        QByteArray bytes = reply.take();
        received += bytes.size();
        // Counts the raw bytes of all arrivals together; an answer of exactly maxBytes still
        // passes.
        if (received > limits.maxBytes) {
            reply->abort();
            throw KeyedError<FormatError>(QStringLiteral("aiReplyTooLong"));
        }
        return bytes;
    };
    const auto readLines = [&](const QStringList &complete) {
        // Fragments do not extend the wait: bytes that complete no line leave the running one as
        // it is.
        if (!complete.isEmpty()) {
            // The wait for the next line starts once these are read.
            watcher.restart(nextWait());
        }
        for (const QString &line : complete) {
            const std::optional<QString> progress = answer.readLine(line);
            // The callback is optional, and it runs in line, so the next line is not read until it
            // returns.
            if (progress && onStatus) {
                onStatus(*progress);
            }
        }
    };
    watcher.restart(nextWait());
    for (;;) {
        // Reads before asking whether the reply has finished, so bytes that came together with the
        // end are not lost.
        readLines(lines.feed(take()));
        if (reply->isFinished()) {
            break;
        }
        watcher.arm();
        co_await qCoro(&watcher, &JqAiReplyWatcher::progressed);
        // Has to precede the next round, where take() dereferences the reply.
        reply.requireAlive();
    }
    // Comes before the leftover text is read, so a line torn off by a broken connection is not
    // taken for the answer.
    jqAiCheckTransport(*reply, watcher, true);
    readLines(lines.finish());
    co_return answer.response();
}

QString JqAiService::feedbackEnvelope(const QuenzorSession &session, const JqAiRating &rating)
{
    // Escapes the value but writes the name as it stands, so names have to be valid XML element
    // names; the calls below pass literals.
    const auto element = [](const QString &name, const QString &value) {
        return QLatin1Char('<') + name + QLatin1Char('>') + QuenzorService::xmlText(value) + QStringLiteral("</")
            + name + QLatin1Char('>');
    };
    // The operator's comment serves as the ideal answer; when it is empty or blank, the
    // assistant's own answer is repeated.
    const QString ideal = rating.comment.trimmed().isEmpty() ? rating.answer : rating.comment;
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                          "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                          "<Mob xmlns=\"")
        + QuenzorService::xmlText(QuenzorConfig::serviceNamespace()) + QStringLiteral("\">")
        + element(QStringLiteral("Session"), session.sessionId) + QStringLiteral("<job><xml ComId=\"")
        + QuenzorService::xmlText(rating.comId.isEmpty() ? QuenzorActionId::make() : rating.comId) + QStringLiteral("\">")
        + element(QStringLiteral("Action"), QStringLiteral("IA.PUT_QUESTION"))
        + element(QStringLiteral("Empresa"), session.company) + element(QStringLiteral("Pergunta"), rating.question)
        + element(QStringLiteral("Resposta"), rating.answer) + element(QStringLiteral("Ideal"), ideal)
        + element(QStringLiteral("Programa"), rating.program) + element(QStringLiteral("Modulo"), rating.module)
        + element(QStringLiteral("Nivel"), accessLevel(session))
        + QStringLiteral("<Like>") + (rating.liked ? QLatin1Char('1') : QLatin1Char('0')) + QStringLiteral("</Like>")
        + element(QStringLiteral("Utilizador"), session.user)
        + QStringLiteral("</xml></job></Mob></soap:Body></soap:Envelope>");
}

QCoro::Task<void> JqAiService::feedback(QuenzorSession session, JqAiRating rating)
{
    const QUrl endpoint = feedbackEndpoint();
    QNetworkRequest request(endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml; charset=utf-8"));
    request.setRawHeader("SOAPAction", (QuenzorConfig::serviceNamespace() + QStringLiteral("Mob")).toUtf8());
    const JqAiReplyHandle reply(post(endpoint, request, feedbackEnvelope(session, rating).toUtf8()));
    JqAiReplyWatcher watcher(reply.get());
    watcher.restart(limits().rating);
    while (!reply->isFinished()) {
        watcher.arm();
        co_await qCoro(&watcher, &JqAiReplyWatcher::progressed);
        reply.requireAlive();
    }
    // Passes false so that an HTTP error with a status falls through to the rating failure below.
    jqAiCheckTransport(*reply, watcher, false);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString text = jqAiReplyText(*reply, reply.take());
    // A fault may come with status 200, so the text is searched as well. In SOAP 1.1 the
    // faultstring element has no prefix, which also catches an envelope whose Fault element has
    // one.
    if (status != 200 || text.contains(QLatin1String("<faultstring>")) || text.contains(QLatin1String("<Fault>"))) {
        throw KeyedError<JqAiException>(QStringLiteral("aiRatingFailed"));
    }
}
