// Service module (action "KIVO", one handler per `Operation`): the dashboard, the repairs
// list, the value lists of the repair forms and the creation of a repair. Repairs name the
// company's stored customers, so one created at the point of sale can be chosen here.
#include "handler_areas.h"
#include "handler_context.h"
#include "handler_registry.h"
#include "kivo_input_rules.h"
#include "kivo_repair_document.h"
#include "office_document_rows.h"
#include "soap_reply.h"

#include <QDate>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTime>

// Named, so the unity build keeps these helpers apart from other areas'.
namespace KivoArea {
namespace {

// Keeps a repair shop's repairs and value lists in two tables, and answers the dashboard, the
// searchable list, the form lists and the creation of a repair from them. A repair stores only a
// state code; joining it to the company's 'Estado' list gives the description and the phase, and
// the phase decides both the dashboard counters and which result set of the list a repair lands
// in. Creation checks the request, picks the next number and stores the main fields as columns and
// the others as a JSON record. The migration makes the tables and fills them through seedKivo, so
// it must have run before the operations are used.
const QString kivoAction = QStringLiteral("KIVO");
// The stored form of a moment. Since it sorts as text, ORDER BY started_at and the LIKE on a month
// both work on the plain column.
const QString stampFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Repair states with the phase the dashboard counts them in.
struct SampleState
{
    // What a repair stores in its state column; unique within a company's list by the table's
    // primary key.
    const char *code;
    const char *description;
    // Compared as literal text by the list and the dashboard. A state with another word here would
    // still count among all repairs, but in none of the three phases.
    const char *phase; // "pendente", "andamento" or "concluida"
};

// The order here becomes the order in the form's list, through the position seedLists gives. "ENT"
// is also the state a new repair gets when none is sent, so that code must stay in the list.
const SampleState sampleStates[] = {
    {"ENT", "Entrada", "pendente"},           {"DIA", "Em diagnóstico", "andamento"},
    {"ORC", "Aguarda orçamento", "pendente"}, {"PEC", "Aguarda peças", "andamento"},
    {"REP", "Em reparação", "andamento"},     {"PRO", "Pronto", "concluida"},
    {"ENG", "Entregue", "concluida"},
};

// One entry of a value list without phases; seedLists stores an empty phase for it.
struct SampleListItem
{
    // The name a client sends in the field "Lookup" to get this list.
    const char *list;
    const char *code;
    const char *description;
};

// The other value lists of the repair forms.
const SampleListItem sampleListItems[] = {
    {"SLA", "24H", "Urgente (24 horas)"},
    {"SLA", "72H", "Normal (3 dias úteis)"},
    {"SLA", "10D", "Sem pressa (10 dias)"},
    {"Condicao", "BOM", "Bom estado"},
    {"Condicao", "RIS", "Riscos ligeiros"},
    {"Condicao", "ECR", "Ecrã partido"},
    {"Condicao", "LIQ", "Contacto com líquidos"},
    {"Codigo_MM", "APL-IP13", "Apple iPhone 13"},
    {"Codigo_MM", "SAM-A54", "Samsung Galaxy A54"},
    {"Codigo_MM", "XIA-RN12", "Xiaomi Redmi Note 12"},
    {"Codigo_MM", "LEN-T14", "Lenovo ThinkPad T14"},
    {"Codigo_MM", "HP-PAV15", "HP Pavilion 15"},
    {"Codigo_MM", "APL-MBA", "Apple MacBook Air M1"},
    {"Codigo_MM", "HP-OJ8022", "HP OfficeJet Pro 8022"},
    {"Atendente", "demo", "Utilizador de demonstração"},
    {"Atendente", "marta", "Marta Lopes"},
    {"Posicao", "A1", "Prateleira A1"},
    {"Posicao", "A2", "Prateleira A2"},
    {"Posicao", "B1", "Bancada B1"},
    {"Variavel", "IMEI", "IMEI"},
    {"Variavel", "COR", "Cor"},
    {"Variavel", "CAP", "Capacidade"},
    {"Variavel", "BAT", "Saúde da bateria"},
};

// A sample repair with its dates as day counts, so the samples look recent whenever the database
// is created. The texts are UTF-8 and are converted when stored.
struct SampleRepair
{
    // Unique within the company. Creation goes on from the highest, so after 1012 comes 1013.
    int number;
    // A customer code, not a name: the name is joined from the entities table when a repair is
    // read.
    const char *customer;
    const char *equipment;
    const char *brand;
    const char *model;
    const char *serial;
    // One of the codes in sampleStates. Another code would be shown as it is, with no phase.
    const char *state;
    int daysBefore; // entry day, counted back from the day the database was created
    // Time of day on the entry day, in ISO form. seedKivo may move it back for a repair that
    // starts today.
    const char *time;
    int daysToDue;  // forecast, counted from the entry day
    const char *notes;
};

// Ana Martins (C0001) has two repairs, Diogo Ferreira (C0005) one; the newest is today's.
const SampleRepair sampleRepairs[] = {
    {1001, "C0003", "Portátil", "Lenovo", "ThinkPad T14", "PF2KX9A1", "ENG", 40, "10:15:00", 5, "Teclado substituído."},
    {1002, "C0004", "Impressora", "HP", "OfficeJet Pro 8022", "TH21K3F0QZ", "ENG", 33, "09:40:00", 7,
     "Cabeça de impressão encravada."},
    {1003, "C0001", "Telemóvel", "Apple", "iPhone 13", "F2LXK4QJN72", "ENG", 26, "16:05:00", 3, "Ecrã partido."},
    {1004, "C0002", "Portátil", "HP", "Pavilion 15", "5CD1234XYZ", "PRO", 18, "11:20:00", 6, "Não liga."},
    {1005, "C0007", "Telemóvel", "Samsung", "Galaxy A54", "R58T20ABC1", "PRO", 12, "14:30:00", 4,
     "Bateria incha."},
    {1006, "C0005", "Portátil", "Apple", "MacBook Air M1", "C02FK1ABQ6L4", "REP", 9, "10:00:00", 7,
     "Entrada de líquido no teclado."},
    {1007, "C0008", "Telemóvel", "Xiaomi", "Redmi Note 12", "XR12N88213", "PEC", 7, "17:45:00", 10,
     "Conector de carga."},
    {1008, "C0004", "Impressora", "HP", "OfficeJet Pro 8022", "TH21K3F1AB", "DIA", 5, "09:10:00", 5,
     "Folhas presas na alimentação."},
    {1009, "C0009", "Telemóvel", "Apple", "iPhone 13", "G6TXK1PLM01", "ORC", 4, "12:25:00", 3, "Câmara traseira."},
    {1010, "C0006", "Portátil", "Lenovo", "ThinkPad T14", "PF3AB7C2", "DIA", 2, "15:00:00", 5, "Ventoinha ruidosa."},
    {1011, "C0001", "Telemóvel", "Samsung", "Galaxy A54", "R58T20XYZ9", "ENT", 1, "18:10:00", 3,
     "Não carrega."},
    {1012, "C0002", "Telemóvel", "Xiaomi", "Redmi Note 12", "XR12N90005", "ENT", 0, "09:05:00", 2,
     "Substituir película e capa."},
};

// Fills a company's value lists, states first, in the order of the two arrays above.
void seedLists(QSqlDatabase &db, const QString &company)
{
    // One counter runs through both loops: the seven states take 1 to 7 and the first "SLA" entry
    // takes 8. Only the order within a list matters, as lookup sorts the rows of one list at a
    // time.
    int position = 0;
    for (const SampleState &state : sampleStates) {
        runSql(db,
               QStringLiteral("INSERT INTO kivo_lists (company, list, code, description, phase, position) "
                              "VALUES (?, 'Estado', ?, ?, ?, ?)"),
               {company, QString::fromUtf8(state.code), QString::fromUtf8(state.description),
                QString::fromUtf8(state.phase), ++position});
    }
    for (const SampleListItem &item : sampleListItems) {
        runSql(db,
               QStringLiteral("INSERT INTO kivo_lists (company, list, code, description, phase, position) "
                              "VALUES (?, ?, ?, ?, '', ?)"),
               {company, QString::fromUtf8(item.list), QString::fromUtf8(item.code),
                QString::fromUtf8(item.description), ++position});
    }
}

// Runs with the migration that creates the tables. Both companies get the value lists but only "x"
// gets repairs, so the first repair created in "LOJA2" is number 1001.
void seedKivo(QSqlDatabase &db)
{
    const QDate createdOn = OfficeDocumentRows::createdOn(db);
    for (const QString &company : {QStringLiteral("x"), QStringLiteral("LOJA2")}) {
        seedLists(db, company);
    }
    for (const SampleRepair &r : sampleRepairs) {
        // For a database created on the 20th, repair 1010 with daysBefore 2 starts on the 18th,
        // and with daysToDue 5 is due on the 23rd.
        const QDate entry = createdOn.addDays(-r.daysBefore);
        QTime time = QTime::fromString(QString::fromUtf8(r.time), Qt::ISODate);
        // A sample repair of today never starts after now, so the next one entered reads as the latest.
        const QDateTime now = QDateTime::currentDateTime();
        // When seeding at 08:30:00, the 09:05:00 of repair 1012 becomes 08:29:00. In the first
        // minute of the day, going back 60 seconds would wrap round to 23:59 of the same date, a
        // time still ahead, so midnight is taken instead.
        if (entry == now.date() && time > now.time()) {
            time = now.time() < QTime(0, 1) ? QTime(0, 0) : now.time().addSecs(-60);
        }
        // Joined by a space, not the ISO "T", to match stampFormat. Seeded and created repairs
        // then sort together.
        const QString stamp = entry.toString(Qt::ISODate) + QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm:ss"));
        // The form fields that have no column of their own. The two codes come from the "SLA" and
        // "Condicao" lists above.
        const QJsonObject record{{QStringLiteral("Observacoes"), QString::fromUtf8(r.notes)},
                                 {QStringLiteral("SLA"), QStringLiteral("72H")},
                                 {QStringLiteral("Condicao"), QStringLiteral("RIS")}};
        runSql(db,
               QStringLiteral("INSERT INTO kivo_repairs (company, number, entity, equipment, brand, model, serial, "
                              "state, started_at, due_on, record) VALUES ('x', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {r.number, QString::fromUtf8(r.customer), QString::fromUtf8(r.equipment), QString::fromUtf8(r.brand),
                QString::fromUtf8(r.model), QString::fromUtf8(r.serial), QString::fromUtf8(r.state), stamp,
                entry.addDays(r.daysToDue).toString(Qt::ISODate),
                QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact))});
    }
}

