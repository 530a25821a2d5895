/*
 * Stores the detail rows of a repair in one SQLite table, where each row is keyed by company,
 * repair, section and line and its fields sit in a single JSON text. Writers turn an ordered list
 * of name and value pairs into that text, and readers turn it back, so sections with different
 * fields share the same table and queries. The helpers that get and set a field work on the list
 * in memory, so a change reaches the table when the caller writes the row back. Seeding goes
 * through the same append path as any other row, taking texts and prices from the built-in
 * catalogue. It needs the repairs to be stored already, since it builds its rows from them.
 */
#include "kivo_repair_lines.h"

#include "handler_context.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>

namespace KivoRepairLines {
namespace {

// The fields as a JSON array of [name, value] pairs, so their order survives.
QString encode(const Fields &fields)
{
    // Each field becomes a two-element array, as in [["Accao","1"],["Minutos","10"]]. A JSON
    // object would sort the names and could not hold the same name twice.
    QJsonArray out;
    for (const auto &[name, text] : fields) {
        out.append(QJsonArray{name, text});
    }
    return QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Compact));
}

// Reverses encode. Text that is not a JSON array gives an empty list rather than an error.
Fields decode(const QString &json)
{
    Fields out;
    const QJsonArray pairs = QJsonDocument::fromJson(json.toUtf8()).array();
    for (const QJsonValue &pair : pairs) {
        const QJsonArray entry = pair.toArray();
        // An entry that is not exactly a pair is skipped, and the rest of the row is still read.
        if (entry.size() == 2) {
            out.append({entry.at(0).toString(), entry.at(1).toString()});
        }
    }
    return out;
}

// Texts are UTF-8 and prices are decimal text with a point, copied unchanged into the rows. The
// references that sectionsFor names, and PEL-VID, must stay in this list, because seed uses what
// the lookup returns without testing for null.
const CatalogueItem catalogue[] = {
    {"ECR-IP13", "Ecrã iPhone 13", "129.90", false},
    {"BAT-A54", "Bateria Galaxy A54", "39.90", false},
    {"CON-USBC", "Conector de carga USB-C", "14.50", false},
    {"TEC-T14", "Teclado ThinkPad T14", "59.00", false},
    {"VEN-T14", "Ventoinha ThinkPad T14", "24.90", false},
    {"CAB-8022", "Cabeça de impressão HP 8022", "49.90", false},
    {"PEL-VID", "Película de vidro temperado", "9.90", false},
    {"CAP-SIL", "Capa de silicone", "12.00", false},
    {"MO-DIAG", "Diagnóstico", "15.00", true},
    {"MO-HORA", "Mão de obra (1 hora)", "35.00", true},
    {"SW-INST", "Reinstalação do sistema", "45.00", true},
    {"LIMP", "Limpeza interna", "20.00", true},
};

// The part and service are catalogue references, which seed resolves to a description and a price;
// the other texts go into the rows as they are.
struct SampleSections
{
    const char *account;      // credentials
    const char *part;         // a part the repair needs
    const char *partQuantity;
    const char *service;      // a service line
    const char *variable;     // a variable code and value
    const char *variableValue;
};

// By equipment: what a phone, a laptop and a printer usually carry.
SampleSections sectionsFor(const QString &equipment, const QString &model)
{
    if (equipment == u"Portátil") {
        return {"Conta Windows", model.contains(u"ThinkPad") ? "VEN-T14" : "TEC-T14", "1", "SW-INST", "BAT", "81%"};
    }
    if (equipment == u"Impressora") {
        return {"Painel Web da impressora", "CAB-8022", "1", "LIMP", "COR", "Preto"};
    }
    // Equipment that is neither a laptop nor a printer ends here, whatever its name. The model
    // then picks the part: one containing "iPhone" gets ECR-IP13, any other gets CON-USBC.
    return {"Conta Google", model.contains(u"iPhone") ? "ECR-IP13" : "CON-USBC", "1", "MO-DIAG", "IMEI",
            "35699812345678"};
}

