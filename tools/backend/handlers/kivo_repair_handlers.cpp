// Service module, one repair (action "KIVO"): the repair's own row, its sections, and the
// writes of the repair screen. Every write is stored on the repair, so it shows in the
// next read and after a restart; the commands also leave a done action behind.
#include "handler_areas.h"
#include "handler_context.h"
#include "handler_registry.h"
#include "field_rule_words.h"
#include "kivo_input_rules.h"
#include "kivo_repair_document.h"
#include "kivo_repair_lines.h"
#include "platform/field_rules.h"
#include "soap_reply.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

namespace KivoRepairArea {
namespace {

using namespace KivoRepairLines;

// The day fills the first ten characters and the time follows. Code below depends on that when it
// takes left(10) for the day and mid(10) for the space and the time.
const QString stampFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// The state of a repair handed back to its customer.
const QString deliveredState = QStringLiteral("ENG");

QString now()
{
    return QDateTime::currentDateTime().toString(stampFormat);
}

// The repair a request names (Reparacao, else KIVO) when the company has it.
int repairOf(const HandlerContext &context)
{
    // Reparacao wins when both fields are sent; a blank one counts as not sent.
    QString id = context.field(QStringLiteral("Reparacao")).trimmed();
    if (id.isEmpty()) {
        id = context.field(QStringLiteral("KIVO")).trimmed();
    }
    bool ok = false;
    const int number = id.toInt(&ok);
    // Text that is not a number, such as "12a", is refused without a query. Handlers call this
    // first, so what follows them can rely on the repair's row being there.
    if (!ok || context.scalar(QStringLiteral("SELECT COUNT(*) FROM kivo_repairs WHERE company = ? AND number = ?"),
                              {context.company(), number})
                       .toInt()
                   == 0) {
        throw HandlerError(QStringLiteral("Erro_Reparacao"), QStringLiteral("A reparação %1 não existe.").arg(id));
    }
    return number;
}

// Text of spaces alone counts as missing, and the caller gets the trimmed text. The label is
// placed in "Indique %1.", so it has to bring its article: "o estado" gives "Indique o estado."
QString required(const HandlerContext &context, const QString &name, const QString &label)
{
    const QString text = context.field(name).trimmed();
    if (text.isEmpty()) {
        throw HandlerError(QStringLiteral("Erro_Reparacao"), QStringLiteral("Indique %1.").arg(label));
    }
    return text;
}

// Replaces the whole stored record, so the object passed in must start from the stored one; a
// record built from nothing would lose the document number and every form field. It sets no stamp
// either: callers pass the record through stamped first.
void storeRecord(const HandlerContext &context, int repair, const QJsonObject &record)
{
    context.exec(QStringLiteral("UPDATE kivo_repairs SET record = ? WHERE company = ? AND number = ?"),
                 {QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)), context.company(), repair});
}

// The description of a state; refuses a code the company does not know.
QString stateDescription(const HandlerContext &context, const QString &code)
{
    const QVariant description = context.scalar(
        QStringLiteral("SELECT description FROM kivo_lists WHERE company = ? AND list = 'Estado' AND code = ?"),
        {context.company(), code});
    // Only a missing row refuses the code; a state whose description is an empty text is still
    // accepted.
    if (!description.isValid()) {
        throw HandlerError(QStringLiteral("Erro_Reparacao"), QStringLiteral("O estado %1 não existe.").arg(code));
    }
    return description.toString();
}

// Handing a repair over ("Entregue") needs its document issued first.
void requireDocumentToDeliver(const HandlerContext &context, int repair, const QString &state)
{
    // Other states pass without the record being read, because the state is compared first.
    if (state == deliveredState && KivoRepairDocument::issuedFor(context, repair).isEmpty()) {
        throw HandlerError(QStringLiteral("Erro_Reparacao"),
                           QStringLiteral("Para entregar a reparação, emita primeiro o seu documento (Criar documento)."));
    }
}

