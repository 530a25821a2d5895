/*
 * Sends customer and value-list requests through the JQ operation and hands back the raw reply
 * text. The public operations settle the action name, the query and an optional block of record
 * fields, then meet in one private request step. That step translates the legacy action name,
 * picks the request id, builds the envelope and posts it. Names that become tags are checked while
 * values are escaped, so the field block can enter the envelope as finished XML.
 */
#include "pos/protocol/pos_jq_entity_service.h"

#include "core/client/quenzor_config.h"
#include "core/client/quenzor_service.h"
#include "pos/protocol/pos_service.h"
#include "pos/protocol/shared_functions.h"

#include <QHash>

namespace {
const QHash<QString, QString> &posJqActionMap()
{
    // Keys carry no "Soap_Jq." prefix, because jqAction removes it before the lookup. Two legacy
    // names may share one action, as Ver_Moradas and Ver_Maps do.
    static const QHash<QString, QString> map{
        {QStringLiteral("Ver_Entidades"), QStringLiteral("Entity.Query")},
        {QStringLiteral("Ver_Entidade_Completa_a_0"), QStringLiteral("Entity.Read")},
        {QStringLiteral("Criar_Entidade"), QStringLiteral("Entity.Create")},
        {QStringLiteral("Alterar_Entidade"), QStringLiteral("Entity.Update")},
        {QStringLiteral("Ver_Ivas_Empresa"), QStringLiteral("Lookup.Vat")},
        {QStringLiteral("Ver_Prazos_Pagamento"), QStringLiteral("Lookup.PaymentTerm")},
        {QStringLiteral("Ver_Paises"), QStringLiteral("Lookup.Country")},
        {QStringLiteral("Ver_Actividades"), QStringLiteral("Lookup.Activity")},
        {QStringLiteral("Ver_Estados"), QStringLiteral("Lookup.State")},
        {QStringLiteral("Ver_Municipios"), QStringLiteral("Lookup.City")},
        {QStringLiteral("Ver_Tipos_Contacto"), QStringLiteral("Lookup.ContactType")},
        {QStringLiteral("Ver_Tipos_Entidade"), QStringLiteral("Lookup.EntityType")},
        {QStringLiteral("Ver_Tipos_Preco"), QStringLiteral("Lookup.PriceType")},
        {QStringLiteral("Ver_Marcas"), QStringLiteral("Lookup.Brand")},
        {QStringLiteral("Ver_Modelos"), QStringLiteral("Lookup.Model")},
        {QStringLiteral("Ver_Variaveis_Disponiveis"), QStringLiteral("Lookup.Variable")},
        {QStringLiteral("Ver_Vendedores"), QStringLiteral("Lookup.Seller")},
        {QStringLiteral("Ver_Armazens"), QStringLiteral("Lookup.Warehouse")},
        {QStringLiteral("Ver_Contactos"), QStringLiteral("Entity.Contact.Query")},
        {QStringLiteral("Ver_Moradas"), QStringLiteral("Entity.Address.Query")},
        {QStringLiteral("Ver_Ficheiros"), QStringLiteral("Entity.File.Query")},
        {QStringLiteral("Ver_Maps"), QStringLiteral("Entity.Address.Query")},
    };
    return map;
}

const QString posJqLegacyPrefix = QStringLiteral("Soap_Jq.");
// Kept as a constant because readLookup both assigns this name and compares with it to decide
// whether a state belongs in the query.
const QString posJqCityList = QStringLiteral("Soap_Jq.Ver_Municipios");
} // namespace

QString PosJqEntityService::jqAction(const QString &name)
{
    // "Soap_Jq.Ver_Paises" and "Ver_Paises" both give "Lookup.Country". A current name such as
    // "Entity.Read" is not a key and comes back unchanged; an unknown prefixed name comes back
    // without its prefix. The comparison is case-sensitive.
    QString rest = name.trimmed();
    if (rest.startsWith(posJqLegacyPrefix)) {
        rest = rest.mid(posJqLegacyPrefix.size());
    }
    return posJqActionMap().value(rest, rest);
}

bool PosJqEntityService::isFieldName(const QString &name)
{
    // The empty test must come first, since at(0) needs a character. A leading digit is refused
    // because an XML element name cannot start with one.
    if (name.isEmpty() || (name.at(0) >= u'0' && name.at(0) <= u'9')) {
        return false;
    }
    for (const QChar c : name) {
        const bool ok = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
        if (!ok) {
            return false;
        }
    }
    return true;
}

QString PosJqEntityService::recordFieldsXml(const Row &fields)
{
    QString out = QStringLiteral("<EntidadeFicha>");
    for (const auto &[name, value] : fields) {
        const QString trimmed = value.trimmed();
        // The name goes into the tags unescaped, which holds only because isFieldName limits it to
        // ASCII letters, digits and underscores. A blank value leaves its element out instead of
        // sending an empty one.
        if (isFieldName(name) && !trimmed.isEmpty()) {
            out += QLatin1Char('<') + name + QLatin1Char('>') + QuenzorService::xmlText(trimmed) + QStringLiteral("</")
                + name + QLatin1Char('>');
        }
    }
    return out + QStringLiteral("</EntidadeFicha>");
}