// The names after AS are the field names the client receives. The list needs the aliases r, e and
// s from repairJoins. A state missing from the value list shows its code in place of a
// description.
const QString repairColumns = QStringLiteral(
    "CAST(r.number AS TEXT) AS Reparacao, r.entity AS Entidade, COALESCE(e.name, '') AS Nome, "
    "r.equipment AS Descricao, r.brand AS Marca, r.model AS Modelo, r.serial AS Serie, r.state AS Estado, "
    "COALESCE(s.description, r.state) AS Descricao_Estado, r.started_at AS Data_Inicio, r.due_on AS Data_Fim");

// Left joins, so a repair stays listed when its customer or state is not found. The state join
// names company, list and code, the whole primary key of kivo_lists, and so cannot double a
// repair.
const QString repairJoins = QStringLiteral(
    "FROM kivo_repairs r LEFT JOIN entities e ON e.company = r.company AND e.code = r.entity "
    "LEFT JOIN kivo_lists s ON s.company = r.company AND s.list = 'Estado' AND s.code = r.state");

// The company's repairs (one customer's, unless Entidade is "-1") whose number, customer or
// equipment match Filtro; open ones in the first result set, concluded ones in the second.
SoapReply query(HandlerContext &context)
{
    // "-1" stands for all customers and is also the value used when the field is not sent.
    const QString entity = context.field(QStringLiteral("Entidade"), QStringLiteral("-1")).trimmed();
    QString filter = context.field(QStringLiteral("Filtro"));
    // Filtro is used as a LIKE pattern just as sent: "iPhone 13" finds only that whole value,
    // "%iPhone%" finds it inside a longer one. An empty pattern would match only empty text, so it
    // is widened to "%".
    if (filter.isEmpty()) {
        filter = QStringLiteral("%");
    }
    // A LIKE pattern as well: "%" takes all states, "ENT" just that one.
    const QString state = context.field(QStringLiteral("Estado"), QStringLiteral("%"));
    // The %1 is filled with "<>" or "=" below. COALESCE matters for a state that is not in the
    // list: its phase is NULL, and comparing NULL is never true, so the repair would be missing
    // from both result sets. As an empty string it counts as open.
    const QString where = QStringLiteral(
        " WHERE r.company = ? AND (? = '-1' OR r.entity = ?) AND r.state LIKE ? "
        "AND (CAST(r.number AS TEXT) LIKE ? OR COALESCE(e.name, '') LIKE ? OR r.entity LIKE ? "
        "OR r.equipment LIKE ? OR r.brand LIKE ? OR r.model LIKE ? OR r.serial LIKE ?) "
        "AND COALESCE(s.phase, '') %1 'concluida' ORDER BY r.number DESC");
    // In the order of the question marks: the company, the customer twice, the state, then the
    // filter once for each of the seven columns searched. A column added to the WHERE needs its
    // value added here.
    const QVariantList values{context.company(), entity, entity, state,  filter, filter,
                              filter,            filter, filter, filter, filter};
    const QString select = QStringLiteral("SELECT ") + repairColumns + QLatin1Char(' ') + repairJoins + where;
    // The same query and values run twice with opposite phase tests, so a matching repair is in
    // exactly one of the two sets.
    return SoapReply::jqResultSets(
        {{QStringLiteral("Empresa"), context.rows(select.arg(QStringLiteral("<>")), values)},
         {QStringLiteral("Empresa1"), context.rows(select.arg(QStringLiteral("=")), values)}});
}