// The repair's full row: the stored columns, then the fields of its forms.
Fields repairRow(const HandlerContext &context, int repair)
{
    // The LEFT JOINs keep the repair in the result when its customer or its state is not listed:
    // the name is then empty and the state's code stands in for its description.
    const QList<Fields> rows = context.rows(
        QStringLiteral("SELECT CAST(r.number AS TEXT) AS Reparacao, CAST(r.number AS TEXT) AS KIVO, "
                       "r.company AS Empresa, r.entity AS Entidade, COALESCE(e.name, '') AS Nome, "
                       "r.equipment AS Descricao, r.brand AS Marca, r.model AS Modelo, r.serial AS Serie, "
                       "r.state AS Estado, COALESCE(s.description, r.state) AS Descricao_Estado, "
                       "r.started_at AS Data_Inicio, r.due_on AS Data_Fim "
                       "FROM kivo_repairs r LEFT JOIN entities e ON e.company = r.company AND e.code = r.entity "
                       "LEFT JOIN kivo_lists s ON s.company = r.company AND s.list = 'Estado' AND s.code = r.state "
                       "WHERE r.company = ? AND r.number = ?"),
        {context.company(), repair});
    Fields row = rows.value(0);
    const QJsonObject record = KivoRepairDocument::repairRecord(context, repair);
    // These fields live only in the JSON record. One that was never saved still appears in the
    // row, with an empty text, so the reply has the same fields for every repair.
    static const QStringList formFields{
        QStringLiteral("Codigo_MM"), QStringLiteral("SLA"),         QStringLiteral("Condicao"),
        QStringLiteral("Orcamento"), QStringLiteral("Urgente"),     QStringLiteral("Garantia"),
        QStringLiteral("GarantiaProva"), QStringLiteral("Posicao"), QStringLiteral("Tecnico"),
        QStringLiteral("Observacoes")};
    for (const QString &name : formFields) {
        set(row, name, record.value(name).toString());
    }
    // What a change of the repair sends back, so that one laid over a newer change is refused.
    set(row, QStringLiteral("Alterado"), KivoRepairDocument::stampOf(record));
    // What the workshop keeps but never shows: the unlock code and who took the repair in.
    set(row, QStringLiteral("Senha"), record.value(QStringLiteral("Desbloqueio")).toString());
    // A repair with nobody recorded as its taker shows the user who is reading it, so the value
    // can differ from one reader to the next.
    const QString taker = record.value(QStringLiteral("Atendente")).toString();
    set(row, QStringLiteral("UserID"), taker.isEmpty() ? context.session().user : taker);
    return row;
}

SoapReply readRepair(HandlerContext &context)
{
    return SoapReply::jqRows({repairRow(context, repairOf(context))});
}

// One section's rows; the section is fixed per operation.
HandlerRegistry::Handler querySection(const QString &section)
{
    // The section is captured by value because the handler outlives this call; a reference to the
    // parameter would be dangling by the time a request arrives.
    return [section](HandlerContext &context) {
        return SoapReply::jqRows(read(context.database(), context.company(), repairOf(context), section));
    };
}

SoapReply done(int repair)
{
    // Erro "0" is the success form of a reply; refusals leave as a HandlerError instead.
    return SoapReply::jqRows({{{QStringLiteral("Erro"), QStringLiteral("0")},
                               {QStringLiteral("Reparacao"), QString::number(repair)}}});
}

// A row made in a section: the reply names it, so that a later change can find it.
SoapReply made(int repair, const QString &section, int line)
{
    // Line numbers are looked up per section, so the number alone would not find the row again: a
    // change of a part or service has to send both Linha and Seccao back.
    return SoapReply::jqRows({{{QStringLiteral("Erro"), QStringLiteral("0")},
                               {QStringLiteral("Reparacao"), QString::number(repair)},
                               {QStringLiteral("Linha"), QString::number(line)},
                               {QStringLiteral("Seccao"), section}}});
}

// The row `Linha` of a section of the repair, refused when the repair has none of that number.
int existingLine(const HandlerContext &context, int repair, const QString &section)
{
    const QString given = context.field(QStringLiteral("Linha")).trimmed();
    bool ok = false;
    const int line = given.toInt(&ok);
    if (!ok || context.scalar(QStringLiteral("SELECT COUNT(*) FROM kivo_repair_lines WHERE company = ? AND repair = ? "
                                             "AND section = ? AND line = ?"),
                              {context.company(), repair, section, line})
                       .toInt()
                   == 0) {
        throw HandlerError(QStringLiteral("Erro_Linha"),
                           QStringLiteral("A linha %1 não existe nesta reparação.").arg(given));
    }
    return line;
}


// A command leaves a done action on the repair.
void logAction(const HandlerContext &context, int repair, const QString &description, const QString &text = {})
{
    // The number is the count of stored actions plus one: after three actions the new one is 4.
    // That stays unique as long as actions are only added, so removing one would need another way
    // of numbering.
    const int next = read(context.database(), context.company(), repair, action).size() + 1;
    // The row is written as already finished: Efectuar is "true", the planned day is today and the
    // completion time is now.
    Fields row{{QStringLiteral("Accao"), QString::number(next)},
               {QStringLiteral("Descricao"), description},
               {QStringLiteral("Data"), now()},
               {QStringLiteral("Data_Prevista"), now().left(10)},
               {QStringLiteral("Minutos"), QStringLiteral("0")},
               {QStringLiteral("Efectuar"), QStringLiteral("true")},
               {QStringLiteral("Tecnico"), context.session().user},
               {QStringLiteral("Data_Conclusao"), now()}};
    // Without a text the row has no Texto field at all, rather than an empty one.
    if (!text.isEmpty()) {
        row.append({QStringLiteral("Texto"), text});
    }
    append(context.database(), context.company(), repair, action, row);
}

