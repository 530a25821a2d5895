// Entities (customers, including the final consumer): the office record saves.
#include "handler_areas.h"
#include "handler_registry.h"
#include "field_rule_words.h"
#include "platform/field_rules.h"
#include "record_stamps.h"
#include "value_checks.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Plain UTF-8 literals that seedEntities() converts. A value a customer lacks is "" and not a null
// pointer, which would become a NULL that the NOT NULL columns refuse.
struct SampleCustomer
{
    const char *code;
    const char *name;
    const char *taxId;
    const char *address;
    const char *postalCode;
    const char *city;
    const char *email;
    const char *phone;
};

// The C codes follow the pattern entityCreate() numbers by, so the first customer added after
// these becomes C0006. The sample debts refer to C0002 and C0004, so those two codes have to stay.
const SampleCustomer sampleCustomers[] = {
    {"0", "Consumidor Final", "999999990", "", "", "", "", ""},
    {"C0001", "Ana Martins", "123456789", "Rua do Almada 101", "4050-037", "Porto", "ana.martins@example.pt",
     "912345678"},
    {"C0002", "Bruno Costa Unipessoal Lda.", "503004006", "Avenida da Liberdade 200", "1250-147", "Lisboa",
     "geral@brunocosta.example.pt", "213456789"},
    {"C0003", "Carla Sousa", "234567890", "Largo do Paço 3", "4700-320", "Braga", "carla.sousa@example.pt",
     "934567890"},
    {"C0004", "Hotel Mar Azul S.A.", "501234560", "Estrada Marginal 8", "2750-310", "Cascais",
     "reservas@marazul.example.pt", "214000111"},
    {"C0005", "Diogo Ferreira", "245678901", "Rua Direita 55", "3500-116", "Viseu", "", "961112233"},
};

// Gives both companies the same customers. The rows refer to companies(code), so the two companies
// must be stored first. Each record starts as '{}', which leaves the columns as the only source of
// a sample customer's data until its first save; entityUpdate() relies on its column fallback for
// such rows.
void seedEntities(QSqlDatabase &db)
{
    for (const QString &company : {QStringLiteral("x"), QStringLiteral("LOJA2")}) {
        for (const SampleCustomer &c : sampleCustomers) {
            runSql(db,
                   QStringLiteral("INSERT INTO entities (company, code, name, tax_id, address, postal_code, city, "
                                  "country, email, phone, record) VALUES (?, ?, ?, ?, ?, ?, ?, 'PT', ?, ?, '{}')"),
                   {company, QString::fromUtf8(c.code), QString::fromUtf8(c.name), QString::fromUtf8(c.taxId),
                    QString::fromUtf8(c.address), QString::fromUtf8(c.postalCode), QString::fromUtf8(c.city),
                    QString::fromUtf8(c.email), QString::fromUtf8(c.phone)});
        }
    }
}

// recordOf() skips this field and sentStamp() looks for it, so both have to use the same name.
const QString stampField = QStringLiteral("Data_Alteracao");

// The record's fields as sent, kept whole so nothing the screen sent is lost; the change stamp
// is the back end's, never kept from a request.
QJsonObject recordOf(const HandlerContext &context)
{
    // Every value is stored as a trimmed JSON string, numbers included, which is what firstOf()
    // expects. If a field comes twice, the later one replaces the earlier.
    QJsonObject out;
    for (const SoapNode &record : context.request().job.all(QStringLiteral("EntidadeFicha"))) {
        for (const SoapNode &field : record.children) {
            if (field.name != stampField) {
                out.insert(field.name, field.text.trimmed());
            }
        }
    }
    return out;
}

// The stamp a change was read with, inside the record or beside it; empty when none was sent.
QString sentStamp(const HandlerContext &context)
{
    // The first record that has the field decides, even when its text is blank; the field beside
    // the record is read only when no record has it.
    for (const SoapNode &record : context.request().job.all(QStringLiteral("EntidadeFicha"))) {
        if (record.has(stampField)) {
            return record.field(stampField).trimmed();
        }
    }
    return context.field(stampField).trimmed();
}

// The order of `names` is the order of preference. A missing key, a blank text and a JSON value
// that is not a string all count as absent, and the next name is tried.
QString firstOf(const QJsonObject &record, const QStringList &names)
{
    for (const QString &name : names) {
        const QString value = record.value(name).toString().trimmed();
        if (!value.isEmpty()) {
            return value;
        }
    }
    return {};
}

// The columns that the lists and the point of sale read, from the record as saved.
struct EntityColumns
{
    // entityColumnsOf() fills these by position, so a change of order here must be made there as
    // well; all are strings, and the compiler would not notice a swap.
    QString name, taxId, address, postalCode, city, country, email, phone;
};

