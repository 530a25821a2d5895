/*
 * Asks the back end for point-of-sale data without interpreting the answers. Each method turns its
 * arguments into an action, a version, a query text and at times further elements, hands them to
 * sendRequest and returns the optional reply as it came. Several methods share an action and
 * differ in version or query, so those literals decide what is asked for. getDocumentEmailPayload
 * is the one method with an input check of its own.
 */
#include "pos/protocol/pos_service.h"

#include "platform/argument_error.h"
#include "pos/protocol/pos_document_reference.h"

QCoro::Task<std::optional<QString>> PosService::getPosConfig(GlobalData session)
{
    co_return co_await sendRequest(std::move(session), QStringLiteral("POS.Config"), QStringLiteral("1.0"), QString());
}

QCoro::Task<std::optional<QString>> PosService::getMesasAbertas(GlobalData session)
{
    // getHistoricoUltimos50 sends the same action and query and differs only by version 0.2, so
    // changing the version here would change which request is made.
    co_return co_await sendRequest(std::move(session), QStringLiteral("POS.Get"), QStringLiteral("0.1"), QStringLiteral("%"));
}

QCoro::Task<std::optional<QString>> PosService::getMesaTalao(GlobalData session, QString table, bool cardTerminal)
{
    // The leading minus sets a table query apart from the bare ticket that getTalaoCompleto sends
    // under the same action.
    const QString query = QLatin1Char('-') + formatMesa(table);
    // No conditional expression inside a co_await: g++ 12 destroys its temporary twice.
    const QString version = cardTerminal ? QStringLiteral("0.3") : QStringLiteral("0.1");
    co_return co_await sendRequest(std::move(session), QStringLiteral("POS.Get"), version, query);
}

QCoro::Task<std::optional<QString>> PosService::getTalaoCompleto(GlobalData session, QString ticket, QString version)
{
    // The caller picks the version, and the ticket goes out as given, without trimming.
    co_return co_await sendRequest(std::move(session), QStringLiteral("POS.Get"), version, ticket);
}

QCoro::Task<std::optional<QString>> PosService::getHistoricoUltimos50(GlobalData session)
{
    co_return co_await sendRequest(std::move(session), QStringLiteral("POS.Get"), QStringLiteral("0.2"), QStringLiteral("%"));
}

QCoro::Task<std::optional<QString>> PosService::getMesaLinhas(GlobalData session, QString table)
{
    PosElements further;
    // The table goes in an element of its own and the query stays empty, unlike getMesaTalao,
    // which puts the table in the query.
    further.append({QStringLiteral("Table"), formatMesa(table)});
    co_return co_await sendRequest(std::move(session), QStringLiteral("POS.Lines"), QStringLiteral("1.0"), QString(),
                            further);
}

QCoro::Task<std::optional<QString>> PosService::getPosTables(GlobalData session)
{
    co_return co_await sendRequest(std::move(session), QStringLiteral("POS.Tables"), QStringLiteral("1.0"),
                            QStringLiteral("%"));
}

QCoro::Task<std::optional<QString>> PosService::searchProdutos(GlobalData session, QString customerEntity,
                                                               QString search)
{
    const QString trimmedEntity = customerEntity.trimmed();
    // A blank customer is sent as 0, while " 15 " becomes 15. Reference stays empty below, since
    // the search text travels as the query.
    const QString entity = trimmedEntity.isEmpty() ? QStringLiteral("0") : trimmedEntity;
    PosElements further;
    further.append({QStringLiteral("Entity"), entity});
    further.append({QStringLiteral("Reference"), QString()});
    co_return co_await sendRequest(std::move(session), QStringLiteral("POS.ReadProduct"), QStringLiteral("2.0"),
                            search.trimmed(), further);
}

QCoro::Task<std::optional<QString>> PosService::getPosReport(GlobalData session, QString reportQuery)
{
    co_return co_await sendRequest(std::move(session), QStringLiteral("Pos.Report"), QStringLiteral("1.0"), reportQuery);
}

QCoro::Task<std::optional<QString>> PosService::readEntityDetail(GlobalData session, QString entityCode)
{
    // Version 1.0 goes with an entity code; searchParties sends the same action as version 2.0
    // with free search text.
    co_return co_await sendRequest(std::move(session), QStringLiteral("ReadEntity"), QStringLiteral("1.0"),
                            entityCode.trimmed());
}

QCoro::Task<std::optional<QString>> PosService::searchParties(GlobalData session, QString search)
{
    co_return co_await sendRequest(std::move(session), QStringLiteral("ReadEntity"), QStringLiteral("2.0"), search.trimmed());
}

QCoro::Task<std::optional<QString>> PosService::readEntityAddresses(GlobalData session, QString entityCode)
{
    PosElements further;
    further.append({QStringLiteral("Entity"), entityCode.trimmed()});
    co_return co_await sendRequest(std::move(session), QStringLiteral("ReadAddress"), QStringLiteral("2.0"), QString(),
                            further);
}

QCoro::Task<std::optional<QString>> PosService::getDocumentEmailPayload(GlobalData session, QString documentId,
                                                                        QString languageCode)
{
    // A reference that cannot be normalized throws before any request is made. The normalized
    // form, not the caller's text, is then sent both as Document and as the query.
    const std::optional<QString> id = PosDocumentReference::normalizeInternalId(documentId);
    if (!id) {
        throw ArgumentError(QStringLiteral("O envio por email exige o ID interno numérico do talão."),
                            QStringLiteral("documentId"), documentId);
    }
    // A blank language code falls back to the session's lingua, which must be read here, before
    // the session is moved into the request.
    const QString language = languageCode.trimmed().isEmpty() ? session.lingua : languageCode.trimmed();
    PosElements further;
    further.append({QStringLiteral("Document"), *id});
    further.append({QStringLiteral("Codigo_Lingua"), language});
    co_return co_await sendRequest(std::move(session), QStringLiteral("ReadDocumentEmailPayload"), QStringLiteral("1.0"), *id,
                            further);
}

QCoro::Task<std::optional<QString>> PosService::searchDocumentEmailsByVat(GlobalData session, QString taxId)
{
    // Trimmed once and used twice, so the element and the query hold the same text.
    const QString vat = taxId.trimmed();
    PosElements further;
    further.append({QStringLiteral("VatNumber"), vat});
    co_return co_await sendRequest(std::move(session), QStringLiteral("POS.Email.Candidates"), QStringLiteral("1.0"), vat,
                            further);
}

QCoro::Task<std::optional<QString>> PosService::getIvaResumo(GlobalData session, QString ticket)
{
    // The ticket is the whole query, sent as given and with no further elements.
    co_return co_await sendRequest(std::move(session), QStringLiteral("Pos.IVA"), QStringLiteral("1.0"), ticket);
}