// The fields of the repair form: the stored columns change, the rest join the record.
SoapReply update(HandlerContext &context)
{
    // The stamp is compared first, then the values are checked, then the columns are written, and
    // the JSON record goes last with a new stamp. Columns and record are separate writes, so a new
    // form field must be placed in one or the other.
    const int repair = repairOf(context);
    const QString company = context.company();
    // Read with a stamp that is no longer the repair's: another change came since, and this
    // one would lay the form as it was read over it.
    KivoRepairDocument::requireStamp(
        context, KivoRepairDocument::repairRecord(context, repair),
        QStringLiteral("A reparação %1 foi alterada entretanto por outro utilizador: esta alteração não foi gravada. "
                       "Abra a reparação de novo para ver o que ficou guardado.")
            .arg(repair));
    KivoInputRules::listed(context);
    // Wrong values refuse the whole change, before anything of it is stored.
    const std::optional<QDate> startGiven =
        KivoInputRules::day(context, QStringLiteral("Data_Inicio"), QStringLiteral("Data de entrada"));
    const std::optional<QDate> dueGiven =
        KivoInputRules::day(context, QStringLiteral("Data_Fim"), QStringLiteral("Previsão de entrega"));
    // The stored start carries a time after the day, which the ISO date reader would not take, so
    // only the first ten characters are read.
    const QDate storedStart =
        QDate::fromString(context
                              .scalar(QStringLiteral("SELECT started_at FROM kivo_repairs WHERE company = ? AND number = ?"),
                                      {company, repair})
                              .toString()
                              .left(10),
                          Qt::ISODate);
    // A delivery day sent on its own is compared with the stored start; when the form sends both,
    // the new start is used instead.
    KivoInputRules::order(startGiven ? startGiven : std::optional<QDate>(storedStart), dueGiven,
                          QStringLiteral("A previsão de entrega"));
    // Only a check: the budget has no column, so its text reaches the record through the loop over
    // the sent fields further down.
    KivoInputRules::amount(context, QStringLiteral("Orcamento"), QStringLiteral("O orçamento máximo"));
    // "-1" is the page's own "no customer given", as in the repairs query.
    const QString entity = context.field(QStringLiteral("Entidade")).trimmed();
    if (!entity.isEmpty() && entity != u"-1") {
        if (context.scalar(QStringLiteral("SELECT COUNT(*) FROM entities WHERE company = ? AND code = ?"), {company, entity})
                .toInt()
            == 0) {
            throw HandlerError(QStringLiteral("Erro_Reparacao"), QStringLiteral("O cliente %1 não existe.").arg(entity));
        }
        context.exec(QStringLiteral("UPDATE kivo_repairs SET entity = ? WHERE company = ? AND number = ?"),
                     {entity, company, repair});
    }
    const QString state = context.field(QStringLiteral("Estado")).trimmed();
    const QString storedState =
        context.scalar(QStringLiteral("SELECT state FROM kivo_repairs WHERE company = ? AND number = ?"), {company, repair})
            .toString();
    // Only a change into the delivered state asks for the document. Saving the form of a repair
    // that already has the state it sends does not raise the question again.
    if (!state.isEmpty() && state != storedState) {
        requireDocumentToDeliver(context, repair, state);
    }
    if (!state.isEmpty()) {
        // Called for its refusal of an unknown code; the description itself is not used here.
        stateDescription(context, state);
        context.exec(QStringLiteral("UPDATE kivo_repairs SET state = ? WHERE company = ? AND number = ?"),
                     {state, company, repair});
    }
    // Pairs each form field with its column. A column name cannot be a bound value and is put into
    // the SQL text, so it must come from this fixed list and never from the request.
    const QList<std::pair<QString, QString>> columns{{QStringLiteral("Descricao"), QStringLiteral("equipment")},
                                                     {QStringLiteral("Marca"), QStringLiteral("brand")},
                                                     {QStringLiteral("Modelo"), QStringLiteral("model")},
                                                     {QStringLiteral("Serie"), QStringLiteral("serial")}};
    for (const auto &[name, column] : columns) {
        // Being sent is what counts, not being filled: a blank Marca clears the brand, while one
        // left out keeps it. Customer and state differ, as a blank there means no change.
        if (context.request().job.has(name)) {
            context.exec(QStringLiteral("UPDATE kivo_repairs SET %1 = ? WHERE company = ? AND number = ?").arg(column),
                         {context.field(name).trimmed(), company, repair});
        }
    }
    // A day alone keeps the time the repair came in.
    const QString startDay = context.field(QStringLiteral("Data_Inicio")).trimmed().left(10);
    // A blank or unreadable day leaves the column alone.
    if (QDate::fromString(startDay, Qt::ISODate).isValid()) {
        const QString stored = context.scalar(QStringLiteral("SELECT started_at FROM kivo_repairs WHERE company = ? "
                                                             "AND number = ?"),
                                              {company, repair})
                                   .toString();
        // If the stored value ends in " 09:30:00", the new day is followed by that same "
        // 09:30:00". A stored day without a time has nothing after its tenth character, so only
        // the day is written.
        context.exec(QStringLiteral("UPDATE kivo_repairs SET started_at = ? WHERE company = ? AND number = ?"),
                     {startDay + stored.mid(10), company, repair});
    }
    // Unlike the start, the delivery date is kept as a day alone, and a time sent with it is cut
    // off.
    const QString due = context.field(QStringLiteral("Data_Fim")).trimmed().left(10);
    if (QDate::fromString(due, Qt::ISODate).isValid()) {
        context.exec(QStringLiteral("UPDATE kivo_repairs SET due_on = ? WHERE company = ? AND number = ?"),
                     {due, company, repair});
    }
    // Fields that must not be copied into the record: the request's own, the repair's number,
    // those stored in columns, and the stamp, which is renewed below. Any other field sent is
    // stored under its name, so a form field given a column of its own has to be added here and to
    // withoutColumnFields.
    static const QStringList own{QStringLiteral("Action"),    QStringLiteral("Version"),   QStringLiteral("Operation"),
                                 QStringLiteral("Reparacao"), QStringLiteral("KIVO"),      QStringLiteral("Entidade"),
                                 QStringLiteral("Estado"),    QStringLiteral("Descricao"), QStringLiteral("Marca"),
                                 QStringLiteral("Modelo"),    QStringLiteral("Serie"),     QStringLiteral("Data_Inicio"),
                                 QStringLiteral("Data_Fim"),  QStringLiteral("Alterado")};
    // A record stored with its own copy of the columns loses it here, so it never reads stale.
    QJsonObject record = KivoRepairDocument::withoutColumnFields(KivoRepairDocument::repairRecord(context, repair));
    // Fields that were not sent keep their stored value. The text goes in untrimmed, and a field
    // sent twice keeps its last text.
    for (const SoapNode &field : context.request().job.children) {
        if (!own.contains(field.name)) {
            record.insert(field.name, field.text);
        }
    }
    record = KivoRepairDocument::stamped(context, record);
    storeRecord(context, repair, record);
    // The stamp this change left: a later change of the same form follows it.
    return SoapReply::jqRows({{{QStringLiteral("Erro"), QStringLiteral("0")},
                               {QStringLiteral("Reparacao"), QString::number(repair)},
                               {QStringLiteral("Alterado"), KivoRepairDocument::stampOf(record)}}});
}