// A single number as text for the dashboard. A missing or NULL result becomes "0".
QString count(const HandlerContext &context, const QString &sql, const QVariantList &values)
{
    return QString::number(context.scalar(sql, values).toLongLong());
}

// Cards of the card board (those started in `month`, a LIKE pattern, when given), when the
// board keeps its cards in this database.
QString openCards(const HandlerContext &context, const QString &month = QString())
{
    // The master table is asked first, because a query on a table that does not exist is an error
    // and not a zero.
    if (context.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'kanban_cards'"))
            .toInt()
        == 0) {
        return QStringLiteral("0");
    }
    // If the count itself fails, the card counter shows "0" and the other counters are still
    // answered.
    try {
        if (!month.isEmpty()) {
            return count(context, QStringLiteral("SELECT COUNT(*) FROM kanban_cards WHERE company = ? AND start_date LIKE ?"),
                         {context.company(), month});
        }
        return count(context, QStringLiteral("SELECT COUNT(*) FROM kanban_cards WHERE company = ?"), {context.company()});
    } catch (const HandlerError &) {
        return QStringLiteral("0");
    }
}

// Active articles created in `month` (a LIKE pattern), when the articles carry their creation date.
QString articlesOfMonth(const HandlerContext &context, const QString &month)
{
    // Lists the table's columns as rows. With no such column, or no such table, the count is 0 and
    // the query below, which names created_on, is not run.
    if (context.scalar(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('articles') WHERE name = 'created_on'")).toInt()
        == 0) {
        return QStringLiteral("0");
    }
    return count(context,
                 QStringLiteral("SELECT COUNT(*) FROM articles WHERE company = ? AND active = 1 AND created_on LIKE ?"),
                 {context.company(), month});
}

// Counters of the company's stored records, then the latest activities.
SoapReply dashboard(HandlerContext &context)
{
    const QString company = context.company();
    // A pattern such as "2031-04%", which fits plain days and full stamps alike, since both begin
    // with year and month.
    const QString month = QDate::currentDate().toString(QStringLiteral("yyyy-MM")) + QLatin1Char('%');
    // An inner join, unlike the list's: a repair whose state is not in the value list counts in no
    // phase, although it still counts in Ordens. The three phases can therefore add up to less
    // than the total.
    const QString byPhase = QStringLiteral("SELECT COUNT(*) FROM kivo_repairs r JOIN kivo_lists s ON s.company = "
                                           "r.company AND s.list = 'Estado' AND s.code = r.state "
                                           "WHERE r.company = ? AND s.phase = ?");
    const qint64 orders =
        context.scalar(QStringLiteral("SELECT COUNT(*) FROM kivo_repairs WHERE company = ?"), {company}).toLongLong();
    const qint64 done = context.scalar(byPhase, {company, QStringLiteral("concluida")}).toLongLong();
    // Per cent with one decimal. The seeded repairs of "x" give 5 concluded of 12, so "41.7". With
    // no repairs the division would be 0 by 0, hence the fixed "0".
    const QString rate = orders == 0 ? QStringLiteral("0") : QString::number(100.0 * double(done) / double(orders), 'f', 1);
    // One row with all counters. Customer code '0' is left out, as it is in the customer lookup.
    // ClientesMes counts the different customers with a repair started this month, so one with two
    // repairs counts once.
    const Fields indicators{
        {QStringLiteral("Clientes"),
         count(context, QStringLiteral("SELECT COUNT(*) FROM entities WHERE company = ? AND code <> '0'"), {company})},
        {QStringLiteral("ClientesMes"),
         count(context,
               QStringLiteral("SELECT COUNT(DISTINCT entity) FROM kivo_repairs WHERE company = ? AND started_at LIKE ?"),
               {company, month})},
        {QStringLiteral("Catalogo"),
         count(context, QStringLiteral("SELECT COUNT(*) FROM articles WHERE company = ? AND active = 1"), {company})},
        {QStringLiteral("CatalogoMes"), articlesOfMonth(context, month)},
        {QStringLiteral("Ordens"), QString::number(orders)},
        {QStringLiteral("OrdensMes"),
         count(context, QStringLiteral("SELECT COUNT(*) FROM kivo_repairs WHERE company = ? AND started_at LIKE ?"),
               {company, month})},
        {QStringLiteral("Tarefas"), openCards(context)},
        {QStringLiteral("TarefasMes"), openCards(context, month)},
        {QStringLiteral("TaxaConclusao"), rate},
        {QStringLiteral("Concluidas"), QString::number(done)},
        {QStringLiteral("Andamento"), count(context, byPhase, {company, QStringLiteral("andamento")})},
        {QStringLiteral("Pendentes"), count(context, byPhase, {company, QStringLiteral("pendente")})},
    };
    // The newest repairs, each followed by its customer the first time that customer appears.
    const QList<Fields> repairs = context.rows(
        QStringLiteral("SELECT CAST(r.number AS TEXT) AS number, r.entity AS entity, COALESCE(e.name, r.entity) AS name, "
                       "r.equipment || ' ' || r.brand || ' ' || r.model AS equipment, "
                       "COALESCE(s.description, r.state) AS state, r.started_at AS started ")
            + repairJoins + QStringLiteral(" WHERE r.company = ? ORDER BY r.started_at DESC, r.number DESC LIMIT 6"),
        {company});
    // At most twelve entries: six repairs, and one customer entry for each if all the customers
    // differ, as they do in the seeded data.
    QList<Fields> activities;
    // Codes of the customers already listed, which keeps a second repair from listing its customer
    // again.
    QStringList customers;
    for (const Fields &repair : repairs) {
        // Finds a column by name, since a row is a list of name and text pairs. A name that is not
        // there gives an empty string.
        auto value = [&repair](const QString &name) {
            for (const auto &[key, text] : repair) {
                if (key == name) {
                    return text;
                }
            }
            return QString();
        };
        // The description reads as the customer's name, a dash, the equipment and the state in
        // brackets, for repair 1011 ending in "Telemóvel Samsung Galaxy A54 (Entrada)".
        activities.append({{QStringLiteral("Tipo"), QStringLiteral("ordem")},
                           {QStringLiteral("Referencia"), value(QStringLiteral("number"))},
                           {QStringLiteral("Descricao"), value(QStringLiteral("name")) + QStringLiteral(" — ")
                                                             + value(QStringLiteral("equipment")) + QStringLiteral(" (")
                                                             + value(QStringLiteral("state")) + QLatin1Char(')')},
                           {QStringLiteral("DataEvento"), value(QStringLiteral("started"))}});
        // The repairs run from newest to oldest, so the date given to a customer is that of their
        // latest repair.
        if (!customers.contains(value(QStringLiteral("entity")))) {
            customers.append(value(QStringLiteral("entity")));
            activities.append({{QStringLiteral("Tipo"), QStringLiteral("cliente")},
                               {QStringLiteral("Referencia"), value(QStringLiteral("entity"))},
                               {QStringLiteral("Descricao"), value(QStringLiteral("name"))},
                               {QStringLiteral("DataEvento"), value(QStringLiteral("started"))}});
        }
    }
    // The counters go out as a single row in the first set, the activities as rows of the second.
    return SoapReply::jqResultSets({{QStringLiteral("Empresa"), {indicators}}, {QStringLiteral("Empresa1"), activities}});
}

// Codigo and Descricao of one value list of the repair forms.
SoapReply lookup(HandlerContext &context)
{
    // Names a value list. The three names tested below are answered from other sources; any other
    // name is looked up in kivo_lists.
    const QString list = context.field(QStringLiteral("Lookup")).trimmed();
    if (list == u"Serie_Documento") {
        return SoapReply::jqRows(KivoRepairDocument::activeSeries(context));
    }
    if (list == u"Tipo_Documento") {
        return SoapReply::jqRows(KivoRepairDocument::issuableTypes(context));
    }
    // Customers come from the entities table and carry a third field, the tax number, besides code
    // and name.
    if (list == u"Entidade") {
        return SoapReply::jqRows(context.rows(QStringLiteral("SELECT code AS Codigo, name AS Descricao, tax_id AS Contribuinte FROM entities "
                                                             "WHERE company = ? AND code <> '0' ORDER BY code"),
                                              {context.company()}));
    }
    const QList<Fields> rows = context.rows(QStringLiteral("SELECT code AS Codigo, description AS Descricao FROM kivo_lists "
                                                           "WHERE company = ? AND list = ? ORDER BY position"),
                                            {context.company(), list});
    // Tells an empty list from an unknown one. The second count leaves out the company: a list
    // that exists for some other company gives an empty reply here, and only a name that no
    // company has is an error.
    if (rows.isEmpty()
        && context.scalar(QStringLiteral("SELECT COUNT(*) FROM kivo_lists WHERE list = ?"), {list}).toInt() == 0) {
        throw HandlerError(QStringLiteral("Erro_Lookup"), QStringLiteral("Lista desconhecida: %1").arg(list));
    }
    return SoapReply::jqRows(rows);
}

// The fields of the job other than the request's own, as sent.
QJsonObject sentFields(const HandlerContext &context)
{
    // These three steer the request and are not data of the repair.
    static const QStringList own{QStringLiteral("Action"), QStringLiteral("Version"), QStringLiteral("Operation")};
    QJsonObject out;
    // Takes only the direct children of the job, each as text, so numbers and dates reach the
    // record as strings. When a name is sent twice the later value wins.
    for (const SoapNode &field : context.request().job.children) {
        if (!own.contains(field.name)) {
            out.insert(field.name, field.text);
        }
    }
    return out;
}

// A new repair with the company's next number, from the fields of the creation form.
SoapReply create(HandlerContext &context)
{
    // Both checks read the request before anything is taken from it or stored. This sentFields
    // belongs to KivoInputRules; the call two lines down is the local helper that builds the JSON
    // object.
    KivoInputRules::sentFields(context);
    KivoInputRules::listed(context);
    QJsonObject record = sentFields(context);
    // The stamp is the back end's own, never what a request brings.
    record.remove(QStringLiteral("Alterado"));
    const QString entity = record.value(QStringLiteral("Entidade")).toString().trimmed();
    const QString equipment = record.value(QStringLiteral("Descricao")).toString().trimmed();
    // Tested after trimming, so spaces alone do not pass as a customer or as equipment.
    if (entity.isEmpty() || equipment.isEmpty()) {
        throw HandlerError(QStringLiteral("Erro_Reparacao"),
                           QStringLiteral("Indique o cliente e o equipamento da reparação."));
    }
    // The repairs table declares no foreign key for the customer, so this check is what ties a new
    // repair to a customer of the same company.
    if (context.scalar(QStringLiteral("SELECT COUNT(*) FROM entities WHERE company = ? AND code = ?"),
                       {context.company(), entity})
            .toInt()
        == 0) {
        throw HandlerError(QStringLiteral("Erro_Reparacao"), QStringLiteral("O cliente %1 não existe.").arg(entity));
    }
    const std::optional<QDate> startGiven =
        KivoInputRules::day(context, QStringLiteral("Data_Inicio"), QStringLiteral("Data de entrada"));
    const std::optional<QDate> dueGiven =
        KivoInputRules::day(context, QStringLiteral("Data_Fim"), QStringLiteral("Previsão de entrega"));
    // With no entry day given, the forecast is compared with today, the same day that is stored
    // below in that case.
    KivoInputRules::order(startGiven ? startGiven : std::optional<QDate>(QDate::currentDate()), dueGiven,
                          QStringLiteral("A previsão de entrega"));
    KivoInputRules::amount(context, QStringLiteral("Orcamento"), QStringLiteral("O orçamento máximo"));
    QString state = record.value(QStringLiteral("Estado")).toString().trimmed();
    // A repair sent without a state begins as "ENT", the first of the seeded states.
    if (state.isEmpty()) {
        state = QStringLiteral("ENT");
    }
    // The clock is read once here and used for either form of the start stamp below.
    const QDateTime now = QDateTime::currentDateTime();
    QString started = record.value(QStringLiteral("Data_Inicio")).toString().trimmed();
    // Only the first ten characters count, the day. A time sent after it is dropped and replaced
    // by the current one; with no readable day the whole stamp is the current moment.
    const QDate startDay = QDate::fromString(started.left(10), Qt::ISODate);
    // A day alone takes the time of entry, so the newest repair reads as today's.
    started = startDay.isValid() ? startDay.toString(Qt::ISODate) + now.toString(QStringLiteral(" HH:mm:ss"))
                                 : now.toString(stampFormat);
    QString due = record.value(QStringLiteral("Data_Fim")).toString().trimmed();
    // Without a readable forecast the repair is due three days after entry: started on the 10th,
    // due on the 13th. By now `started` always begins with a valid day, so the sum cannot fail on
    // it.
    if (!QDate::fromString(due, Qt::ISODate).isValid()) {
        due = QDate::fromString(started.left(10), Qt::ISODate).addDays(3).toString(Qt::ISODate);
    }
    // Numbers run separately for each company: 1013 after 1012, and 1001 when there are none yet.
    // The primary key on company and number refuses a number that is already taken.
    const int number =
        context
            .scalar(QStringLiteral("SELECT COALESCE(MAX(number), 1000) + 1 FROM kivo_repairs WHERE company = ?"),
                    {context.company()})
            .toInt();
    // Fields that have a column are kept out of the JSON, so the two cannot disagree later.
    // `record` itself is left as it was, because the insert below still reads brand, model and
    // serial from it.
    const QJsonObject stored = KivoRepairDocument::stamped(context, KivoRepairDocument::withoutColumnFields(record));
    context.exec(QStringLiteral("INSERT INTO kivo_repairs (company, number, entity, equipment, brand, model, serial, "
                                "state, started_at, due_on, record) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {context.company(), number, entity, equipment,
                  record.value(QStringLiteral("Marca")).toString().trimmed(),
                  record.value(QStringLiteral("Modelo")).toString().trimmed(),
                  record.value(QStringLiteral("Serie")).toString().trimmed(), state, started, due,
                  QString::fromUtf8(QJsonDocument(stored)
                                        .toJson(QJsonDocument::Compact))});
    // Besides the number, the client gets the stamp of the record just stored and need not read
    // the repair back to learn it.
    return SoapReply::jqRows({{{QStringLiteral("Erro"), QStringLiteral("0")},
                               {QStringLiteral("Reparacao"), QString::number(number)},
                               {QStringLiteral("Confirmado"), QStringLiteral("1")},
                               {QStringLiteral("Alterado"), KivoRepairDocument::stampOf(stored)}}});
}

} // namespace
} // namespace KivoArea

