/*
 * Sends requests to the SOAP service and turns each reply into rows, a document or a
 * QuenzorException. execute() and query() prepare a job for send(), which posts it through
 * postForRows(); post() is the route that yields a whole document. Both routes use exchange() for
 * the HTTP part and then checkReply() for the verdict, so a failure is worded alike on either.
 * Parsing may run on a worker, which is handed just the bytes and the name filter, while the
 * object's own members are used without locking.
 */
#include "core/client/quenzor_service.h"

#include "core/client/quenzor_action_id.h"

#include "platform/data/one_shot_body.h"

#include "platform/async/deadline.h"
#include "platform/async/off_thread.h"
#include "platform/async/trust_ready.h"
#include "platform/seams.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringEncoder>

#include <algorithm>

namespace {
constexpr std::chrono::milliseconds quenzorServiceStandardDeadline{30000};
// Empty means that the standard deadline applies. It is shared by all service objects of the
// process and has no locking.
std::optional<std::chrono::milliseconds> quenzorServiceDeadlineOverride;

const QString quenzorInvalidRequestText = QStringLiteral("Pedido Quenzor inválido.");

QuenzorException quenzorConnectionError()
{
    return QuenzorException(QStringLiteral("Sem ligação ao servidor. Verifique a rede e tente novamente."),
                            QStringLiteral("CONNECTION"));
}

// Qt numbers connection and proxy errors from 1 to 199 and starts the content errors at 201, so
// HostNotFoundError (3) is a transport error and ContentNotFoundError (203) is not.
bool quenzorIsTransportError(QNetworkReply::NetworkError error)
{
    // Connection, TLS and proxy failures: no HTTP reply to read.
    return error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}
} // namespace

QuenzorService::QuenzorService(QNetworkAccessManager *client, QUrl api, bool supplierDocuments)
    : m_client(client)
    , m_endpoint(std::move(api))
    , m_supplierDocuments(supplierDocuments)
{
    // m_client is set from here on in both cases. m_ownClient stays empty for a shared client, so
    // destroying the service leaves that one alone.
    if (!m_client) {
        m_ownClient = std::make_unique<QNetworkAccessManager>();
        m_client = m_ownClient.get();
    }
}

QuenzorService::~QuenzorService() = default;

std::chrono::milliseconds QuenzorService::deadline()
{
    return quenzorServiceDeadlineOverride.value_or(quenzorServiceStandardDeadline);
}

std::chrono::milliseconds QuenzorService::deadlineFor(qsizetype bytes)
{
    // A body of 3,200,000 bytes adds 100,000 ms to the standard 30,000, so 130 s in all. A
    // negative size adds nothing.
    constexpr qsizetype bytesPerMillisecond = 32;
    return deadline() + std::chrono::milliseconds(qMax<qsizetype>(0, bytes) / bytesPerMillisecond);
}

void QuenzorService::setDeadlineForTesting(std::optional<std::chrono::milliseconds> deadline)
{
    quenzorServiceDeadlineOverride = deadline;
}

QString QuenzorService::nextComId(const QString &given)
{
    // Counts retries too; the ids are not derived from it.
    ++m_requestCounter;
    if (!given.isEmpty()) {
        // jobHeader() writes the id into an attribute as it stands, so a given one is escaped
        // here. A made one holds just digits and a hyphen.
        return xmlText(given);
    }
    // One source of ids for the whole process: two service objects never make the same one.
    return QuenzorActionId::make();
}

QString QuenzorService::unansweredWriteText()
{
    return QStringLiteral("Sem resposta do servidor: o registo pode já ter ficado gravado. "
                          "Gravar de novo não o grava duas vezes.");
}

bool QuenzorService::isKeptWrite(const QuenzorException &failure)
{
    // The code cannot mark a kept write, because unansweredWrite() leaves it as CONNECTION or
    // TIMEOUT. The text is the mark, so both sides must take it from unansweredWriteText().
    return !failure.fromServer && failure.rawMessage == unansweredWriteText();
}

