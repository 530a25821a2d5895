// Service module, the service-order sheet of a repair (action "KIVO"): "Order.Read" gives
// the sheet's fields, taken from the repair, its customer and the company, with what
// "Order.Save" stored on the repair (under "Ordem"), so a saved order reads back the same
// after a restart.
#include "field_rule_words.h"
#include "handler_areas.h"
#include "handler_context.h"
#include "handler_registry.h"
#include "kivo_repair_document.h"
#include "png_tile.h"
#include "platform/field_rules.h"
#include "soap_reply.h"

#include <QDate>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace KivoOrderArea {
namespace {

const QString orderKey = QStringLiteral("Ordem");
// Used for the stamp in the rows sent to the client, and as the key saveOrder drops from the
// nested order object.
const QString stampKey = QStringLiteral("Alterado");

// The fields the sheet saves, in the order it sends them.
const QStringList savedFields{QStringLiteral("PrevisaoDiagnostico"), QStringLiteral("IMEI"),
                              QStringLiteral("EntradaBalcao"),       QStringLiteral("EntradaTransportadora"),
                              QStringLiteral("PinSIM"),              QStringLiteral("PadraoDesbloqueio"),
                              QStringLiteral("CondicoesVersao")};

// Gives the repair number the request names, after checking that it belongs to the caller's
// company. Both operations go through it, so the code after it can rely on the repair's row
// existing.
int orderRepair(const HandlerContext &context)
{
    bool ok = false;
    const QString id = context.field(QStringLiteral("Reparacao")).trimmed();
    const int number = id.toInt(&ok);
    // The parse result is tested first: for a text such as "abc" toInt gives 0 with ok false, and
    // the query is not run. The message quotes the text as sent, not the number.
    if (!ok || context.scalar(QStringLiteral("SELECT COUNT(*) FROM kivo_repairs WHERE company = ? AND number = ?"),
                              {context.company(), number})
                       .toInt()
                   == 0) {
        throw HandlerError(QStringLiteral("Erro_Reparacao"), QStringLiteral("A reparação %1 não existe.").arg(id));
    }
    return number;
}

// Reads the JSON kept beside the repair's columns. An empty or unreadable text gives an empty
// object, not an error, so readers fall back to their defaults.
QJsonObject repairRecord(const HandlerContext &context, int repair)
{
    const QString json = context
                             .scalar(QStringLiteral("SELECT record FROM kivo_repairs WHERE company = ? AND number = ?"),
                                     {context.company(), repair})
                             .toString();
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

// Shared by three places that must agree: the address written into the letterhead, the GET route,
// and the cut companyLogo makes in the path.
const QString logoPrefix = QStringLiteral("/kivo-logo/");

// The letterhead's picture is given by a relative address, which the client resolves against
// the address it speaks to.
QString companyHeader(const QString &code, const Fields &company)
{
    // Finds a column by name and escapes it for HTML in the same step, so values placed through it
    // cannot break the markup. A missing column gives an empty text.
    const auto value = [&company](const QString &key) {
        for (const auto &[name, text] : company) {
            if (name == key) {
                return text.toHtmlEscaped();
            }
        }
        return QString();
    };
    // Dropping the leading slash makes the address relative. The code is percent-encoded, so "A B"
    // gives "kivo-logo/A%20B.png", which companyLogo decodes again.
    const QString logo = logoPrefix.mid(1) + QString::fromLatin1(QUrl::toPercentEncoding(code)) + QStringLiteral(".png");
    return QStringLiteral("<p><img src=\"") + logo.toHtmlEscaped() + QStringLiteral("\" height=\"56\"></p><p><b>")
         + value(QStringLiteral("description")) + QStringLiteral("</b></p><p>")
         + value(QStringLiteral("address")) + QStringLiteral("</p><p>NIF ") + value(QStringLiteral("tax_id"))
         + QStringLiteral(" · Tel. ") + value(QStringLiteral("phone")) + QStringLiteral("</p>");
}

// Builds one row in layers, where a later layer replaces an earlier one: the database columns,
// then defaults and values from the repair's record, then what the sheet saved under "Ordem", and
// last the company's letterhead. Moving the saved layer up would let defaults cover saved values.
SoapReply readOrder(HandlerContext &context)
{
    const int repair = orderRepair(context);
    // The LEFT JOIN keeps a repair whose customer is not found, with COALESCE turning the missing
    // values into empty texts. TRIM strips leading and trailing commas and spaces from the
    // address, so "Rua A" without postal code and city stays "Rua A", and no customer at all gives
    // an empty text.
    const QList<Fields> rows = context.rows(
        QStringLiteral(
            "SELECT CAST(r.number AS TEXT) AS Reparacao, r.company AS Empresa, 'OS-' || r.number AS NumeroOrdem, "
            "r.started_at AS DataAbertura, r.due_on AS PrevisaoDiagnostico, COALESCE(e.tax_id, '') AS NIF, "
            "COALESCE(e.name, '') AS Nome, "
            "TRIM(COALESCE(e.address, '') || ', ' || COALESCE(e.postal_code, '') || ' ' || COALESCE(e.city, ''), ', ') "
            "AS Morada, COALESCE(e.phone, '') AS Contacto, COALESCE(e.email, '') AS Email, r.equipment AS Tipo, "
            "r.brand AS Marca, r.model AS Modelo, r.serial AS NumeroSerie "
            "FROM kivo_repairs r LEFT JOIN entities e ON e.company = r.company AND e.code = r.entity "
            "WHERE r.company = ? AND r.number = ?"),
        {context.company(), repair});
    Fields row = rows.value(0);
    const QJsonObject record = repairRecord(context, repair);
    const QJsonObject order = record.value(orderKey).toObject();
    // Replaces the value if the name is already in the row and appends it otherwise, so no name
    // appears twice and the last call wins.
    const auto put = [&row](const QString &name, const QString &value) {
        for (auto &[key, text] : row) {
            if (key == name) {
                text = value;
                return;
            }
        }
        row.append({name, value});
    };
    put(QStringLiteral("IMEI"), QString());
    put(QStringLiteral("Senha"), record.value(QStringLiteral("Desbloqueio")).toString());
    put(QStringLiteral("PinSIM"), QString());
    // "Carregador" stands in only when the record has no such text; an accessories field saved as
    // empty stays empty.
    put(QStringLiteral("Acessorios"), record.value(QStringLiteral("Acessorios")).toString(QStringLiteral("Carregador")));
    // The record keeps the condition as a list code; the sheet shows that code's description.
    put(QStringLiteral("EstadoGeral"), context
                                           .scalar(QStringLiteral("SELECT description FROM kivo_lists WHERE company = ? "
                                                                  "AND list = 'Condicao' AND code = ?"),
                                                   {context.company(), record.value(QStringLiteral("Condicao")).toString()})
                                           .toString());
    put(QStringLiteral("DescricaoCliente"), record.value(QStringLiteral("Observacoes")).toString());
    put(QStringLiteral("EntradaBalcao"), QStringLiteral("1"));
    put(QStringLiteral("EntradaTransportadora"), QStringLiteral("0"));
    put(QStringLiteral("PadraoDesbloqueio"), QString());
    for (const QString &name : savedFields) {
        // Tests that the key is present, not that it has text, so a field the user cleared reads
        // back empty instead of returning to its default.
        if (order.contains(name)) {
            put(name, order.value(name).toString());
        }
    }
    // The sheet's change stamp: a save that carries an older one is refused.
    put(stampKey, KivoRepairDocument::stampOf(record));
    // The condition as the sheet last described it, over the list's description.
    if (order.contains(QStringLiteral("EstadoGeral"))) {
        put(QStringLiteral("EstadoGeral"), order.value(QStringLiteral("EstadoGeral")).toString());
    }
    const Fields company = context
                               .rows(QStringLiteral("SELECT description, address, tax_id, phone FROM companies "
                                                    "WHERE code = ?"),
                                     {context.company()})
                               .value(0);
    // Taken by position: description must stay the first column of the query above. The letterhead
    // looks its columns up by name instead.
    put(QStringLiteral("NomeEmpresa"), company.value(0).second);
    put(QStringLiteral("CabecalhoEmpresa"), companyHeader(context.company(), company));
    put(QStringLiteral("RodapeEmpresa"),
        QStringLiteral("<p>Obrigado pela preferência. Guarde esta ordem para levantar o equipamento.</p>"));
    return SoapReply::jqRows({row});
}

// Every text the sheet sends within what the sheet and the repair form keep, the diagnosis a
// day that exists, the entry ticks "0" or "1": a value the sheet would refuse is refused here,
// named as the sheet labels it, before anything is stored.
void checkOrder(const HandlerContext &context)
{
    // A field without an entry here is reported under its own request name.
    static const QHash<QString, QString> labels{
        {QStringLiteral("Tipo"), QStringLiteral("Tipo")},
        {QStringLiteral("Marca"), QStringLiteral("Marca")},
        {QStringLiteral("Modelo"), QStringLiteral("Modelo")},
        {QStringLiteral("NumeroSerie"), QStringLiteral("Nº Série")},
        {QStringLiteral("IMEI"), QStringLiteral("IMEI")},
        {QStringLiteral("Senha"), QStringLiteral("Senha")},
        {QStringLiteral("PinSIM"), QStringLiteral("Pin SIM")},
        {QStringLiteral("Acessorios"), QStringLiteral("Acessórios")},
        {QStringLiteral("EstadoGeral"), QStringLiteral("Estado Geral")},
        {QStringLiteral("DescricaoCliente"), QStringLiteral("Descrição do Cliente")},
        {QStringLiteral("PadraoDesbloqueio"), QStringLiteral("Padrão de Desbloqueio")}};
    const auto refused = [](const QString &label, const QString &why) {
        return HandlerError(QStringLiteral("Erro_Valor"), QStringLiteral("%1: %2").arg(label, why));
    };
    for (const SoapNode &field : context.request().job.children) {
        const QString label = labels.value(field.name, field.name);
        // The limit is chosen by field name and applies to every child of the job, including ones
        // the sheet does not save.
        const FieldRules::Checked text = FieldRules::text(field.text, FieldRules::orderSheetTextLimit(field.name));
        if (!text.ok()) {
            throw refused(label, fieldRuleWords(text));
        }
    }
    const QString diagnosis = context.field(QStringLiteral("PrevisaoDiagnostico")).trimmed();
    // A blank passes because saveOrder then leaves the stored date alone. QDate::fromString
    // returns an invalid date for a day such as 30 February, so that is refused as well as a wrong
    // format.
    if (!diagnosis.isEmpty() && !QDate::fromString(diagnosis, QStringLiteral("yyyy-MM-dd")).isValid()) {
        throw refused(QStringLiteral("Previsão de diagnóstico"),
                      QStringLiteral("\"%1\" não é uma data que exista.").arg(diagnosis));
    }
    if (const FieldRules::Checked pattern = FieldRules::unlockPattern(context.field(QStringLiteral("PadraoDesbloqueio")));
        !pattern.ok()) {
        throw refused(labels.value(QStringLiteral("PadraoDesbloqueio")), fieldRuleWords(pattern));
    }
    // The empty text is among the choices so that a blank tick passes.
    const QStringList ticks{QString(), QStringLiteral("0"), QStringLiteral("1")};
    for (const QString &name : {QStringLiteral("EntradaBalcao"), QStringLiteral("EntradaTransportadora")}) {
        if (const FieldRules::Checked tick = FieldRules::choice(context.field(name).trimmed(), ticks); !tick.ok()) {
            throw refused(name == u"EntradaBalcao" ? QStringLiteral("Entrada ao balcão")
                                                   : QStringLiteral("Entrada por transportadora"),
                          fieldRuleWords(tick));
        }
    }
}

// The sheet's own fields, and the equipment's as the sheet shows them: what the sheet says is
// kept is kept. A blank diagnosis date leaves the stored one; a field not sent stays as it was.
SoapReply saveOrder(HandlerContext &context)
{
    // Runs before the first UPDATE, so a bad value in any field stops the save with the repair
    // unchanged.
    checkOrder(context);
    const int repair = orderRepair(context);
    const SoapNode &job = context.request().job;
    // The whole record is loaded because the last UPDATE writes the whole JSON text back: keys the
    // sheet knows nothing about survive only by being carried along here.
    QJsonObject record = repairRecord(context, repair);
    QJsonObject order = record.value(orderKey).toObject();
    // The sheet writes the repair's brand, model and notes too: its stamp is the repair's, so a
    // save made over the sheet or the repair as it was before another user's change is refused,
    // never laid over that later one. A save without a stamp is taken as it comes.
    KivoRepairDocument::requireStamp(
        context, record,
        QStringLiteral("A Ordem de Serviço ou a reparação foi alterada entretanto por outro utilizador: esta gravação "
                       "não foi feita. Abra a folha de novo para ver o que ficou guardado."));
    // The stamp in use is the one stampOf reads from the repair's record, so a copy inside the
    // order object is not kept.
    order.remove(stampKey);
    for (const QString &name : savedFields) {
        const QString value = context.field(name);
        // has() separates "not sent" from "sent empty": an unsent IMEI keeps its old value, while
        // one sent empty overwrites it. The diagnosis date is the exception, where a blank counts
        // as not sent.
        if (!job.has(name) || (name == QStringLiteral("PrevisaoDiagnostico") && value.trimmed().isEmpty())) {
            continue;
        }
        order.insert(name, value);
    }
    if (job.has(QStringLiteral("EstadoGeral"))) {
        // Kept as free text in the order object. The record's "Condicao" is left alone, since it
        // holds a list code and not a description.
        order.insert(QStringLiteral("EstadoGeral"), context.field(QStringLiteral("EstadoGeral")).trimmed());
    }
    // Pairs of sent name and record key. These values live in the repair's record itself, under
    // the same keys readOrder takes them from, so both directions must change together.
    const QList<std::pair<QString, QString>> recordFields{{QStringLiteral("Senha"), QStringLiteral("Desbloqueio")},
                                                          {QStringLiteral("Acessorios"), QStringLiteral("Acessorios")},
                                                          {QStringLiteral("DescricaoCliente"), QStringLiteral("Observacoes")}};
    for (const auto &[sent, kept] : recordFields) {
        if (job.has(sent)) {
            record.insert(kept, context.field(sent).trimmed());
        }
    }
    // The equipment's type comes first for a reason: its emptiness check below then throws before
    // any of these columns has been updated.
    const QList<std::pair<QString, QString>> columns{{QStringLiteral("Tipo"), QStringLiteral("equipment")},
                                                     {QStringLiteral("Marca"), QStringLiteral("brand")},
                                                     {QStringLiteral("Modelo"), QStringLiteral("model")},
                                                     {QStringLiteral("NumeroSerie"), QStringLiteral("serial")}};
    for (const auto &[sent, column] : columns) {
        const QString value = context.field(sent).trimmed();
        // Only a type that was sent empty is refused; a save that leaves the field out keeps the
        // stored type.
        if (sent == u"Tipo" && job.has(sent) && value.isEmpty()) {
            throw HandlerError(QStringLiteral("Erro_Reparacao"), QStringLiteral("Indique o tipo de equipamento."));
        }
        if (job.has(sent)) {
            // The column names are the fixed list above, never from the request.
            context.exec(QStringLiteral("UPDATE kivo_repairs SET %1 = ? WHERE company = ? AND number = ?").arg(column),
                         {value, context.company(), repair});
        }
    }
    // QJsonObject is a value, so the changes made to order reach the record only through this
    // insert. It and the new stamp must both be in place before the record is turned into text
    // below.
    record.insert(orderKey, order);
    record = KivoRepairDocument::stamped(context, record);
    context.exec(QStringLiteral("UPDATE kivo_repairs SET record = ? WHERE company = ? AND number = ?"),
                 {QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)), context.company(), repair});
    // Returns the new stamp, so the sheet can send it with its next save without reading the order
    // again.
    return SoapReply::jqRows(
        {Fields{{QStringLiteral("Reparacao"), QString::number(repair)}, {stampKey, KivoRepairDocument::stampOf(record)}}});
}