Fields credentialRow(const HandlerContext &context)
{
    // The row is built from the request alone, for a new credential and for a changed one. A
    // change must therefore send every field again, the password included.
    Fields row{{QStringLiteral("Servico"), required(context, QStringLiteral("Servico"), QStringLiteral("o serviço"))}};
    const QString user = context.field(QStringLiteral("Utilizador_Conta")).trimmed();
    // An optional field left blank is left out of the row instead of being stored empty.
    if (!user.isEmpty()) {
        row.append({QStringLiteral("Utilizador_Conta"), user});
    }
    row.append({QStringLiteral("Senha"), required(context, QStringLiteral("Senha"), QStringLiteral("a senha"))});
    const QString comments = context.field(QStringLiteral("Comentarios")).trimmed();
    if (!comments.isEmpty()) {
        row.append({QStringLiteral("Comentarios"), comments});
    }
    return row;
}

SoapReply createCredential(HandlerContext &context)
{
    const int repair = repairOf(context);
    // Built before anything is written, so a missing service or password refuses the request with
    // the section unchanged. The line number in the reply is the one append returns.
    const Fields row = credentialRow(context);
    return made(repair, credential, append(context.database(), context.company(), repair, credential, row));
}

SoapReply updateCredential(HandlerContext &context)
{
    const int repair = repairOf(context);
    // The line is looked up before the fields are read, so a wrong number is reported ahead of a
    // missing field.
    const int line = existingLine(context, repair, credential);
    replace(context.database(), context.company(), repair, credential, line, credentialRow(context));
    return made(repair, credential, line);
}