QuenzorException QuenzorService::unansweredWrite(const QuenzorException &failure, const QString &comId)
{
    // A read (empty comId) or a failure with another code passes through untouched. Otherwise the
    // text alone changes: the code stays, and QuenzorActionId::settle() still keeps the id by it.
    if (comId.isEmpty() || (failure.code != u"CONNECTION" && failure.code != u"TIMEOUT")) {
        return failure;
    }
    return QuenzorException(unansweredWriteText(), failure.code);
}

QString QuenzorService::jobHeader(const QString &sessionId, const QString &comId)
{
    // Leaves job and xml open for send() to close after the fields. The empty xmlns takes the
    // inner elements out of the service namespace that the operation element declares. comId must
    // arrive escaped.
    return QStringLiteral("<Session>") + xmlText(sessionId) + QStringLiteral("</Session><job><xml xmlns=\"\" ComId=\"")
        + comId + QStringLiteral("\">");
}

QCoro::Task<Rows> QuenzorService::execute(QuenzorSession session, QString action, QString query, int page, Row fields,
                                          bool includeEmptyFields, QString comId)
{
    QString fieldsXml;
    for (const auto &[key, value] : fields) {
        const QString trimmed = value.trimmed();
        // Tested before the name, so a blank field that is not sent cannot fail the request. With
        // includeEmptyFields a value of two spaces goes out as an empty element.
        if (trimmed.isEmpty() && !includeEmptyFields) {
            continue;
        }
        // The key becomes a tag and cannot be escaped like a value, so a name with a space in it,
        // for instance, would break the whole envelope.
        if (!isElementName(key)) {
            throw QuenzorException(quenzorInvalidRequestText, QStringLiteral("INVALID_REQUEST"));
        }
        fieldsXml += QLatin1Char('<') + key + QLatin1Char('>') + xmlText(trimmed) + QStringLiteral("</") + key
            + QLatin1Char('>');
    }
    // The fiscal check is decided on the action as it is sent, not as the caller named it.
    const QString contract = contractAction(action);
    co_return co_await send(std::move(session), contract, std::move(query), page, std::move(fieldsXml),
                            contract == QLatin1String("Fiscal.Query"), std::move(comId));
}

QCoro::Task<Rows> QuenzorService::query(QuenzorSession session, QString action, QString query, int page)
{
    // No ComId is passed, so each call gets a fresh one and a lost answer keeps its plain wording.
    co_return co_await send(std::move(session), contractAction(action), std::move(query), page, QString(), false);
}