// Picks one value for each column from the names the record may use: a blank Nome with Descricao
// "Loja" gives the name "Loja". A column with no value comes out empty, and each caller decides
// what that means: entityCreate() defaults the country, entityUpdate() keeps the stored column.
EntityColumns entityColumnsOf(const QJsonObject &record)
{
    return {firstOf(record, {QStringLiteral("Nome"), QStringLiteral("Descricao")}),
            firstOf(record, {QStringLiteral("Contribuinte"), QStringLiteral("NIF")}),
            firstOf(record, {QStringLiteral("Morada1"), QStringLiteral("Morada")}),
            firstOf(record, {QStringLiteral("Codigo_Postal")}),
            firstOf(record, {QStringLiteral("Localidade")}),
            firstOf(record, {QStringLiteral("Pais")}).toUpper(),
            firstOf(record, {QStringLiteral("E_Mail"), QStringLiteral("Email")}),
            firstOf(record, {QStringLiteral("Telefone")})};
}

// Checks the whole record, not just the name, and throws at the first refusal. Both saves call it
// before they touch the database. An update passes the fields as sent, before the merge, so it
// must carry a name even when the stored record already has one.
void requireName(const QJsonObject &record)
{
    if (firstOf(record, {QStringLiteral("Nome"), QStringLiteral("Descricao")}).isEmpty()) {
        throw HandlerError(QStringLiteral("Erro_Entidade"), QStringLiteral("Indique o nome da entidade."));
    }
    // Values a client may have let through unchecked.
    ValueChecks::taxId(firstOf(record, {QStringLiteral("Contribuinte"), QStringLiteral("NIF")}),
                       firstOf(record, {QStringLiteral("Pais")}));
    ValueChecks::percentage(QStringLiteral("O desconto 1"), firstOf(record, {QStringLiteral("Desconto1")}));
    ValueChecks::percentage(QStringLiteral("O desconto 2"), firstOf(record, {QStringLiteral("Desconto2")}));
    const QString email = firstOf(record, {QStringLiteral("E_Mail"), QStringLiteral("Email")});
    if (const FieldRules::Checked checked = FieldRules::email(email); !checked.ok()) {
        throw HandlerError(QStringLiteral("Erro_Valor"),
                           QStringLiteral("O e-mail \"%1\" não é aceite. %2").arg(email, fieldRuleWords(checked)));
    }
    // Every text field is measured, including those no column reads, because the record is stored
    // whole.
    QList<std::pair<QString, QString>> texts;
    for (auto it = record.begin(); it != record.end(); ++it) {
        if (it.value().isString()) {
            texts.append({it.key(), it.value().toString()});
        }
    }
    ValueChecks::textLengths(texts);
    // The amount rule the editor checks the credit limit by.
    const FieldRules::NumberRule amount = FieldRules::amountRule();
    ValueChecks::Range credit;
    credit.minimum = amount.minimum;
    credit.maximum = amount.maximum;
    credit.decimals = amount.decimals;
    ValueChecks::number(QStringLiteral("O limite de crédito"), firstOf(record, {QStringLiteral("Limite_Credito")}), credit);
}

SoapReply entityCreate(HandlerContext &context)
{
    const QJsonObject record = recordOf(context);
    requireName(record);
    // Suppliers are numbered in their own F series, customers in the C series.
    const QString type = firstOf(record, {QStringLiteral("Tipo_Entidade")}).toUpper();
    // Any type other than S or F, blank included, falls into the C series.
    const QString prefix = type == u"S" || type == u"F" ? QStringLiteral("F") : QStringLiteral("C");
    // Takes the highest number of the series, not the count of its rows: with C0001 to C0005
    // stored, 5 + 1 gives 6, and an empty series starts at 1. The cast makes the comparison
    // numeric, so C10000 ranks above C9999, which text order would reverse. The final consumer's
    // code "0" does not match the prefix and plays no part.
    const int next = context
                         .scalar(QStringLiteral("SELECT COALESCE(MAX(CAST(substr(code, 2) AS INTEGER)), 0) + 1 "
                                                "FROM entities WHERE company = ? AND code LIKE ? || '%'"),
                                 {context.company(), prefix})
                         .toInt();
    // Pads to four digits and grows past them: 6 becomes C0006 and 12345 becomes C12345.
    const QString code = prefix + QStringLiteral("%1").arg(next, 4, 10, QLatin1Char('0'));
    const EntityColumns columns = entityColumnsOf(record);
    // The JSON keeps the fields as sent. The new code and a defaulted country go into their
    // columns only.
    context.exec(QStringLiteral("INSERT INTO entities (company, code, name, tax_id, address, postal_code, city, "
                                "country, email, phone, record, changed_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {context.company(), code, columns.name, columns.taxId, columns.address, columns.postalCode,
                  columns.city, columns.country.isEmpty() ? QStringLiteral("PT") : columns.country, columns.email,
                  columns.phone, QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)),
                  RecordStamps::next({})});
    return SoapReply::jqRows({{{QStringLiteral("Erro"), QStringLiteral("0")}, {QStringLiteral("Entidade"), code}}});
}