// A line of the repair: a service of the price list goes to the services, anything else
// to the parts. A reference outside the price list needs its own description.
Fields lineRow(const HandlerContext &context, QString *section)
{
    const QString reference = required(context, QStringLiteral("Artigo"), QStringLiteral("o artigo"));
    // Null for a reference outside the price list, which is why each later use of it is guarded.
    const CatalogueItem *item = catalogueItem(reference);
    // A typed description wins over the price list's, so the wording can be adapted to one repair.
    QString description = context.field(QStringLiteral("Descricao_Linha")).trimmed();
    if (description.isEmpty()) {
        if (!item) {
            throw HandlerError(QStringLiteral("Erro_Linha"),
                               QStringLiteral("O artigo %1 não está na tabela de preços: indique a descrição.")
                                   .arg(reference));
        }
        description = QString::fromUtf8(item->description);
    }
    const QString quantity = context.field(QStringLiteral("Quantidade")).trimmed();
    const FieldRules::Checked quantityRead = FieldRules::quantity(quantity);
    if (quantityRead.value.isEmpty()) {
        // Picks between two messages. A blank quantity, or one that reads as a number but is not
        // above zero, such as "0", is told it must be greater than zero; anything else is quoted
        // back with the rule it broke. The number test runs first so that compareDecimal is given
        // only text that reads as a number.
        const bool notAbove = quantity.isEmpty()
            || (FieldRules::number(quantity, FieldRules::NumberRule{QString(), QString(), -1, false}).ok()
                && FieldRules::compareDecimal(quantity, QStringLiteral("0")) <= 0);
        const QString why = notAbove
            ? QStringLiteral("A quantidade tem de ser maior que zero.")
            : QStringLiteral("A quantidade \"%1\" não é aceite. %2").arg(quantity, fieldRuleWords(quantityRead));
        throw HandlerError(QStringLiteral("Erro_Linha"), why);
    }
    // This call and the next only refuse wrong values; the texts themselves are read from the
    // request afterwards.
    KivoInputRules::amount(context, QStringLiteral("Preco"), QStringLiteral("O preço"));
    KivoInputRules::percent(context, QStringLiteral("Desconto"), QStringLiteral("O desconto"));
    QString price = context.field(QStringLiteral("Preco")).trimmed();
    if (price.isEmpty()) {
        // A blank price is settled now: the price list's for a known article, 0 for one outside
        // it. The row thus carries its own price when the document is made from it later.
        price = item ? QString::fromUtf8(item->price) : QStringLiteral("0");
    }
    // A known article is stored under the price list's spelling of its reference, not the typed
    // one.
    Fields row{{QStringLiteral("Artigo"), item ? QString::fromUtf8(item->reference) : reference},
               {QStringLiteral("Descricao_Linha"), description},
               {QStringLiteral("Quantidade"), quantity},
               {QStringLiteral("Preco"), price}};
    // Left out when blank. Making the document reads a missing Desconto as 0, and charges a line
    // at 0 only when its Garantia is exactly "true".
    for (const QString &name : {QStringLiteral("Desconto"), QStringLiteral("Garantia"), QStringLiteral("Substitui")}) {
        const QString text = context.field(name).trimmed();
        if (!text.isEmpty()) {
            row.append({name, text});
        }
    }
    *section = item && item->service ? service : product;
    return row;
}

SoapReply createLine(HandlerContext &context)
{
    const int repair = repairOf(context);
    // Filled in by lineRow, which picks the section from the article, so it has no meaning before
    // that call returns.
    QString section;
    const Fields row = lineRow(context, &section);
    return made(repair, section, append(context.database(), context.company(), repair, section, row));
}

// A line changed stays in the section it was made in, whatever its article now is.
SoapReply updateLine(HandlerContext &context)
{
    const int repair = repairOf(context);
    const QString section = context.field(QStringLiteral("Seccao")).trimmed();
    // The request names the section here, so it is held to these two; otherwise this operation
    // could write an article into the credentials or the actions.
    if (section != product && section != service) {
        throw HandlerError(QStringLiteral("Erro_Linha"), QStringLiteral("Indique a secção da linha."));
    }
    const int line = existingLine(context, repair, section);
    // The article's own section is dropped: the line is replaced in place, and so keeps the
    // section and number the client already knows.
    QString ignored;
    const Fields row = lineRow(context, &ignored);
    replace(context.database(), context.company(), repair, section, line, row);
    return made(repair, section, line);
}