// GET /kivo-logo/<company>.png: the company's badge, without a session (a letterhead image).
SoapReply companyLogo(HandlerContext &context)
{
    // Cuts off a query string before the name is taken: "/kivo-logo/ABC.png?v=2" becomes
    // "/kivo-logo/ABC.png", and without the prefix "ABC.png".
    const QString path = QString::fromUtf8(context.request().path).section(QLatin1Char('?'), 0, 0);
    const QString file = path.mid(logoPrefix.size());
    // Tested on the still encoded name, so a slash that belongs to a company code has to arrive as
    // "%2F" to get through.
    if (!file.endsWith(QStringLiteral(".png")) || file.contains(QLatin1Char('/'))) {
        return SoapReply{404, "not found", "text/plain"};
    }
    // Removes the four characters of ".png" before decoding, leaving just the company code.
    const QString code = QUrl::fromPercentEncoding(file.chopped(4).toUtf8());
    const QList<Fields> found =
        context.rows(QStringLiteral("SELECT description FROM companies WHERE code = ?"), {code});
    if (found.isEmpty()) {
        return SoapReply{404, "not found", "text/plain"};
    }
    // The query selects a single column, so the first value of the first row is the company's
    // description, from which the picture is made.
    return SoapReply{200, companyPicture(TileColour{0x1f, 0x5f, 0xa8}, found[0][0].second), "image/png"};
}

} // namespace
} // namespace KivoOrderArea

void registerKivoOrderHandlers(HandlerRegistry &registry)
{
    using namespace KivoOrderArea;
    using Kind = HandlerRegistry::Kind;
    const QString jq = QStringLiteral("JQ");
    const QString kivo = QStringLiteral("KIVO");
    // Order.Read is registered as a read and Order.Save as a write; the kind has to match what the
    // handler does to the database.
    registry.addOperation(jq, kivo, QStringLiteral("Order.Read"), Kind::Read, readOrder);
    registry.addOperation(jq, kivo, QStringLiteral("Order.Save"), Kind::Write, saveOrder);
    // Registered under the prefix alone, so companyLogo has to work out the company from the rest
    // of the path.
    registry.addGet(logoPrefix, companyLogo);
}