// Loads the stored row, compares stamps, merges the sent fields over the stored record and writes
// the result. The comparison has to come before the write, and the columns are derived from the
// merged record, not from the request alone.
SoapReply entityUpdate(HandlerContext &context)
{
    const QString code = context.field(QStringLiteral("Query")).trimmed();
    const QJsonObject sent = recordOf(context);
    requireName(sent);
    // The column order matters: the record is read below as at(0) and the stamp as at(1).
    const QList<Fields> stored = context.rows(
        QStringLiteral("SELECT record, changed_at FROM entities WHERE company = ? AND code = ?"), {context.company(), code});
    if (stored.isEmpty()) {
        throw HandlerError(QStringLiteral("Erro_Entidade"), QStringLiteral("A entidade %1 não existe.").arg(code));
    }
    // A change read before another clerk's is not laid over it.
    const QString stamp = stored.first().at(1).second;
    RecordStamps::requireUnchanged(sentStamp(context), stamp);
    // Fields left out of the request keep their stored values.
    QJsonObject record = QJsonDocument::fromJson(stored.first().at(0).second.toUtf8()).object();
    // With {"Nome":"Ana","Pais":"PT"} stored and {"Nome":"Ana Martins"} sent, Nome changes and
    // Pais stays.
    for (auto it = sent.begin(); it != sent.end(); ++it) {
        record.insert(it.key(), it.value());
    }
    // The list columns follow the record; a field left out keeps its column.
    const EntityColumns columns = entityColumnsOf(record);
    // NULLIF turns an empty value into NULL and COALESCE then falls back to the column. Sample
    // customer C0001 starts with an empty record, so a first save that sends only Nome still keeps
    // its phone 912345678. The name needs no fallback, since requireName() has made sure that one
    // was sent.
    const QSqlQuery updated = context.exec(
        QStringLiteral("UPDATE entities SET name = ?, tax_id = COALESCE(NULLIF(?, ''), tax_id), "
                       "address = COALESCE(NULLIF(?, ''), address), postal_code = COALESCE(NULLIF(?, ''), postal_code), "
                       "city = COALESCE(NULLIF(?, ''), city), country = COALESCE(NULLIF(?, ''), country), "
                       "email = COALESCE(NULLIF(?, ''), email), phone = COALESCE(NULLIF(?, ''), phone), record = ?, "
                       "changed_at = ? WHERE company = ? AND code = ?"),
        {columns.name, columns.taxId, columns.address, columns.postalCode, columns.city, columns.country,
         columns.email, columns.phone, QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)),
         RecordStamps::next(stamp), context.company(), code});
    // Company and code are the primary key, so at most one row matches; none means the entity went
    // away after it was read above.
    if (updated.numRowsAffected() != 1) {
        throw HandlerError(QStringLiteral("Erro_Entidade"), QStringLiteral("A entidade %1 não existe.").arg(code));
    }
    return SoapReply::jqRows({{{QStringLiteral("Erro"), QStringLiteral("0")}, {QStringLiteral("Entidade"), code}}});
}
} // namespace

void registerEntityHandlers(HandlerRegistry &registry)
{
    // The order of the two migrations matters. seedEntities() runs with this first one, before
    // changed_at exists, so its INSERT does not name that column; the sample rows get their stamp
    // from the default of the second.
    registry.addMigration(
        {QStringLiteral("entities-001"),
         {QStringLiteral("CREATE TABLE entities (company TEXT NOT NULL REFERENCES companies(code), code TEXT NOT NULL, "
                         "name TEXT NOT NULL, tax_id TEXT NOT NULL, address TEXT NOT NULL, postal_code TEXT NOT NULL, "
                         "city TEXT NOT NULL, country TEXT NOT NULL, email TEXT NOT NULL, phone TEXT NOT NULL, "
                         "record TEXT NOT NULL, PRIMARY KEY (company, code))")},
         seedEntities});
    // Every record starts with one stamp; each save gives it a later one.
    registry.addMigration({QStringLiteral("entities-002-change-stamp"),
                           {QStringLiteral("ALTER TABLE entities ADD COLUMN changed_at TEXT NOT NULL DEFAULT '%1'")
                                .arg(QLatin1String(RecordStamps::initial))},
                           {}});
    using Kind = HandlerRegistry::Kind;
    // Both actions change the entities table, hence Kind::Write.
    registry.add(QStringLiteral("JQ"), QStringLiteral("Entity.Create"), {}, Kind::Write, entityCreate);
    registry.add(QStringLiteral("JQ"), QStringLiteral("Entity.Update"), {}, Kind::Write, entityUpdate);
}