Fields variableRow(const HandlerContext &context)
{
    const QString code = required(context, QStringLiteral("Variavel"), QStringLiteral("a variável"));
    // The code must be in the company's own Variavel list, so a variable of another company is
    // refused like one that does not exist.
    if (context.scalar(QStringLiteral("SELECT COUNT(*) FROM kivo_lists WHERE company = ? AND list = 'Variavel' "
                                      "AND code = ?"),
                       {context.company(), code})
            .toInt()
        == 0) {
        throw HandlerError(QStringLiteral("Erro_Variavel"), QStringLiteral("A variável %1 não existe.").arg(code));
    }
    Fields row{{QStringLiteral("Variavel"), code},
               {QStringLiteral("Valor"), required(context, QStringLiteral("Valor"), QStringLiteral("o valor"))}};
    const QString visible = context.field(QStringLiteral("Visivel")).trimmed();
    // Visivel is written even when it was not sent, as "false", so a variable stays hidden unless
    // the request says otherwise.
    row.append({QStringLiteral("Visivel"), visible.isEmpty() ? QStringLiteral("false") : visible});
    return row;
}

SoapReply createVariable(HandlerContext &context)
{
    const int repair = repairOf(context);
    // The row is complete before append runs, so an unknown variable or a missing value adds
    // nothing.
    const Fields row = variableRow(context);
    return made(repair, variable, append(context.database(), context.company(), repair, variable, row));
}

SoapReply updateVariable(HandlerContext &context)
{
    const int repair = repairOf(context);
    const int line = existingLine(context, repair, variable);
    // variableRow runs before replace is entered, since it is one of its arguments; a refused
    // value leaves the stored line as it was.
    replace(context.database(), context.company(), repair, variable, line, variableRow(context));
    return made(repair, variable, line);
}

// Changes one action; marking it done stamps when.
SoapReply saveAction(HandlerContext &context)
{
    const int repair = repairOf(context);
    const QString number = required(context, QStringLiteral("Accao"), QStringLiteral("a ação"));
    const QList<Fields> actions = read(context.database(), context.company(), repair, action);
    for (int i = 0; i < actions.size(); ++i) {
        // The action is found by the text of its Accao field, not by its line. The match is exact,
        // so "03" does not find action "3".
        if (value(actions[i], QStringLiteral("Accao")) != number) {
            continue;
        }
        // Starts from the stored row and lays only the sent fields over it, so the creation time
        // and the technician stay as they were.
        Fields row = actions[i];
        // Read before the sent fields are laid over the row; afterwards the earlier state would be
        // gone.
        const bool wasDone = value(row, QStringLiteral("Efectuar")) == u"true";
        for (const QString &name : {QStringLiteral("Descricao"), QStringLiteral("Data_Prevista"), QStringLiteral("Minutos"),
                                    QStringLiteral("Efectuar"), QStringLiteral("Texto")}) {
            if (context.request().job.has(name)) {
                set(row, name, context.field(name).trimmed());
            }
        }
        // Only the step from not done to done sets the completion time. Saving a finished action
        // again keeps the time it has, while one reopened and finished once more gets a new one.
        if (!wasDone && value(row, QStringLiteral("Efectuar")) == u"true") {
            set(row, QStringLiteral("Data_Conclusao"), now());
        }
        replace(context.database(), context.company(), repair, action, i + 1, row);
        return done(repair);
    }
    throw HandlerError(QStringLiteral("Erro_Accao"), QStringLiteral("A ação %1 não existe nesta reparação.").arg(number));
}

// The repair's document, made and issued; closing hands the repair over, which only an
// issued document allows.
SoapReply createDocument(HandlerContext &context)
{
    const int repair = repairOf(context);
    // A refusal throws out of here, so neither the state nor the list of actions changes without a
    // document. The reply is kept as made and returned after the steps below.
    const SoapReply reply = KivoRepairDocument::create(context, repair);
    const QString visible = KivoRepairDocument::issuedFor(context, repair);
    const bool closes = context.field(QStringLiteral("Fecha")) == u"true";
    if (closes) {
        // The state is set without the handover check, because create has just stored the document
        // number that check looks for.
        context.exec(QStringLiteral("UPDATE kivo_repairs SET state = ? WHERE company = ? AND number = ?"),
                     {deliveredState, context.company(), repair});
        // The record is read again because create wrote the document's keys into it; an older copy
        // would erase them. The handover changes the repair, hence the new stamp.
        storeRecord(context, repair, KivoRepairDocument::stamped(context, KivoRepairDocument::repairRecord(context, repair)));
    }
    // Logged whether or not the repair is closed; the text about the handover is added only when
    // it is.
    logAction(context, repair, QStringLiteral("Documento ") + visible + QStringLiteral(" emitido"),
              closes ? QStringLiteral("Reparação entregue.") : QString());
    return reply;
}

