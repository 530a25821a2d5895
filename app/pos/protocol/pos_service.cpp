/*
 * Builds the envelopes of the Mob operation and posts them to the session's endpoint. An envelope
 * is a head, the escaped elements in list order and a tail; a standard request adds Action,
 * Version and Query in front of the caller's elements and takes a fresh identifier. The identifier
 * counter is shared by the whole process and is atomic, so concurrent callers each get their own
 * step.
 */
#include "pos/protocol/pos_service.h"

#include "core/client/quenzor_config.h"
#include "core/client/quenzor_service.h"
#include "core/errors/keyed_error.h"
#include "platform/errors/format_error.h"
#include "platform/seams.h"
#include "pos/protocol/shared_functions.h"

#include <QDateTime>

#include <atomic>

namespace {
// Raised before each identifier; only its value modulo 1000 is ever used.
std::atomic<quint64> posServiceComIdCounter{0};

const QString posServiceSoapPrefix = QStringLiteral("xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"");
} // namespace

QString PosService::newComId(const GlobalData &session)
{
    QString sessionPart;
    // Punctuation is dropped before the cut to 12 characters, so "ab-12" counts as "ab12" and the
    // identifier stays plain ASCII.
    for (const QChar c : session.sessao) {
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) {
            sessionPart.append(c);
        }
    }
    if (sessionPart.size() > 12) {
        sessionPart = sessionPart.right(12);
    }
    if (sessionPart.isEmpty()) {
        sessionPart = QStringLiteral("0");
    }

    const qint64 micros = Clock::nowMicros();
    // Rounds down for times before the epoch too, because C++ division rounds towards zero. With
    // micros = -1 this gives second -1 and fraction 999999, where plain division would give second
    // 0 and fraction -1.
    const qint64 wholeSeconds = micros >= 0 ? micros / 1000000 : (micros - 999999) / 1000000;
    const qint64 fraction = micros - wholeSeconds * 1000000;
    const QDateTime local = QDateTime::fromSecsSinceEpoch(wholeSeconds);
    // fetch_add returns the old value, hence the extra 1: the first identifier ends in 001 and the
    // thousandth in 000. Identifiers made within the same microsecond differ by this part.
    const quint64 counter = (posServiceComIdCounter.fetch_add(1) + 1) % 1000;

    // Both numbers are zero-padded to a fixed width, so fraction 42 and counter 7 end the
    // identifier with "000042007". The whole is 24 to 35 characters long, depending on the session
    // part.
    return sessionPart + local.toString(QStringLiteral("yyyyMMddHHmmss"))
        + QStringLiteral("%1").arg(fraction, 6, 10, QLatin1Char('0'))
        + QStringLiteral("%1").arg(counter, 3, 10, QLatin1Char('0'));
}

std::optional<QUrl> PosService::apiOverride(const GlobalData &session)
{
    const QString text = session.apiUrl.trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    // An unusable text gives nothing too: the transport then uses the configured endpoint.
    return SharedFunctions::normalizeApiUri(text);
}

QString PosService::formatMesa(const QString &table)
{
    const QString trimmed = table.trimmed();
    // Six digits at most keep the value within 999999, so toInt below cannot overflow. Leading
    // zeros count towards the length; "007" gives "7" and "000" gives "0".
    bool digitsOnly = !trimmed.isEmpty() && trimmed.size() <= 6;
    for (const QChar c : trimmed) {
        digitsOnly = digitsOnly && c >= u'0' && c <= u'9';
    }
    if (!digitsOnly) {
        throw KeyedError<FormatError>(QStringLiteral("tableCommandRange"));
    }
    return QString::number(trimmed.toInt());
}

QString PosService::soapAction()
{
    return QuenzorConfig::serviceNamespace() + QStringLiteral("Mob");
}

// Only the value is escaped, so `name` must already be a valid element name.
QString PosService::element(const QString &name, const QString &value)
{
    return QLatin1Char('<') + name + QLatin1Char('>') + QuenzorService::xmlText(value) + QStringLiteral("</") + name
        + QLatin1Char('>');
}

// Leaves Envelope, Body, Mob, job and xml open, so envelopeTail has to follow the content. The
// inner element does not reset the namespace, so elements placed in it belong to the service
// namespace.
QString PosService::envelopeHead(bool fullForm, const QString &sessionId, const QString &comId)
{
    QString out;
    if (fullForm) {
        out = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                             "<soap:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                             "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" ")
            + posServiceSoapPrefix + QLatin1Char('>');
    } else {
        out = QStringLiteral("<soap:Envelope ") + posServiceSoapPrefix + QLatin1Char('>');
    }
    return out + QStringLiteral("<soap:Body><Mob xmlns=\"") + QuenzorService::xmlText(QuenzorConfig::serviceNamespace())
        + QStringLiteral("\">") + element(QStringLiteral("Session"), sessionId) + QStringLiteral("<job><xml ComId=\"")
        + QuenzorService::xmlText(comId) + QStringLiteral("\">");
}

QString PosService::envelopeTail()
{
    return QStringLiteral("</xml></job></Mob></soap:Body></soap:Envelope>");
}

QString PosService::fullEnvelope(const QString &sessionId, const QString &comId, const PosElements &elements)
{
    QString out = envelopeHead(true, sessionId, comId);
    for (const auto &[name, value] : elements) {
        out += element(name, value);
    }
    return out + envelopeTail();
}

QString PosService::shortEnvelope(const QString &sessionId, const QString &comId, const PosElements &elements)
{
    QString out = envelopeHead(false, sessionId, comId);
    for (const auto &[name, value] : elements) {
        out += element(name, value);
    }
    return out + envelopeTail();
}

QCoro::Task<std::optional<QString>> PosService::post(GlobalData session, QString envelope,
                                                     std::optional<std::chrono::milliseconds> timeout)
{
    // The session is a by-value parameter and lives in the coroutine frame, so it outlasts the
    // wait whatever the caller does with its own copy.
    co_return co_await SharedFunctions::soapPost(soapAction(), std::move(envelope), apiOverride(session), timeout);
}

QCoro::Task<std::optional<QString>> PosService::sendRequest(GlobalData session, QString action, QString version,
                                                     QString query, PosElements further)
{
    // Built by appending: g++ 12 rejects braced lists of pairs inside coroutines.
    PosElements elements;
    elements.append({QStringLiteral("Action"), action});
    elements.append({QStringLiteral("Version"), version});
    elements.append({QStringLiteral("Query"), query});
    elements += further;
    // The envelope must be finished before the session is moved into post, because both the
    // session id and the identifier are read from it. Calling again makes a new identifier, so it
    // is not a repeat of the same request.
    const QString envelope = fullEnvelope(session.sessao, newComId(session), elements);
    co_return co_await post(std::move(session), envelope);
}