// Moves a stored timestamp forward, rolling over the day where needed: 23:55:00 plus 10 minutes is
// 00:05:00 on the next day. A start that does not match the format gives an empty string.
QString stampAt(const QString &start, int minutes)
{
    QDateTime at = QDateTime::fromString(start, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return at.addSecs(qint64(minutes) * 60).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

QStringList schema()
{
    // The line number is part of the key, so each section of a repair counts its own lines and a
    // number cannot occur twice in it.
    return {QStringLiteral("CREATE TABLE kivo_repair_lines (company TEXT NOT NULL, repair INTEGER NOT NULL, "
                           "section TEXT NOT NULL, line INTEGER NOT NULL, fields TEXT NOT NULL, "
                           "PRIMARY KEY (company, repair, section, line), "
                           "FOREIGN KEY (company, repair) REFERENCES kivo_repairs(company, number))")};
}

// The rows come back without their line numbers. An unknown repair or section gives an empty list.
QList<Fields> read(const QSqlDatabase &db, const QString &company, int repair, const QString &section)
{
    QSqlQuery q = runSql(db,
                         QStringLiteral("SELECT fields FROM kivo_repair_lines WHERE company = ? AND repair = ? "
                                        "AND section = ? ORDER BY line"),
                         {company, repair, section});
    QList<Fields> rows;
    while (q.next()) {
        rows.append(decode(q.value(0).toString()));
    }
    return rows;
}

Fields readLine(const QSqlDatabase &db, const QString &company, int repair, const QString &section, int line)
{
    QSqlQuery q = runSql(db,
                         QStringLiteral("SELECT fields FROM kivo_repair_lines WHERE company = ? AND repair = ? "
                                        "AND section = ? AND line = ?"),
                         {company, repair, section, line});
    // A stored row whose text decodes to no fields looks the same to the caller as a missing one.
    return q.next() ? decode(q.value(0).toString()) : Fields();
}

int append(const QSqlDatabase &db, const QString &company, int repair, const QString &section, const Fields &fields)
{
    QSqlQuery q = runSql(db,
                         QStringLiteral("SELECT COALESCE(MAX(line), 0) + 1 FROM kivo_repair_lines "
                                        "WHERE company = ? AND repair = ? AND section = ?"),
                         {company, repair, section});
    const int line = q.next() ? q.value(0).toInt() : 1;
    runSql(db,
           QStringLiteral("INSERT INTO kivo_repair_lines (company, repair, section, line, fields) VALUES (?, ?, ?, ?, ?)"),
           {company, repair, section, line, encode(fields)});
    return line;
}

// The whole field list is overwritten, so to change one field, read the row, set the field and
// pass the full list back. A line that does not exist is not created.
void replace(const QSqlDatabase &db, const QString &company, int repair, const QString &section, int line,
             const Fields &fields)
{
    runSql(db,
           QStringLiteral("UPDATE kivo_repair_lines SET fields = ? WHERE company = ? AND repair = ? AND section = ? "
                          "AND line = ?"),
           {encode(fields), company, repair, section, line});
}

// Names match case-sensitively and the first match wins. A missing field and an empty one both
// come back as empty text.
QString value(const Fields &fields, const QString &name)
{
    for (const auto &[key, text] : fields) {
        if (key == name) {
            return text;
        }
    }
    return {};
}

void set(Fields &fields, const QString &name, const QString &value)
{
    // Bound by reference so the assignment changes the list itself. An existing field keeps its
    // position; a new name goes to the end.
    for (auto &[key, text] : fields) {
        if (key == name) {
            text = value;
            return;
        }
    }
    fields.append({name, value});
}

// Ignores case, so "pel-vid" finds PEL-VID. The pointer refers to the static list and must not be
// freed; an unknown reference gives null.
const CatalogueItem *catalogueItem(const QString &reference)
{
    for (const CatalogueItem &item : catalogue) {
        if (reference.compare(QString::fromUtf8(item.reference), Qt::CaseInsensitive) == 0) {
            return &item;
        }
    }
    return nullptr;
}

// Each call appends a new set of rows, since append takes the next free line, so a second run
// would duplicate the samples.
void seed(QSqlDatabase &db)
{
    QSqlQuery q = runSql(db, QStringLiteral("SELECT company, number, equipment, model, started_at, state "
                                            "FROM kivo_repairs ORDER BY company, number"));
    struct Repair
    {
        QString company;
        int number;
        QString equipment;
        QString model;
        QString started;
        QString state;
    };
    // The repairs are read in full before the first append writes to the same database.
    QList<Repair> repairs;
    while (q.next()) {
        // Filled by position: the columns of the SELECT must stay in the order of the struct's
        // members.
        repairs.append({q.value(0).toString(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString(),
                        q.value(4).toString(), q.value(5).toString()});
    }
    for (const Repair &r : repairs) {
        const SampleSections s = sectionsFor(r.equipment, r.model);
        const QString n = QString::number(r.number);
        append(db, r.company, r.number, credential,
               {{QStringLiteral("Servico"), QString::fromUtf8(s.account)},
                {QStringLiteral("Utilizador_Conta"), QStringLiteral("cliente%1@exemplo.pt").arg(n)},
                {QStringLiteral("Senha"), QStringLiteral("Oficina-%1").arg(n)}});
        // The code is the last four digits of the repair number, or the whole number when it is
        // shorter: 20157 gives 0157, and 87 gives 87.
        append(db, r.company, r.number, credential,
               {{QStringLiteral("Servico"), QStringLiteral("Código de desbloqueio")},
                {QStringLiteral("Senha"), n.right(4)},
                {QStringLiteral("Comentarios"), QStringLiteral("Dado pelo cliente na entrada.")}});

        // The entry is done; the diagnosis is done once the repair has left the counter.
        const bool diagnosed = r.state != u"ENT";
        // The first ten characters of the timestamp are its date. The completion time lies ten
        // minutes after the start, in step with Minutos.
        append(db, r.company, r.number, action,
               {{QStringLiteral("Accao"), QStringLiteral("1")},
                {QStringLiteral("Descricao"), QStringLiteral("Entrada do equipamento")},
                {QStringLiteral("Data"), r.started},
                {QStringLiteral("Data_Prevista"), r.started.left(10)},
                {QStringLiteral("Minutos"), QStringLiteral("10")},
                {QStringLiteral("Efectuar"), QStringLiteral("true")},
                {QStringLiteral("Tecnico"), QStringLiteral("demo")},
                {QStringLiteral("Data_Conclusao"), stampAt(r.started, 10)}});
        // Starts an hour after the entry and is planned for the date one day (1440 minutes) after
        // it.
        Fields diagnosis{{QStringLiteral("Accao"), QStringLiteral("2")},
                         {QStringLiteral("Descricao"), QStringLiteral("Diagnóstico")},
                         {QStringLiteral("Data"), stampAt(r.started, 60)},
                         {QStringLiteral("Data_Prevista"), stampAt(r.started, 24 * 60).left(10)},
                         {QStringLiteral("Minutos"), QStringLiteral("30")},
                         {QStringLiteral("Efectuar"), diagnosed ? QStringLiteral("true") : QStringLiteral("false")},
                         {QStringLiteral("Tecnico"), QStringLiteral("marta")}};
        // An open diagnosis has no Data_Conclusao field at all, rather than an empty one.
        if (diagnosed) {
            diagnosis.append({QStringLiteral("Data_Conclusao"), stampAt(r.started, 24 * 60)});
        }
        append(db, r.company, r.number, action, diagnosis);

        const CatalogueItem *part = catalogueItem(QString::fromUtf8(s.part));
        // Description and price are copied into the row, so a later change to the catalogue leaves
        // stored lines as they were.
        append(db, r.company, r.number, product,
               {{QStringLiteral("Artigo"), QString::fromUtf8(part->reference)},
                {QStringLiteral("Descricao_Linha"), QString::fromUtf8(part->description)},
                {QStringLiteral("Quantidade"), QString::fromUtf8(s.partQuantity)},
                {QStringLiteral("Preco"), QString::fromUtf8(part->price)},
                {QStringLiteral("Garantia"), QStringLiteral("false")}});
        const CatalogueItem *cover = catalogueItem(QStringLiteral("PEL-VID"));
        // Phones get a second product line, which also carries a Desconto field that the first one
        // lacks.
        if (r.equipment == u"Telemóvel") {
            append(db, r.company, r.number, product,
                   {{QStringLiteral("Artigo"), QString::fromUtf8(cover->reference)},
                    {QStringLiteral("Descricao_Linha"), QString::fromUtf8(cover->description)},
                    {QStringLiteral("Quantidade"), QStringLiteral("1")},
                    {QStringLiteral("Preco"), QString::fromUtf8(cover->price)},
                    {QStringLiteral("Desconto"), QStringLiteral("10")},
                    {QStringLiteral("Garantia"), QStringLiteral("false")}});
        }
        const CatalogueItem *work = catalogueItem(QString::fromUtf8(s.service));
        append(db, r.company, r.number, service,
               {{QStringLiteral("Artigo"), QString::fromUtf8(work->reference)},
                {QStringLiteral("Descricao_Linha"), QString::fromUtf8(work->description)},
                {QStringLiteral("Quantidade"), QStringLiteral("1")},
                {QStringLiteral("Preco"), QString::fromUtf8(work->price)}});

        append(db, r.company, r.number, variable,
               {{QStringLiteral("Variavel"), QString::fromUtf8(s.variable)},
                {QStringLiteral("Valor"), QString::fromUtf8(s.variableValue)},
                {QStringLiteral("Visivel"), QStringLiteral("true")}});

        append(db, r.company, r.number, file,
               {{QStringLiteral("Ficheiro"), QStringLiteral("entrada-%1.jpg").arg(n)},
                {QStringLiteral("Tipo"), QStringLiteral("Fotografia")},
                {QStringLiteral("Data"), r.started}});
        // Has a Tamanho field that the photograph's row does not; both rows record names and
        // details, and no file is written here.
        append(db, r.company, r.number, file,
               {{QStringLiteral("Ficheiro"), QStringLiteral("termo-entrega-%1.pdf").arg(n)},
                {QStringLiteral("Tipo"), QStringLiteral("Documento")},
                {QStringLiteral("Data"), r.started},
                {QStringLiteral("Tamanho"), QStringLiteral("84 KB")}});
    }
}

} // namespace KivoRepairLines
