/*
 * Reads or registers the name and phone held for a card through the POS.Command action. Both
 * public calls go through request, which checks the lengths, normalizes the card, builds an
 * envelope under a new request id and posts it. parseResponse then accepts the reply only if it
 * holds a single PosCommand element that echoes the id, operation and card. Refusals raised here
 * are KeyedError<FormatError>, whose key tells the cases apart.
 */
#include "pos/protocol/pos_command_service.h"

#include "core/errors/keyed_error.h"
#include "platform/errors/format_error.h"
#include "pos/protocol/pos_contract_inspector.h"
#include "pos/protocol/pos_service.h"
#include "pos/protocol/pos_temporary_service.h"

namespace {
// Limit for name and for phone, counted in QString's UTF-16 units after trimming: 50 passes, 51 is
// refused.
constexpr qsizetype posCommandMaxLength = 50;
} // namespace

PosCommandRegistration PosCommandService::parseResponse(const QString &reply, const QString &requestId,
                                                        const QString &cardNumber, const QString &operation)
{
    // A missing reply also lands here, because request turns it into an empty string.
    if (reply.trimmed().isEmpty()) {
        throw KeyedError<FormatError>(QStringLiteral("commandRegistrationNoReply"));
    }
    const QList<PosContractElement> found = PosContractInspector::collect(
        reply, QStringLiteral("PosCommand"),
        {QStringLiteral("Resposta POS.Command inválida."), QStringLiteral("commandRegistrationRefused")});
    // No element and several elements are refused alike, since neither gives one clear answer.
    if (found.size() != 1) {
        throw KeyedError<FormatError>(QStringLiteral("commandRegistrationUnsupported"));
    }
    const PosContractElement &command = found.constFirst();
    // Ties the reply to this very request. cardNumber must be the normalized card that was sent,
    // or a good reply would be refused as a mismatch.
    if (command.childText(QStringLiteral("Command_Contract")) != u"1"
        || command.childText(QStringLiteral("Status")) != u"OK"
        || command.childText(QStringLiteral("ComId")) != requestId
        || command.childText(QStringLiteral("Operation")) != operation
        || command.childText(QStringLiteral("Table")) != cardNumber) {
        throw KeyedError<FormatError>(QStringLiteral("commandRegistrationMismatch"));
    }
    // A registration counts only when the reply also carries a Talao; a Read is accepted without
    // one.
    if (operation == u"Register" && command.childText(QStringLiteral("Talao")).isEmpty()) {
        throw KeyedError<FormatError>(QStringLiteral("commandTicketNotConfirmed"));
    }
    return PosCommandRegistration{command.childText(QStringLiteral("Name")), command.childText(QStringLiteral("Phone"))};
}

QCoro::Task<PosCommandRegistration> PosCommandService::request(GlobalData session, QString operation,
                                                               QString cardNumber, QString name, QString phone)
{
    const QString trimmedName = name.trimmed();
    const QString trimmedPhone = phone.trimmed();
    // Checked first, so an overlong value fails before an id is drawn or anything is sent.
    if (trimmedName.size() > posCommandMaxLength || trimmedPhone.size() > posCommandMaxLength) {
        throw KeyedError<FormatError>(QStringLiteral("commandNamePhoneTooLong"));
    }
    const QString card = PosTemporaryService::normalizeTable(cardNumber);
    // The same id goes into the envelope, its RequestId element and the check in parseResponse.
    // The envelope is built once, so postWithSingleRetry is handed a finished text with this id in
    // it.
    const QString requestId = PosService::newComId(session);
    QList<std::pair<QString, QString>> elements;
    elements.append({QStringLiteral("Action"), QStringLiteral("POS.Command")});
    elements.append({QStringLiteral("Version"), QStringLiteral("1.0")});
    elements.append({QStringLiteral("Query"), operation});
    elements.append({QStringLiteral("Table"), card});
    elements.append({QStringLiteral("Name"), trimmedName});
    elements.append({QStringLiteral("Phone"), trimmedPhone});
    elements.append({QStringLiteral("RequestId"), requestId});
    const QString envelope = PosTemporaryService::contractEnvelope(session.sessao, requestId, elements);
    const PosTemporaryService::Sender sender = PosTemporaryService::senderFor(session);
    const std::optional<QString> reply = co_await PosTemporaryService::postWithSingleRetry(envelope, sender);
    const QString text = reply.value_or(QString());
    co_return parseResponse(text, requestId, card, operation);
}

QCoro::Task<PosCommandRegistration> PosCommandService::read(GlobalData session, QString cardNumber)
{
    // The empty name and phone are still sent as elements; a Read takes both values from the
    // reply.
    co_return co_await request(std::move(session), QStringLiteral("Read"), std::move(cardNumber), QString(), QString());
}

QCoro::Task<PosCommandRegistration> PosCommandService::registerCard(GlobalData session, QString cardNumber,
                                                                    QString name, QString phone)
{
    co_return co_await request(std::move(session), QStringLiteral("Register"), std::move(cardNumber), std::move(name),
                               std::move(phone));
}