QCoro::Task<Rows> QuenzorService::send(QuenzorSession session, QString action, QString query, int page,
                                       QString fieldsXml, bool fiscalStatus, QString comId)
{
    // Runs before anything is posted, so this failure means that no request left. A query of 150
    // characters passes and one of 151 fails, counted before trimming.
    if (!validAction(action) || page < 0 || query.size() > 150 || session.company.trimmed().isEmpty()) {
        throw QuenzorException(quenzorInvalidRequestText, QStringLiteral("INVALID_REQUEST"));
    }
    // Too short a search gives an empty result without a request, which the caller cannot tell
    // from a search that found nothing.
    if (action == QLatin1String("Entity.Query") && !hasMinimumEntitySearch(query)) {
        co_return Rows();
    }
    // The id made for a read is not stored back in comId: unansweredWrite() below takes an empty
    // comId as the sign of a read.
    const QString body = jobHeader(session.sessionId, nextComId(comId)) + QStringLiteral("<Action>") + action
        + QStringLiteral("</Action><Version>1.0</Version><Query>") + xmlText(query.trimmed())
        + QStringLiteral("</Query><Page>") + QString::number(page) + QStringLiteral("</Page>") + fieldsXml
        + QStringLiteral("</xml></job>");
    // "Empresa" always; "Empresa1" too for a catalogue read; every "EmpresaN" for Admin, in
    // the order the names first come.
    const bool catalogue = action == QLatin1String("Catalog.Read");
    const bool admin = action == QLatin1String("Admin");
    auto wanted = [catalogue, admin](QStringView name) {
        if (name == QLatin1String("Empresa")) {
            return true;
        }
        if (catalogue) {
            return name == QLatin1String("Empresa1");
        }
        if (!admin || name.size() <= 7 || !name.startsWith(QLatin1String("Empresa"))) {
            return false;
        }
        // Looks past the seven characters of "Empresa": "Empresa12" is taken, "EmpresaNome" is
        // not. The size test above matters because all_of() is true for an empty rest.
        return std::all_of(name.begin() + 7, name.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    QCoro::Task<QuenzorReply> posting = postForRows(QStringLiteral("JQ"), body, std::move(wanted));
    std::optional<QuenzorReply> answered;
    try {
        answered = co_await std::move(posting);
    } catch (const QuenzorException &failure) {
        throw unansweredWrite(failure, comId);
    }
    const QuenzorReply &reply = *answered;

    // The "Empresa" rows lead even when another name came first in the reply: Empresa2, Empresa,
    // Empresa1 come out as Empresa, Empresa2, Empresa1.
    Rows result = reply.rows(QStringLiteral("Empresa"));
    for (const QString &name : reply.names) {
        if (name != QLatin1String("Empresa")) {
            result += reply.rows(name);
        }
    }
    // Kept outside the try above, so what it throws reaches the caller without passing through
    // unansweredWrite().
    checkErrors(result, fiscalStatus);
    co_return result;
}

QCoro::Task<QuenzorService::Exchange> QuenzorService::exchange(QString operation, QString body)
{
    const QString ns = QuenzorConfig::serviceNamespace();
    // Written straight as the UTF-8 bytes that are sent: no whole envelope as text first.
    const QByteArray name = operation.toUtf8();
    // The body is placed between head and tail as markup, so its values must already be escaped.
    const QByteArray head = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                                              "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                                              "<soap:Body><")
        + name + QByteArrayLiteral(" xmlns=\"") + xmlText(ns).toUtf8() + QByteArrayLiteral("\">");
    const QByteArray tail = QByteArrayLiteral("</") + name + QByteArrayLiteral("></soap:Body></soap:Envelope>");
    QStringEncoder utf8(QStringConverter::Utf8);
    // requiredSpace() is an upper bound, so the buffer can be longer than what is written. Without
    // the truncate() below, uninitialised bytes would be sent after the envelope.
    QByteArray envelope(head.size() + utf8.requiredSpace(body.size()) + tail.size(), Qt::Uninitialized);
    char *end = std::copy(head.cbegin(), head.cend(), envelope.data());
    end = utf8.appendToBuffer(end, body);
    end = std::copy(tail.cbegin(), tail.cend(), end);
    envelope.truncate(end - envelope.constData());

    // Credentials and session ids travel in the body: never over plain HTTP.
    if (m_endpoint.scheme() != QLatin1String("https")) {
        throw quenzorConnectionError();
    }
    co_await TrustReady::ready();
    // Needs the size before the envelope is moved into the post. The wait for TrustReady above
    // does not use up any of this time.
    const std::chrono::milliseconds allowed = deadlineFor(envelope.size());
    QNetworkRequest request(m_endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml; charset=utf-8"));
    // Relies on the namespace ending in "/": for JQ the header then ends in "/JQ".
    request.setRawHeader("SOAPAction", (ns + operation).toUtf8());
    // Posted once only: a write must never be repeated behind the caller's back.
    std::unique_ptr<QNetworkReply, QScopedPointerDeleteLater> reply(
        OneShotBody::post(*m_client, request, std::move(envelope)));

    try {
        co_await Async::finishWithin(reply.get(), allowed);
    } catch (const Async::DeadlineExceeded &) {
        throw QuenzorException(QStringLiteral("O servidor demorou a responder. Verifique a ligação e tente novamente."),
                               QStringLiteral("TIMEOUT"));
    }

    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A back end that turns a request down (too large) may answer and close while the body is
    // still going up: the status it sent is its answer, not a lost reply.
    const int received = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    // A 413 with the connection closed early goes on to checkReply(). A 200 with the same error
    // counts as a lost connection, since its body may be cut short.
    const bool refusedWhileSending = received >= 400 && received < 500;
    if (!statusAttribute.isValid() || (quenzorIsTransportError(reply->error()) && !refusedWhileSending)) {
        throw quenzorConnectionError();
    }
    // HTTP failures such as 404 or 500 are returned, not thrown, so that checkReply() can look for
    // a fault in their body first.
    co_return Exchange{statusAttribute.toInt(), reply->readAll()};
}

void QuenzorService::checkReply(const QString &operation, int status, bool read, const std::optional<QString> &fault)
{
    // The order of these tests decides the outcome. An unreadable reply at 200 is a lost answer,
    // while at 502 it falls through to SERVICE_ERROR. A fault comes before the status, so a fault
    // sent with 500 keeps its own text.
    if (!read && status == 200) {
        throw quenzorConnectionError();
    }
    if (fault) {
        throw faultError(*fault);
    }
    // Access is left out, so a 401 at sign-in gets the sign-in message below. SERVICE_REFUSED is
    // none of the codes for which QuenzorActionId keeps an id.
    if (status >= 400 && status < 500 && operation != QLatin1String("Access")) {
        // The back end read the request and turned it down (too large, malformed): an answer,
        // so the write was not applied and nothing is kept to send again.
        throw QuenzorException(status == 413 ? QStringLiteral("O pedido é grande demais para o servidor: não foi gravado.")
                                             : QStringLiteral("O servidor recusou o pedido: não foi gravado. "
                                                              "Verifique os dados e tente de novo."),
                               QStringLiteral("SERVICE_REFUSED"));
    }
    // Other 2xx codes and redirects fail here too: a 204 gives SERVICE_ERROR.
    if (status != 200) {
        throw QuenzorException(operation == QLatin1String("Access")
                                   ? QStringLiteral("Não foi possível entrar. Verifique os dados de acesso.")
                                   : QStringLiteral("O serviço não respondeu ao pedido. Tente novamente."),
                               QStringLiteral("SERVICE_ERROR"));
    }
}

QCoro::Task<XmlDocument> QuenzorService::post(QString operation, QString body)
{
    Exchange exchanged = co_await exchange(operation, std::move(body));
    // Read before the bytes are moved into the lambda, which then owns them for as long as the
    // parse runs.
    const qsizetype length = exchanged.bytes.size();
    // A long reply is read on a worker; nothing of the service is touched there.
    auto parse = [bytes = std::move(exchanged.bytes)] { return XmlDocument::parseUtf8(bytes); };
    QCoro::Task<std::optional<XmlDocument>> parsing = Async::offThread(length, std::move(parse));
    const std::optional<XmlDocument> document = co_await parsing;
    std::optional<QString> fault;
    if (document) {
        const int element = document->firstElement(QStringLiteral("Fault"));
        if (element >= 0) {
            const int faultString = document->firstDescendant(element, QStringLiteral("faultstring"));
            // A fault without a faultstring gives an empty text, which still counts as a fault;
            // leaving it unset would let a 200 pass as success.
            fault = faultString >= 0 ? document->innerText(faultString) : QString();
        }
    }
    // A page that is not the service's envelope (a proxy's, a portal's) is no answer, whatever it says.
    const bool envelope = document && !document->elements().isEmpty()
        && document->elements().constFirst().localName == QLatin1String("Envelope");
    checkReply(operation, exchanged.status, envelope, fault);
    // The document is set here: without one envelope is false, and checkReply() then throws
    // whatever the status.
    co_return *document;
}

QCoro::Task<QuenzorReply> QuenzorService::postForRows(QString operation, QString body,
                                                      std::function<bool(QStringView)> wanted)
{
    Exchange exchanged = co_await exchange(operation, std::move(body));
    const qsizetype length = exchanged.bytes.size();
    // The rows are taken as the reply streams by, on a worker when it is long.
    auto read = [bytes = std::move(exchanged.bytes), wanted = std::move(wanted)] {
        return QuenzorReply::read(bytes, wanted);
    };
    QCoro::Task<std::optional<QuenzorReply>> reading = Async::offThread(length, std::move(read));
    std::optional<QuenzorReply> reply = co_await reading;
    // A page that is not the service's envelope (a proxy's, a portal's) is no answer, whatever it says.
    checkReply(operation, exchanged.status, reply && reply->envelope, reply ? reply->fault : std::nullopt);
    // As in post(), checkReply() has thrown by now if there is no reply to move from.
    co_return std::move(*reply);
}
