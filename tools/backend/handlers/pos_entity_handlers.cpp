// Point-of-sale customers: the record read, the Mob customer searches, the value lists of
// the customer editor, and sample customers and suppliers from several countries.
#include "entity_rows.h"

#include "handler_areas.h"
#include "handler_context.h"
#include "handler_registry.h"
#include "soap_reply.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace {

// Answers read requests about a company's customers and suppliers, with handlers that turn request
// fields into rows and wrap them through SoapReply. The value lists come from constants in the
// code, while entity lookups go through EntityRows::search and EntityRows::detail, which combine
// columns of the entities table with a JSON record stored in the same row. The JQ and Mob handlers
// share those two functions and differ in the envelope they put around the rows. The sample rows
// enter through the migration added at registration, and the VAT check answers from its own
// constant table without touching the database.
struct SampleEntity
{
    const char *code;
    const char *name;
    // Empty text, not null, stands for an entity without a tax id, as E1002 shows.
    const char *taxId;
    const char *country;
    const char *record; // further fields, as the editor saves them
};

// Spanish, Brazilian and supplier records beside the Portuguese customers; one without tax
// id and one whose only e-mail field is "Correio_Eletronico".
const SampleEntity sampleEntities[] = {
    {"E1001", "Transportes Ibéricos S.L.", "B12345678", "ES",
     R"({"Tipo_Entidade":"C","Morada1":"Calle Mayor 10","Localidade":"Madrid","Estado":"MD","Municipio":"Madrid",)"
     R"("Codigo_Postal":"28013","Descricao_Postal":"Madrid","Email":"pedidos@iberico.example.es","Cor":"Blue"})"},
    {"E1002", "Pastelaria Sem Contribuinte", "", "PT",
     R"({"Tipo_Entidade":"C","Morada1":"Rua das Flores 12","Localidade":"Lisboa","Estado":"11","Municipio":"Lisboa",)"
     R"("Codigo_Postal":"1200-195","Descricao_Postal":"Lisboa","Telefone":"213000444"})"},
    {"E1003", "Comercial Paulista Ltda.", "11222333000181", "BR",
     R"({"Tipo_Entidade":"C","Morada1":"Avenida Paulista","Numero":"1000","Localidade":"Bela Vista","Estado":"SP",)"
     R"("Municipio":"São Paulo","Codigo_Postal":"01310-100","Descricao_Postal":"São Paulo",)"
     R"("Inscricao_Estadual":"110042490114","Inscricao_Municipal":"12345678","Email":"compras@paulista.example.com.br"})"},
    {"E1004", "Marta Correia", "287654320", "PT",
     R"({"Tipo_Entidade":"C","Morada1":"Rua de Santa Catarina 40","Localidade":"Porto","Estado":"13",)"
     R"("Municipio":"Porto","Codigo_Postal":"4000-442","Descricao_Postal":"Porto",)"
     R"("Correio_Eletronico":"marta.correia@example.pt"})"},
    {"F0001", "Bebidas do Norte, Lda.", "509876540", "PT",
     R"({"Tipo_Entidade":"S","Morada1":"Zona Industrial 4","Localidade":"Maia","Estado":"13","Municipio":"Maia",)"
     R"("Codigo_Postal":"4470-122","Descricao_Postal":"Maia","Email":"encomendas@bebidasnorte.example.pt"})"},
};

// Stores each sample once per company and copies a few JSON fields into columns of their own, so
// that SQL and the row builders can use them without parsing. E1001 gets the city "Madrid" from
// "Localidade" and the postal code "28013" from "Codigo_Postal". Only "Email" feeds the email
// column, so for E1004 the address stays in the JSON alone.
void seedPosEntities(QSqlDatabase &db)
{
    for (const QString &company : {QStringLiteral("x"), QStringLiteral("LOJA2")}) {
        for (const SampleEntity &e : sampleEntities) {
            // A literal that is not valid JSON would give an empty object and no error here: the
            // row would still be inserted, with no text for the fields taken from the record.
            const QJsonObject record = QJsonDocument::fromJson(QByteArray(e.record)).object();
            runSql(db,
                   QStringLiteral("INSERT INTO entities (company, code, name, tax_id, address, postal_code, city, "
                                  "country, email, phone, record) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {company, QString::fromUtf8(e.code), QString::fromUtf8(e.name), QString::fromUtf8(e.taxId),
                    record.value(QStringLiteral("Morada1")).toString(),
                    record.value(QStringLiteral("Codigo_Postal")).toString(),
                    record.value(QStringLiteral("Localidade")).toString(), QString::fromUtf8(e.country),
                    record.value(QStringLiteral("Email")).toString(),
                    record.value(QStringLiteral("Telefone")).toString(), QString::fromUtf8(e.record)});
        }
    }
}