SoapReply move(HandlerContext &context)
{
    const int repair = repairOf(context);
    const QString state = required(context, QStringLiteral("Estado"), QStringLiteral("o estado"));
    // Refuses an unknown state before anything is written, and supplies the words for the action
    // logged at the end.
    const QString description = stateDescription(context, state);
    KivoInputRules::listed(context);
    requireDocumentToDeliver(context, repair, state);
    context.exec(QStringLiteral("UPDATE kivo_repairs SET state = ? WHERE company = ? AND number = ?"),
                 {state, context.company(), repair});
    QJsonObject record = KivoRepairDocument::repairRecord(context, repair);
    const QString position = context.field(QStringLiteral("Posicao")).trimmed();
    // A move without a position keeps the one already stored.
    if (!position.isEmpty()) {
        record.insert(QStringLiteral("Posicao"), position);
    }
    // The new stamp makes a repair form read before the move out of date, so saving it with its
    // old stamp is refused instead of putting the old state back.
    storeRecord(context, repair, KivoRepairDocument::stamped(context, record));
    logAction(context, repair, QStringLiteral("Movida para ") + description,
              context.field(QStringLiteral("Comentarios")).trimmed());
    return done(repair);
}

SoapReply transfer(HandlerContext &context)
{
    const int repair = repairOf(context);
    const QString technician = required(context, QStringLiteral("Tecnico"), QStringLiteral("o técnico"));
    // Only someone of the company's team: its users and the workshop's technicians.
    if (!KivoInputRules::isTeamMember(context, technician)) {
        // The form's field is typed, not chosen: the clerk is told what to type.
        throw HandlerError(QStringLiteral("Erro_Tecnico"),
                           QStringLiteral("\"%1\" não é um técnico desta empresa: escreva o nome de utilizador de "
                                          "um técnico da empresa.")
                               .arg(technician));
    }
    QJsonObject record = KivoRepairDocument::repairRecord(context, repair);
    // Only the technician changes; state and position stay as they are.
    record.insert(QStringLiteral("Tecnico"), technician);
    storeRecord(context, repair, KivoRepairDocument::stamped(context, record));
    logAction(context, repair, QStringLiteral("Passada para ") + technician,
              context.field(QStringLiteral("Comentarios")).trimmed());
    return done(repair);
}

// The action an e-mail waits as, its subject and its message as typed: nothing is mailed from
// here, never one claimed as sent.
Fields emailRow(const HandlerContext &context, const QString &number)
{
    const QString to = required(context, QStringLiteral("Email"), QStringLiteral("o email"));
    if (!KivoInputRules::isEmailAddress(to)) {
        throw HandlerError(QStringLiteral("Erro_Email"), QStringLiteral("\"%1\" não é um endereço de email.").arg(to));
    }
    const QString subject = required(context, QStringLiteral("Assunto"), QStringLiteral("o assunto"));
    const QString message = required(context, QStringLiteral("Texto"), QStringLiteral("o texto"));
    // Efectuar "false" marks the message as still waiting. updateEmail recognises such a row by
    // the opening words of its Descricao, so the two texts must change together. Data is taken
    // anew at each call, so a changed e-mail shows when it was last changed.
    return {{QStringLiteral("Accao"), number},
            {QStringLiteral("Descricao"), QStringLiteral("Email por enviar para ") + to},
            {QStringLiteral("Data"), now()},
            {QStringLiteral("Data_Prevista"), now().left(10)},
            {QStringLiteral("Minutos"), QStringLiteral("0")},
            {QStringLiteral("Efectuar"), QStringLiteral("false")},
            {QStringLiteral("Tecnico"), context.session().user},
            {QStringLiteral("Texto"), subject},
            {QStringLiteral("Mensagem"), message}};
}

// The sample back end keeps the message on the repair instead of mailing it.
SoapReply sendEmail(HandlerContext &context)
{
    const int repair = repairOf(context);
    // Numbered like the logged actions, by count plus one, because e-mails share their section.
    const int next = read(context.database(), context.company(), repair, action).size() + 1;
    const Fields row = emailRow(context, QString::number(next));
    return made(repair, action, append(context.database(), context.company(), repair, action, row));
}