QString PosJqEntityService::soapAction()
{
    return QuenzorConfig::serviceNamespace() + QStringLiteral("JQ");
}

QString PosJqEntityService::envelope(const QString &sessionId, const QString &comId, const QString &action,
                                     const QString &query, const QString &extra)
{
    // The `extra` text is inserted as it is and must already be well-formed XML; the other
    // arguments are escaped here. The empty xmlns on the inner element takes Action, Query and the
    // field block out of the service namespace. The page is fixed at 0.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                          "<soap:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                          "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                          "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                          "<soap:Body><JQ xmlns=\"")
        + QuenzorService::xmlText(QuenzorConfig::serviceNamespace()) + QStringLiteral("\"><Session>")
        + QuenzorService::xmlText(sessionId) + QStringLiteral("</Session><job><xml xmlns=\"\" ComId=\"")
        + QuenzorService::xmlText(comId) + QStringLiteral("\"><Action>") + QuenzorService::xmlText(action)
        + QStringLiteral("</Action><Version>1.0</Version><Query>") + QuenzorService::xmlText(query.trimmed())
        + QStringLiteral("</Query><Page>0</Page>") + extra
        + QStringLiteral("</xml></job></JQ></soap:Body></soap:Envelope>");
}

QCoro::Task<std::optional<QString>> PosJqEntityService::request(QString actionName, GlobalData session, QString query,
                                                                QString extra, QString comId)
{
    // A given id is used unchanged, so a repeated save reaches the back end under the same request
    // id as before; otherwise each call gets a new one.
    const QString id = comId.isEmpty() ? PosService::newComId(session) : comId;
    const QString text = envelope(session.sessao, id, jqAction(actionName), query, extra);
    co_return co_await SharedFunctions::soapPost(soapAction(), text, PosService::apiOverride(session));
}

QCoro::Task<std::optional<QString>> PosJqEntityService::searchEntities(GlobalData session, QString query)
{
    co_return co_await request(QStringLiteral("Soap_Jq.Ver_Entidades"), std::move(session), std::move(query));
}

QCoro::Task<std::optional<QString>> PosJqEntityService::readEntityDetail(GlobalData session, QString entityCode)
{
    co_return co_await request(QStringLiteral("Soap_Jq.Ver_Entidade_Completa_a_0"), std::move(session),
                               std::move(entityCode));
}

QCoro::Task<std::optional<QString>> PosJqEntityService::saveEntityValues(bool isNew, GlobalData session, Row fields,
                                                                         QString comId)
{
    const QString action = isNew ? QStringLiteral("Soap_Jq.Criar_Entidade") : QStringLiteral("Soap_Jq.Alterar_Entidade");
    // Stays empty for a new record, which has no code to name yet. For an update, a blank Entidade
    // with Codigo "C10" sends "C10".
    QString query;
    if (!isNew) {
        // A blank Entidade must not send an update that names no record.
        query = fields.firstNonBlank({QStringLiteral("Entidade"), QStringLiteral("Codigo")});
    }
    co_return co_await request(action, std::move(session), query.trimmed(), recordFieldsXml(fields), std::move(comId));
}

QCoro::Task<std::optional<QString>> PosJqEntityService::execute(QString actionName, GlobalData session, QString query,
                                                                Row fields)
{
    QString block = recordFieldsXml(fields);
    // This literal must equal what recordFieldsXml returns when no field qualifies. If the wrapper
    // element is changed there, it has to change here too, or empty blocks will be sent.
    if (block == QStringLiteral("<EntidadeFicha></EntidadeFicha>")) {
        block.clear(); // no field qualifies: no block at all
    }
    // Named, not a conditional expression: g++ 12 destroys such a temporary in a co_await twice.
    co_return co_await request(std::move(actionName), std::move(session), std::move(query), block);
}

QCoro::Task<std::optional<QString>> PosJqEntityService::readLookup(QString listName, GlobalData session, QString query,
                                                                   std::optional<QString> state)
{
    QString name = listName;
    // The four short names become legacy names; any other name is left alone and translated later
    // by jqAction.
    if (listName == u"ReadCountry") {
        name = QStringLiteral("Soap_Jq.Ver_Paises");
    } else if (listName == u"ReadActivity") {
        name = QStringLiteral("Soap_Jq.Ver_Actividades");
    } else if (listName == u"ReadState") {
        name = QStringLiteral("Soap_Jq.Ver_Estados");
    } else if (listName == u"ReadCity") {
        name = posJqCityList;
    }
    QString sent = query;
    // With query " Lis " and state "11" the text sent is "Lis|11". A state that is present but
    // blank still adds the bar, giving "Lis|". For other lists the state is ignored.
    if (name == posJqCityList && state) {
        sent = query.trimmed() + QLatin1Char('|') + state->trimmed();
    }
    co_return co_await request(name, std::move(session), sent);
}