// A fixed value list: code and description.
using Pairs = QList<std::pair<const char *, const char *>>;

// Keeps the order of the pairs, which is the order of the rows in the reply. With codeName "Pais",
// the pair PT and Portugal becomes a row with Pais=PT and Descricao=Portugal.
QList<Fields> listRows(const Pairs &pairs, const QString &codeName)
{
    QList<Fields> out;
    for (const auto &[code, label] : pairs) {
        out.append({{codeName, QString::fromUtf8(code)}, {QStringLiteral("Descricao"), QString::fromUtf8(label)}});
    }
    return out;
}

// An empty list is passed on as a reply without rows, which states and cities use for a query they
// do not know.
SoapReply fixedList(const Pairs &pairs, const QString &codeName)
{
    return SoapReply::jqRows(listRows(pairs, codeName));
}

// The request is ignored, but the parameter stays because the handlers are registered with one
// common signature. Of these codes, states() has entries for PT, ES and BR; the other four lead to
// an empty state list.
SoapReply countries(HandlerContext &)
{
    return fixedList({{"PT", "Portugal"},
                      {"ES", "Espanha"},
                      {"FR", "França"},
                      {"DE", "Alemanha"},
                      {"IT", "Itália"},
                      {"BR", "Brasil"},
                      {"GB", "Reino Unido"}},
                     QStringLiteral("Pais"));
}

SoapReply activities(HandlerContext &)
{
    return fixedList({{"00", "Geral"}, {"01", "Restauração"}, {"02", "Comércio a retalho"}, {"03", "Hotelaria"}},
                     QStringLiteral("Actividade"));
}

// These are the codes the sample records hold under "Tipo_Entidade".
SoapReply entityTypes(HandlerContext &)
{
    return fixedList({{"C", "Cliente"}, {"S", "Fornecedor"}}, QStringLiteral("Tipo_Entidade"));
}

SoapReply priceTypes(HandlerContext &)
{
    return fixedList({{"1", "PVP 1"}, {"2", "PVP 2"}, {"3", "Revenda"}}, QStringLiteral("Tipo_Preco"));
}

// The code is the number of days as text, with "0" for payment at once.
SoapReply paymentTerms(HandlerContext &)
{
    return fixedList({{"0", "Pronto pagamento"}, {"30", "30 dias"}, {"60", "60 dias"}},
                     QStringLiteral("Prazo_Pagamento"));
}

// Each code with its rate in percent ("Taxa"), so a client can work out a document's tax
// before it is saved.
SoapReply vatCodes(HandlerContext &)
{
    // Uses listRows instead of fixedList because the rows still need a third field before they are
    // wrapped.
    QList<Fields> rows = listRows({{"NOR", "Normal 23%"}, {"INT", "Intermédia 13%"}, {"RED", "Reduzida 6%"}, {"ISE", "Isento"}},
                                  QStringLiteral("Codigo_Iva_Empresa"));
    // Matched to the list above by position: index 1 gives INT its "13". A code added there needs
    // its rate at the same index here, or the loop reads past the end of this array.
    const char *const rates[] = {"23", "13", "6", "0"};
    for (qsizetype i = 0; i < rows.size(); ++i) {
        rows[i].append({QStringLiteral("Taxa"), QString::fromLatin1(rates[i])});
    }
    return SoapReply::jqRows(rows);
}

SoapReply entityZones(HandlerContext &)
{
    return fixedList({{"C", "Centro"}, {"LX", "Lisboa e Vale do Tejo"}, {"N", "Norte"}, {"S", "Sul e Ilhas"}},
                     QStringLiteral("Zona"));
}

// States (districts in Portugal) of the country in Query.
SoapReply states(HandlerContext &context)
{
    // Trimming and upper-casing let " pt " find the Portuguese list.
    const QString country = context.field(QStringLiteral("Query")).trimmed().toUpper();
    // Stays empty for a country without a branch below, so the client gets no rows and no error.
    Pairs pairs;
    // The codes form the second half of the keys in cities(): PT and 11 are looked up there as
    // "PT|11". A state added here without such a key has an empty city list.
    if (country == u"PT") {
        pairs = {{"03", "Braga"}, {"11", "Lisboa"}, {"13", "Porto"}, {"18", "Viseu"}};
    } else if (country == u"BR") {
        pairs = {{"SP", "São Paulo"}, {"RJ", "Rio de Janeiro"}, {"MG", "Minas Gerais"}};
    } else if (country == u"ES") {
        pairs = {{"MD", "Madrid"}, {"B", "Barcelona"}};
    }
    return fixedList(pairs, QStringLiteral("Estado"));
}