// An e-mail still waiting takes the changes; one already sent cannot be taken back.
SoapReply updateEmail(HandlerContext &context)
{
    const int repair = repairOf(context);
    const int line = existingLine(context, repair, action);
    const Fields stored = readLine(context.database(), context.company(), repair, action, line);
    // Two things are needed: the opening words tell an e-mail from the other actions in the
    // section, such as "Movida para ...", and Efectuar tells whether it still waits. If saveAction
    // has changed the description, the row no longer counts as an e-mail here.
    if (!value(stored, QStringLiteral("Descricao")).startsWith(QStringLiteral("Email por enviar para "))
        || value(stored, QStringLiteral("Efectuar")) == u"true") {
        throw HandlerError(QStringLiteral("Erro_Email"), QStringLiteral("Este email já foi tratado: envie outro."));
    }
    // The stored Accao is passed back in, so the e-mail keeps its number while subject, message
    // and address come from the request.
    replace(context.database(), context.company(), repair, action, line,
            emailRow(context, value(stored, QStringLiteral("Accao"))));
    return made(repair, action, line);
}

// Every write's fields pass the forms' rules before its own checks.
HandlerRegistry::Handler checked(SoapReply (*handler)(HandlerContext &))
{
    return [handler](HandlerContext &context) {
        // What this call returns is not looked at, so it can stop the handler only by throwing.
        KivoInputRules::sentFields(context);
        return handler(context);
    };
}

} // namespace
} // namespace KivoRepairArea

// Gives each operation name its handler. Writes are wrapped in checked, and a new one has to be
// wrapped too or its fields would skip the forms' rules; reads are registered as they are.
void registerKivoRepairHandlers(HandlerRegistry &registry)
{
    using namespace KivoRepairArea;
    registry.addMigration({QStringLiteral("kivo-002-repair-sections"), KivoRepairLines::schema(), KivoRepairLines::seed});
    using Kind = HandlerRegistry::Kind;
    const QString jq = QStringLiteral("JQ");
    const QString kivo = QStringLiteral("KIVO");
    registry.addOperation(jq, kivo, QStringLiteral("Read"), Kind::Read, readRepair);
    // The six section queries share one handler maker and differ only in the section fixed here.
    registry.addOperation(jq, kivo, QStringLiteral("Credential.Query"), Kind::Read, querySection(credential));
    registry.addOperation(jq, kivo, QStringLiteral("Action.Query"), Kind::Read, querySection(action));
    registry.addOperation(jq, kivo, QStringLiteral("Product.Query"), Kind::Read, querySection(product));
    registry.addOperation(jq, kivo, QStringLiteral("Service.Query"), Kind::Read, querySection(service));
    registry.addOperation(jq, kivo, QStringLiteral("Variable.Query"), Kind::Read, querySection(variable));
    registry.addOperation(jq, kivo, QStringLiteral("File.Query"), Kind::Read, querySection(file));
    registry.addOperation(jq, kivo, QStringLiteral("Update"), Kind::Write, checked(update));
    registry.addOperation(jq, kivo, QStringLiteral("Credential.Create"), Kind::Write, checked(createCredential));
    // Takes no section, since the article decides it; Line.Update further down does need one.
    registry.addOperation(jq, kivo, QStringLiteral("Line.Create"), Kind::Write, checked(createLine));
    registry.addOperation(jq, kivo, QStringLiteral("Variable.Create"), Kind::Write, checked(createVariable));
    registry.addOperation(jq, kivo, QStringLiteral("Action.Save"), Kind::Write, checked(saveAction));
    registry.addOperation(jq, kivo, QStringLiteral("Document.Create"), Kind::Write, checked(createDocument));
    registry.addOperation(jq, kivo, QStringLiteral("Move"), Kind::Write, checked(move));
    registry.addOperation(jq, kivo, QStringLiteral("Transfer"), Kind::Write, checked(transfer));
    registry.addOperation(jq, kivo, QStringLiteral("Email.Send"), Kind::Write, checked(sendEmail));
    // The changes of a row a form's first save made, when that save was retried after edits.
    registry.addOperation(jq, kivo, QStringLiteral("Credential.Update"), Kind::Write, checked(updateCredential));
    registry.addOperation(jq, kivo, QStringLiteral("Line.Update"), Kind::Write, checked(updateLine));
    registry.addOperation(jq, kivo, QStringLiteral("Variable.Update"), Kind::Write, checked(updateVariable));
    registry.addOperation(jq, kivo, QStringLiteral("Email.Update"), Kind::Write, checked(updateEmail));
    // The order operations join the same registry from here, so one call to this function adds
    // both sets.
    registerKivoOrderHandlers(registry);
}
