/*
 * Sends jobs to a SOAP service and turns the replies into rows. execute and query map the action
 * to its contract name and hand over to send, which checks the request, builds the job body and
 * calls post. post wraps the body in an envelope, sends it over HTTPS under a deadline and parses
 * the reply. Failures at any of these stages leave as a QuenzorException with a code such as
 * CONNECTION, TIMEOUT or SERVICE_ERROR; send then looks for errors inside the rows themselves.
 */
#include "services/quenzor_service.h"

#include "platform/data/one_shot_body.h"

#include "platform/async/deadline.h"
#include "platform/async/off_thread.h"
#include "platform/seams.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStringEncoder>

#include <algorithm>

namespace {
constexpr std::chrono::milliseconds quenzorServiceStandardDeadline{30000};
// One value for the whole process, shared by all service objects. While it is empty, the standard
// 30000 ms apply.
std::optional<std::chrono::milliseconds> quenzorServiceDeadlineOverride;

const QString quenzorInvalidRequestText = QStringLiteral("Pedido Quenzor inválido.");

QuenzorException quenzorConnectionError()
{
    return QuenzorException(QStringLiteral("Sem ligação ao servidor. Verifique a rede e tente novamente."),
                            QStringLiteral("CONNECTION"));
}

// Relies on Qt's numbering, where network and proxy errors lie below ContentAccessDenied (201). A
// 404 (203) or a 500 (401) is therefore not a transport error, and post goes on to read its body.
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
    // A client passed in is not owned and must outlive the service; without one the service makes
    // and owns its own.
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

void QuenzorService::setDeadlineForTesting(std::optional<std::chrono::milliseconds> deadline)
{
    quenzorServiceDeadlineOverride = deadline;
}

QString QuenzorService::nextComId()
{
    // The counter keeps two ids apart even when both are made within the same microsecond.
    return QString::number(Clock::nowMicros()) + QLatin1Char('-') + QString::number(++m_requestCounter);
}

// Leaves the job and xml elements open; send closes them after adding its content. comId is
// written unescaped, which holds for the digits and hyphen that nextComId produces.
QString QuenzorService::jobHeader(const QString &sessionId, const QString &comId)
{
    return QStringLiteral("<Session>") + xmlText(sessionId) + QStringLiteral("</Session><job><xml xmlns=\"\" ComId=\"")
        + comId + QStringLiteral("\">");
}

QCoro::Task<Rows> QuenzorService::execute(QuenzorSession session, QString action, QString query, int page, Row fields,
                                          bool includeEmptyFields)
{
    QString fieldsXml;
    for (const auto &[key, value] : fields) {
        const QString trimmed = value.trimmed();
        // Blank fields are dropped before the name check, so a blank field with an unusable name
        // is skipped, not refused, unless includeEmptyFields is set.
        if (trimmed.isEmpty() && !includeEmptyFields) {
            continue;
        }
        // The key becomes a tag, which cannot be escaped the way a value can, so a bad name stops
        // the request before anything is sent.
        if (!isElementName(key)) {
            throw QuenzorException(quenzorInvalidRequestText, QStringLiteral("INVALID_REQUEST"));
        }
        fieldsXml += QLatin1Char('<') + key + QLatin1Char('>') + xmlText(trimmed) + QStringLiteral("</") + key
            + QLatin1Char('>');
    }
    // The same mapped name is sent and compared, so the special reading of fiscal status flags
    // goes with Fiscal.Query alone.
    const QString contract = contractAction(action);
    co_return co_await send(std::move(session), contract, std::move(query), page, std::move(fieldsXml),
                            contract == QLatin1String("Fiscal.Query"));
}

QCoro::Task<Rows> QuenzorService::query(QuenzorSession session, QString action, QString query, int page)
{
    co_return co_await send(std::move(session), contractAction(action), std::move(query), page, QString(), false);
}

QCoro::Task<Rows> QuenzorService::send(QuenzorSession session, QString action, QString query, int page,
                                       QString fieldsXml, bool fiscalStatus)
{
    // The limit of 150 counts UTF-16 units before trimming, so surrounding spaces count too.
    // Validating the action here matters because it enters the body unescaped.
    if (!validAction(action) || page < 0 || query.size() > 150 || session.company.trimmed().isEmpty()) {
        throw QuenzorException(quenzorInvalidRequestText, QStringLiteral("INVALID_REQUEST"));
    }
    // Too short a search returns no rows without contacting the server; to the caller it looks the
    // same as a search with no match.
    if (action == QLatin1String("Entity.Query") && !hasMinimumEntitySearch(query)) {
        co_return Rows();
    }
    // fieldsXml is finished markup, so it is appended as it stands; escaping it again would turn
    // its tags into text.
    const QString body = jobHeader(session.sessionId, nextComId()) + QStringLiteral("<Action>") + action
        + QStringLiteral("</Action><Version>1.0</Version><Query>") + xmlText(query.trimmed())
        + QStringLiteral("</Query><Page>") + QString::number(page) + QStringLiteral("</Page>") + fieldsXml
        + QStringLiteral("</xml></job>");
    const XmlDocument document = co_await post(QStringLiteral("JQ"), body);

    Rows result = rows(document, QStringLiteral("Empresa"));
    if (action == QLatin1String("Catalog.Read")) {
        result += rows(document, QStringLiteral("Empresa1"));
    } else if (action == QLatin1String("Admin")) {
        static const QRegularExpression numbered(QStringLiteral("^Empresa[0-9]+$"));
        // Collects each numbered name once, in order of first appearance. rows() already gathers
        // all elements of a name, so a repeated name would duplicate rows: with Empresa2,
        // Empresa1, Empresa2 in the reply, both Empresa2 rows come first, then Empresa1.
        QStringList names;
        for (const auto &element : document.elements()) {
            if (!names.contains(element.localName) && numbered.match(element.localName).hasMatch()) {
                names.append(element.localName);
            }
        }
        for (const QString &name : std::as_const(names)) {
            result += rows(document, name);
        }
    }
    // Runs after the tables are joined, so an error row in a numbered table also rejects the whole
    // reply.
    checkErrors(result, fiscalStatus);
    co_return result;
}

QCoro::Task<XmlDocument> QuenzorService::post(QString operation, QString body)
{
    const QString ns = QuenzorConfig::serviceNamespace();
    // Written straight as the UTF-8 bytes that are sent: no whole envelope as text first.
    const QByteArray name = operation.toUtf8();
    const QByteArray head = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                                              "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                                              "<soap:Body><")
        + name + QByteArrayLiteral(" xmlns=\"") + xmlText(ns).toUtf8() + QByteArrayLiteral("\">");
    const QByteArray tail = QByteArrayLiteral("</") + name + QByteArrayLiteral("></soap:Body></soap:Envelope>");
    QStringEncoder utf8(QStringConverter::Utf8);
    // requiredSpace is an upper bound for the encoded body, so the buffer may be too long until
    // the truncate below cuts it to the bytes written.
    QByteArray envelope(head.size() + utf8.requiredSpace(body.size()) + tail.size(), Qt::Uninitialized);
    char *end = std::copy(head.cbegin(), head.cend(), envelope.data());
    end = utf8.appendToBuffer(end, body);
    end = std::copy(tail.cbegin(), tail.cend(), end);
    envelope.truncate(end - envelope.constData());

    // Credentials and session ids travel in the body: never over plain HTTP.
    if (m_endpoint.scheme() != QLatin1String("https")) {
        throw quenzorConnectionError();
    }
    QNetworkRequest request(m_endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml; charset=utf-8"));
    // Namespace and operation are joined directly; a separator has to come from the namespace.
    request.setRawHeader("SOAPAction", (ns + operation).toUtf8());
    // Posted once only: a write must never be repeated behind the caller's back.
    std::unique_ptr<QNetworkReply, QScopedPointerDeleteLater> reply(
        OneShotBody::post(*m_client, request, std::move(envelope)));

    try {
        co_await Async::finishWithin(reply.get(), deadline());
    } catch (const Async::DeadlineExceeded &) {
        // A timeout leaves the outcome open: the server may still have carried out the job.
        throw QuenzorException(QStringLiteral("O servidor demorou a responder. Verifique a ligação e tente novamente."),
                               QStringLiteral("TIMEOUT"));
    }

    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (quenzorIsTransportError(reply->error()) || !statusAttribute.isValid()) {
        throw quenzorConnectionError();
    }
    const int status = statusAttribute.toInt();
    QByteArray bytes = reply->readAll();
    // Taken now because bytes is moved into the parser on the next statement.
    const qsizetype length = bytes.size();
    // A long reply is read on a worker; nothing of the service is touched there.
    auto parse = [bytes = std::move(bytes)] { return XmlDocument::parseUtf8(bytes); };
    QCoro::Task<std::optional<XmlDocument>> parsing = Async::offThread(length, std::move(parse));
    const std::optional<XmlDocument> document = co_await parsing;
    // An unreadable reply with status 200 counts as a connection failure; with another status it
    // falls through to the service error below.
    if (!document && status == 200) {
        throw quenzorConnectionError();
    }
    // The fault is read before the status is judged, since SOAP faults usually arrive with status
    // 500 and say more than the status does.
    if (document) {
        const int fault = document->firstElement(QStringLiteral("Fault"));
        if (fault >= 0) {
            throw faultError(*document, fault);
        }
    }
    if (status != 200) {
        throw QuenzorException(operation == QLatin1String("Access")
                                   ? QStringLiteral("Não foi possível entrar. Verifique os dados de acesso.")
                                   : QStringLiteral("O serviço não respondeu ao pedido. Tente novamente."),
                               QStringLiteral("SERVICE_ERROR"));
    }
    // document is set by now: without one, status 200 and all others have already thrown.
    co_return *document;
}