// Cities of "country|state" in Query.
SoapReply cities(HandlerContext &context)
{
    // Only the outer spaces go; "PT | 11" with spaces around the bar matches no key.
    const QString query = context.field(QStringLiteral("Query")).trimmed().toUpper();
    // Built on the first call and kept for later ones. Cities have no separate code, so the name
    // serves as both code and description, and the sample records store that name under
    // "Municipio".
    static const QList<std::pair<const char *, Pairs>> byState{
        {"PT|03", {{"Braga", "Braga"}, {"Guimarães", "Guimarães"}}},
        {"PT|11", {{"Lisboa", "Lisboa"}, {"Cascais", "Cascais"}, {"Sintra", "Sintra"}}},
        {"PT|13", {{"Porto", "Porto"}, {"Maia", "Maia"}, {"Matosinhos", "Matosinhos"}}},
        {"PT|18", {{"Viseu", "Viseu"}}},
        {"BR|SP", {{"São Paulo", "São Paulo"}, {"Campinas", "Campinas"}}},
        {"BR|RJ", {{"Rio de Janeiro", "Rio de Janeiro"}, {"Niterói", "Niterói"}}},
        {"BR|MG", {{"Belo Horizonte", "Belo Horizonte"}}},
        {"ES|MD", {{"Madrid", "Madrid"}, {"Alcalá de Henares", "Alcalá de Henares"}}},
        {"ES|B", {{"Barcelona", "Barcelona"}}},
    };
    for (const auto &[key, pairs] : byState) {
        // The key is upper-cased like the query, so the two sides compare alike whatever case the
        // table is written in.
        if (query == QString::fromUtf8(key).toUpper()) {
            return fixedList(pairs, QStringLiteral("Municipio"));
        }
    }
    return fixedList({}, QStringLiteral("Municipio"));
}

SoapReply entityRead(HandlerContext &context)
{
    // Looks up one exact code, unlike the partial matching of EntityRows::search.
    Fields row = EntityRows::detail(context, context.field(QStringLiteral("Query")).trimmed());
    // The sale reads the e-mail under "Email"; the entity form reads "E_Mail".
    for (const auto &[key, value] : Fields(row)) {
        if (key == u"E_Mail") {
            // The loop walks a temporary copy, so row may grow here. Iterating over row itself
            // would leave key and value dangling once the append moved its storage.
            row.append({QStringLiteral("Email"), value});
        }
    }
    // An unknown code must give zero rows; wrapping the empty Fields would send one blank row
    // instead.
    return SoapReply::jqRows(row.isEmpty() ? QList<Fields>{} : QList<Fields>{row});
}

// Joins the rows as "Table" records without a root element. The caller decides what surrounds
// them: mobSearch adds NewDataSet itself, while mobDetail hands the bare records to
// SoapReply::mob.
QByteArray mobTables(const QList<Fields> &rows)
{
    QByteArray content;
    for (const Fields &row : rows) {
        content += SoapReply::record(row, QStringLiteral("Table"));
    }
    return content;
}

// The point-of-sale search by name or tax id, rows escaped inside the result.
SoapReply mobSearch(HandlerContext &context)
{
    return SoapReply::mobEscaped("<NewDataSet>" + mobTables(EntityRows::search(context, context.field(QStringLiteral("Query"))))
                                 + "</NewDataSet>");
}

// Shares the action name ReadEntity with mobSearch, but takes an exact code and returns at most
// one record.
SoapReply mobDetail(HandlerContext &context)
{
    const Fields row = EntityRows::detail(context, context.field(QStringLiteral("Query")).trimmed());
    return SoapReply::mob(mobTables(row.isEmpty() ? QList<Fields>{} : QList<Fields>{row}));
}