// Registers the migration with its seed and then the operations, all under one action. Create is
// the only one registered here as a write.
void registerKivoHandlers(HandlerRegistry &registry)
{
    using namespace KivoArea;
    // The keys include the company, so each company has its own lists and its own run of repair
    // numbers. The record column holds the JSON text of the fields without a column. seedKivo
    // fills these tables, so a change to their columns has to be made in its inserts and in create
    // as well.
    registry.addMigration(
        {QStringLiteral("kivo-001-repairs"),
         {QStringLiteral("CREATE TABLE kivo_lists (company TEXT NOT NULL REFERENCES companies(code), list TEXT NOT NULL, "
                         "code TEXT NOT NULL, description TEXT NOT NULL, phase TEXT NOT NULL, position INTEGER NOT NULL, "
                         "PRIMARY KEY (company, list, code))"),
          QStringLiteral("CREATE TABLE kivo_repairs (company TEXT NOT NULL REFERENCES companies(code), "
                         "number INTEGER NOT NULL, entity TEXT NOT NULL, equipment TEXT NOT NULL, brand TEXT NOT NULL, "
                         "model TEXT NOT NULL, serial TEXT NOT NULL, state TEXT NOT NULL, started_at TEXT NOT NULL, "
                         "due_on TEXT NOT NULL, record TEXT NOT NULL, PRIMARY KEY (company, number))")},
         seedKivo});
    using Kind = HandlerRegistry::Kind;
    const QString jq = QStringLiteral("JQ");
    registry.addOperation(jq, kivoAction, QStringLiteral("Dashboard"), Kind::Read, dashboard);
    registry.addOperation(jq, kivoAction, QStringLiteral("Query"), Kind::Read, query);
    registry.addOperation(jq, kivoAction, QStringLiteral("Lookup"), Kind::Read, lookup);
    registry.addOperation(jq, kivoAction, QStringLiteral("Create"), Kind::Write, create);
    // Adds the further repair operations to the same registry, after the migration for the tables
    // has been registered.
    registerKivoRepairHandlers(registry);
}