// The EU VAT check as VIES answers it: the sample numbers below are registered, others not.
SoapReply checkVat(HandlerContext &context)
{
    // Both fields are compared as sent apart from outer spaces, so "es" does not match "ES".
    const QString country = context.field(QStringLiteral("countryCode")).trimmed();
    const QString number = context.field(QStringLiteral("vatNumber")).trimmed();
    struct Registered
    {
        const char *country;
        const char *number;
        const char *name;
        const char *address;
    };
    // The number leaves out the country prefix, which has its own field. B12345678 is also the tax
    // id of sample E1001, though the name given here is a different one.
    static const Registered registered[] = {
        {"ES", "B12345678", "DISTRIBUCIONES SOL SL", "CALLE MAYOR 10, 28013 MADRID"},
        {"PT", "503004006", "BRUNO COSTA UNIPESSOAL LDA", "AVENIDA DA LIBERDADE 200, 1250-147 LISBOA"},
        {"FR", "40303265045", "SOCIETE DES VINS DU SUD", "12 RUE DE LA REPUBLIQUE, 13001 MARSEILLE"},
    };
    // These defaults remain when no entry matches: an unknown number is a normal answer with valid
    // "false" and dashes, not a fault.
    QString valid = QStringLiteral("false");
    QString name = QStringLiteral("---");
    QString address = QStringLiteral("---");
    for (const Registered &r : registered) {
        if (country == QLatin1String(r.country) && number == QLatin1String(r.number)) {
            valid = QStringLiteral("true");
            name = QString::fromUtf8(r.name);
            address = QString::fromUtf8(r.address);
        }
    }
    // Country and number are echoed back trimmed, and the request date is a constant, so equal
    // requests get equal replies.
    return SoapReply::soap("<checkVatResponse xmlns=\"urn:ec.europa.eu:taxud:vies:services:checkVat:types\">"
                           + SoapReply::element(QStringLiteral("countryCode"), country)
                           + SoapReply::element(QStringLiteral("vatNumber"), number)
                           + SoapReply::element(QStringLiteral("requestDate"), QStringLiteral("2026-01-01+01:00"))
                           + SoapReply::element(QStringLiteral("valid"), valid)
                           + SoapReply::element(QStringLiteral("name"), name)
                           + SoapReply::element(QStringLiteral("address"), address) + "</checkVatResponse>");
}

// A missing key and a value that is not a JSON string both come back as empty text, so a caller
// needs a single isEmpty() test.
QString textOf(const QJsonObject &record, const QString &name)
{
    return record.value(name).toString().trimmed();
}

// Empty or malformed text gives an empty object instead of an error; search and detail then work
// from the columns alone.
QJsonObject recordJson(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

} // namespace

namespace EntityRows {

QList<Fields> search(const HandlerContext &context, const QString &query)
{
    const QString wanted = query.trimmed();
    // Nothing or a lone "%" lists the whole company. Inside a longer query the percent sign is an
    // ordinary character, since the SQL uses instr and not LIKE.
    const bool all = wanted.isEmpty() || wanted == u"%";
    QList<Fields> out;
    // The flag is bound first and makes the OR true for each row when everything is wanted.
    // Otherwise the text may sit anywhere in code, name or tax id: "paul" finds E1003 through
    // "Comercial Paulista Ltda.", and "e100" finds E1001 to E1004 by code.
    const QList<Fields> found = context.rows(
        QStringLiteral("SELECT code, name, tax_id, city, country, email, record FROM entities WHERE company = ? AND "
                       "(? OR instr(lower(code), lower(?)) > 0 OR instr(lower(name), lower(?)) > 0 "
                       "OR instr(lower(tax_id), lower(?)) > 0) ORDER BY code"),
        {context.company(), all, wanted, wanted, wanted});
    for (const Fields &stored : found) {
        // Finds a value by column name, so the order of the SELECT list does not matter here. A
        // name the query did not select gives empty text, not an error.
        auto column = [&stored](const char *name) {
            for (const auto &[key, value] : stored) {
                if (key == QLatin1String(name)) {
                    return value;
                }
            }
            return QString();
        };
        const QJsonObject record = recordJson(column("record"));
        Fields row{{QStringLiteral("Entidade"), column("code")},
                   {QStringLiteral("Nome"), column("name")},
                   {QStringLiteral("Contribuinte"), column("tax_id")},
                   {QStringLiteral("Localidade"), column("city")},
                   {QStringLiteral("Pais"), column("country")}};
        // At most one e-mail field is sent, under the name it was found by, and the record's
        // "Correio_Eletronico" wins over the column. E1004 therefore gets "Correio_Eletronico",
        // E1001 gets "Email" and E1002 gets neither.
        if (!textOf(record, QStringLiteral("Correio_Eletronico")).isEmpty()) {
            row.append({QStringLiteral("Correio_Eletronico"), textOf(record, QStringLiteral("Correio_Eletronico"))});
        } else if (!column("email").trimmed().isEmpty()) {
            row.append({QStringLiteral("Email"), column("email")});
        }
        out.append(row);
    }
    return out;
}

// Builds the row in three layers: the table columns, then the saved record over them, then the
// change stamp. An empty result means that the company has no such code, and callers test for
// that.
Fields detail(const HandlerContext &context, const QString &code)
{
    // The company condition is essential, because the same codes exist in both seeded companies.
    const QList<Fields> found = context.rows(
        QStringLiteral("SELECT code, name, tax_id, address, postal_code, city, country, email, phone, record, "
                       "changed_at FROM entities WHERE company = ? AND code = ?"),
        {context.company(), code});
    if (found.isEmpty()) {
        return {};
    }
    const Fields &stored = found.constFirst();
    auto column = [&stored](const char *name) {
        for (const auto &[key, value] : stored) {
            if (key == QLatin1String(name)) {
                return value;
            }
        }
        return QString();
    };
    // "Activo" has no column behind it and is "1" unless the saved record carries its own value.
    Fields row{{QStringLiteral("Entidade"), column("code")},    {QStringLiteral("Nome"), column("name")},
               {QStringLiteral("Contribuinte"), column("tax_id")}, {QStringLiteral("Pais"), column("country")},
               {QStringLiteral("Morada1"), column("address")},  {QStringLiteral("Codigo_Postal"), column("postal_code")},
               {QStringLiteral("Localidade"), column("city")},  {QStringLiteral("E_Mail"), column("email")},
               {QStringLiteral("Telefone"), column("phone")},   {QStringLiteral("Activo"), QStringLiteral("1")}};
    // The record as saved last lays its fields over the columns, keeping their places.
    const QJsonObject record = recordJson(column("record"));
    // For E1003, "Localidade" is overwritten in place, while "Numero" and "Estado" have no column
    // field and are appended after the others.
    for (auto it = record.begin(); it != record.end(); ++it) {
        // A value that is not a string turns into empty text, and it still replaces what the
        // column gave.
        const QString value = it.value().toString();
        bool replaced = false;
        for (auto &[key, text] : row) {
            if (key == it.key()) {
                text = value;
                replaced = true;
            }
        }
        if (!replaced) {
            row.append({it.key(), value});
        }
    }
    // The stamp a change sends back, so it is not laid over another clerk's later one.
    row.append({QStringLiteral("Data_Alteracao"), column("changed_at")});
    return row;
}

} // namespace EntityRows

void registerPosEntityHandlers(HandlerRegistry &registry)
{
    using Kind = HandlerRegistry::Kind;
    // The migration has no SQL statements of its own, only the seed function, so the entities
    // table must exist before it runs.
    registry.addMigration({QStringLiteral("pos-entities-001"), {}, seedPosEntities});
    registry.add(QStringLiteral("JQ"), QStringLiteral("Entity.Read"), {}, Kind::Read, entityRead);
    registry.add(QStringLiteral("JQ"), QStringLiteral("Lookup.Country"), {}, Kind::Read, countries);
    registry.add(QStringLiteral("JQ"), QStringLiteral("Lookup.Activity"), {}, Kind::Read, activities);
    registry.add(QStringLiteral("JQ"), QStringLiteral("Lookup.EntityType"), {}, Kind::Read, entityTypes);
    registry.add(QStringLiteral("JQ"), QStringLiteral("Lookup.PriceType"), {}, Kind::Read, priceTypes);
    registry.add(QStringLiteral("JQ"), QStringLiteral("Lookup.PaymentTerm"), {}, Kind::Read, paymentTerms);
    registry.add(QStringLiteral("JQ"), QStringLiteral("Lookup.Vat"), {}, Kind::Read, vatCodes);
    registry.add(QStringLiteral("JQ"), QStringLiteral("Lookup.EntityZone"), {}, Kind::Read, entityZones);
    registry.add(QStringLiteral("JQ"), QStringLiteral("Lookup.State"), {}, Kind::Read, states);
    registry.add(QStringLiteral("JQ"), QStringLiteral("Lookup.City"), {}, Kind::Read, cities);
    // The version text tells the two ReadEntity handlers apart: "2.0" searches by partial text and
    // "1.0" reads one exact code.
    registry.add(QStringLiteral("Mob"), QStringLiteral("ReadEntity"), QStringLiteral("2.0"), Kind::Read, mobSearch);
    registry.add(QStringLiteral("Mob"), QStringLiteral("ReadEntity"), QStringLiteral("1.0"), Kind::Read, mobDetail);
    // The VIES stand-in (scripts/run points the VIES endpoint here): no session, no action.
    registry.addWithoutSession(QStringLiteral("checkVat"), QString(), Kind::Read, checkVat);
}
