// A customer's sub-records as the point-of-sale editor reads and writes them: contacts,
// addresses (with map points), brands and models, and prices.
#include "handler_areas.h"
#include "handler_context.h"
#include "handler_registry.h"
#include "soap_reply.h"

#include <QCryptographicHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace {

// Reads and writes the records that belong to an entity: contacts and the ways to reach them,
// addresses with map points, brand models and prices. Most handlers take the entity code from the
// Query field and written values through sent, run SQL limited to the company and entity, and
// answer with rows or, after a write, with the record's number through done. New records are
// numbered per entity, and updates and deletes look at the affected row count to notice a record
// that is not there. Registration adds the migrations that create and fill the tables, and binds
// several write handlers under two action names.
void seedEntityRecords(QSqlDatabase &db)
{
    for (const QString &company : {QStringLiteral("x"), QStringLiteral("LOJA2")}) {
        // Each tuple has one placeholder for the company, so a tuple added here needs one more
        // company in the bound list.
        runSql(db,
               QStringLiteral("INSERT INTO entity_contacts (company, entity, code, name, notes, system, date) VALUES "
                              "(?, 'C0001', 1, 'Ana Martins', 'Gerência', '1', '2025-03-02'), "
                              "(?, 'C0001', 2, 'Rui Martins', 'Encomendas às terças', '0', '2025-06-11'), "
                              "(?, 'C0004', 1, 'Receção Hotel Mar Azul', 'Turno da manhã', '0', '2025-09-20')"),
               {company, company, company});
        // The system value '1' marks an address that deleteAddress refuses, so C0001 keeps address
        // 1 but may lose address 2. In the points, x is the longitude and y the latitude, both as
        // text, and empty text means that the address has no point.
        runSql(db,
               QStringLiteral(
                   "INSERT INTO entity_addresses (company, entity, code, street, number, street2, locality, country, "
                   "state, city, postal_code, postal_description, seller, system, mail, x, y) VALUES "
                   "(?, 'C0001', 1, 'Rua do Almada', '101', '', 'Porto', 'PT', '13', 'Porto', '4050-037', 'Porto', "
                   "'', '1', '1', '-8.6132', '41.1496'), "
                   "(?, 'C0001', 2, 'Rua de Cedofeita', '300', '2.º esq.', 'Porto', 'PT', '13', 'Porto', "
                   "'4050-174', 'Porto', '2', '0', '0', '', ''), "
                   "(?, 'C0004', 1, 'Estrada Marginal', '8', '', 'Cascais', 'PT', '11', 'Cascais', '2750-310', "
                   "'Cascais', '', '1', '1', '-9.4215', '38.6979')"),
               {company, company, company});
        runSql(db,
               QStringLiteral("INSERT INTO entity_brand_models (company, entity, brand_model, notes, date) VALUES "
                              "(?, 'C0001', 'Máquina de café Lusa Pro 2', 'Contrato de manutenção', '2024-11-05'), "
                              "(?, 'C0004', 'Frigorífico Nordfrio 600', '', '2025-02-14')"),
               {company, company});
        // Prices are text with a decimal point, and the price list returns them exactly as stored.
        runSql(db,
               QStringLiteral("INSERT INTO entity_prices (company, entity, reference, description, price, date) VALUES "
                              "(?, 'C0001', 'CAF001', 'Café expresso', '0.65', '2025-01-01'), "
                              "(?, 'C0001', 'BEB010', 'Água 50 cl', '0.90', '2025-01-01'), "
                              "(?, 'C0004', 'PRA001', 'Prato do dia', '8.50', '2025-05-01')"),
               {company, company, company});
    }
}

// The entity code comes from Query for writes too, not from the record block. contactMethods is
// the exception: it splits Query itself.
QString code(const HandlerContext &context)
{
    return context.field(QStringLiteral("Query")).trimmed();
}

// The written fields, from the request's record block (point of sale) or, as the office
// sends them, plain field elements.
QString sent(const HandlerContext &context, const QString &name)
{
    // The first block that has the field decides, even if its value is blank; the plain field is
    // read only when no block has it.
    for (const SoapNode &record : context.request().job.all(QStringLiteral("EntidadeFicha"))) {
        if (record.has(name)) {
            return record.field(name).trimmed();
        }
    }
    return context.field(name).trimmed();
}

// The tables created below have no foreign key to entities, so this check is what keeps the create
// handlers from adding records to an entity that does not exist. It has to run before their first
// write.
void requireEntity(const HandlerContext &context)
{
    // SELECT 1 gives null only when no row matches, so the test does not depend on the contents of
    // the entity.
    if (context.scalar(QStringLiteral("SELECT 1 FROM entities WHERE company = ? AND code = ?"),
                       {context.company(), code(context)})
            .isNull()) {
        throw HandlerError(QStringLiteral("Erro_Entidade"), QStringLiteral("A entidade %1 não existe.").arg(code(context)));
    }
}

// One row with Erro "0" and the key of the record written. After a create this is how the client
// learns the new number: the first contact added to the seeded C0001 answers Contacto=3.
SoapReply done(const QString &key, const QString &value)
{
    return SoapReply::jqRows({{{QStringLiteral("Erro"), QStringLiteral("0")}, {key, value}}});
}

// The SQL aliases are the field names of the reply, so renaming one changes what the client
// receives. An unknown entity gives no rows, not an error.
SoapReply contacts(HandlerContext &context)
{
    return SoapReply::jqRows(context.rows(
        QStringLiteral("SELECT code AS Contacto, name AS Nome, notes AS Observacoes, system AS Sistema, date AS Data "
                       "FROM entity_contacts WHERE company = ? AND entity = ? ORDER BY code"),
        {context.company(), code(context)}));
}

// The contact numbers refer to the contacts seeded above: 1 and 2 of C0001, and 1 of C0004. The
// method code starts again at 1 for each contact.
void seedContactMethods(QSqlDatabase &db)
{
    for (const QString &company : {QStringLiteral("x"), QStringLiteral("LOJA2")}) {
        runSql(db,
               QStringLiteral("INSERT INTO entity_contact_methods (company, entity, contact, code, kind, value, notes) "
                              "VALUES (?, 'C0001', 1, 1, 'Email', 'ana.gerencia@example.pt', 'Faturas'), "
                              "(?, 'C0001', 1, 2, 'Telemovel', '912 345 678', ''), "
                              "(?, 'C0001', 2, 1, 'Email', 'encomendas@example.pt', 'Encomendas'), "
                              "(?, 'C0001', 2, 2, 'Telefone', '223 456 789', ''), "
                              "(?, 'C0001', 2, 3, 'Email', 'ANA.MARTINS@example.pt', 'Cópia para a gerência'), "
                              "(?, 'C0004', 1, 1, 'Email', 'rececao@hotelmarazul.example.pt', '')"),
               {company, company, company, company, company, company});
    }
}

// One contact's ways of being reached; the query is the entity, "|" and the contact.
SoapReply contactMethods(HandlerContext &context)
{
    // "C0001|2" splits into entity C0001 and contact 2. Without a bar the contact part is empty
    // and no row matches.
    const QString query = context.field(QStringLiteral("Query"));
    // The left join keeps a method whose kind has no entry in entity_contact_types, and COALESCE
    // then shows the kind itself as the description. The kind goes out twice, as Tipo and as
    // Tipo_Contacto.
    return SoapReply::jqRows(context.rows(
        QStringLiteral("SELECT m.contact AS Contacto, m.code AS Metodo, m.kind AS Tipo, m.value AS Numero, "
                       "m.notes AS Observacoes, m.kind AS Tipo_Contacto, COALESCE(t.description, m.kind) AS Descricao, "
                       "m.extension AS Extensao, m.date AS Data, m.system AS Sistema FROM entity_contact_methods m "
                       "LEFT JOIN entity_contact_types t ON t.company = m.company AND t.code = m.kind "
                       "WHERE m.company = ? AND m.entity = ? AND m.contact = ? ORDER BY m.code"),
        {context.company(), query.section(QLatin1Char('|'), 0, 0).trimmed(),
         query.section(QLatin1Char('|'), 1).trimmed()}));
}

SoapReply addresses(HandlerContext &context)
{
    // "0" asks for the company's own load and exit addresses; the final consumer, whose code
    // is "0" too, keeps none of its own.
    if (code(context) == u"0") {
        // Uses the same names as the entity query for the fields both have, so a client can read
        // either list alike. The country is a constant description here, not a code, and position
        // puts the head office before the warehouse.
        return SoapReply::jqRows(context.rows(
            QStringLiteral("SELECT code AS Codigo_Morada, description AS Descricao, street AS Morada1, "
                           "trim(street) AS Morada, postal_code AS Codigo_Postal, locality AS Localidade, "
                           "'Portugal' AS Pais_Descricao FROM company_addresses WHERE company = ? ORDER BY position"),
            {context.company()}));
    }
    // The street is sent both as Morada and as Morada1, while the write handlers read it back as
    // "Morada".
    return SoapReply::jqRows(context.rows(
        QStringLiteral("SELECT a.code AS Codigo_Morada, a.street AS Morada, "
                       "a.street AS Morada1, a.number AS Numero, a.street2 AS Morada2, a.locality AS Localidade, "
                       "a.country AS Pais, a.state AS Estado, a.city AS Municipio, a.postal_code AS Codigo_Postal, "
                       "a.postal_description AS Descricao_Postal, a.seller AS Vendedor, a.system AS Sistema, "
                       "a.mail AS Correspondencia, a.x AS X, a.y AS Y FROM entity_addresses a "
                       "WHERE a.company = ? AND a.entity = ? ORDER BY a.code"),
        {context.company(), code(context)}));
}

// The dates are text in year-month-day form, so sorting them as text gives the oldest first.
SoapReply brandModels(HandlerContext &context)
{
    return SoapReply::jqRows(context.rows(
        QStringLiteral("SELECT brand_model AS Marca_Modelo, notes AS Observacoes, date AS Data FROM entity_brand_models "
                       "WHERE company = ? AND entity = ? ORDER BY date"),
        {context.company(), code(context)}));
}

SoapReply prices(HandlerContext &context)
{
    return SoapReply::jqRows(context.rows(
        QStringLiteral("SELECT reference AS Referencia, description AS Descricao, price AS Preco, date AS Data "
                       "FROM entity_prices WHERE company = ? AND entity = ? ORDER BY reference"),
        {context.company(), code(context)}));
}

// The order matters: the entity is checked, then the number is worked out, then the row is
// inserted with that number.
SoapReply createContact(HandlerContext &context)
{
    requireEntity(context);
    // Numbers run per entity: C0001 with contacts 1 and 2 gets 3, and an entity without contacts
    // gets 0 + 1 = 1. Because it builds on the highest number present, the number of a deleted
    // last contact is given out again.
    const int next = context
                         .scalar(QStringLiteral("SELECT COALESCE(MAX(code), 0) + 1 FROM entity_contacts "
                                                "WHERE company = ? AND entity = ?"),
                                 {context.company(), code(context)})
                         .toInt();
    // New contacts get system '0', which leaves them open to deleteContact.
    context.exec(QStringLiteral("INSERT INTO entity_contacts (company, entity, code, name, notes, system, date) "
                                "VALUES (?, ?, ?, ?, ?, '0', date('now'))"),
                 {context.company(), code(context), next, sent(context, QStringLiteral("Nome")),
                  sent(context, QStringLiteral("Observacoes"))});
    return done(QStringLiteral("Contacto"), QString::number(next));
}

// NULLIF turns a blank into null and COALESCE then picks the stored value, so a name or note can
// be replaced here but not emptied. The entity needs no check of its own, because a wrong one
// matches no row.
SoapReply changeContact(HandlerContext &context)
{
    const QString contact = sent(context, QStringLiteral("Contacto"));
    // Blank fields are not sent: what is left out keeps its value.
    const QSqlQuery changed = context.exec(
        QStringLiteral("UPDATE entity_contacts SET name = COALESCE(NULLIF(?, ''), name), "
                       "notes = COALESCE(NULLIF(?, ''), notes) WHERE company = ? AND entity = ? AND code = ?"),
        {sent(context, QStringLiteral("Nome")), sent(context, QStringLiteral("Observacoes")), context.company(),
         code(context), contact});
    // Company, entity and code form the primary key, so the count is 0 or 1. SQLite counts matched
    // rows, so sending the values already stored still counts as 1 and succeeds.
    if (changed.numRowsAffected() != 1) {
        throw HandlerError(QStringLiteral("Erro_Contacto"), QStringLiteral("O contacto %1 não existe.").arg(contact));
    }
    return done(QStringLiteral("Contacto"), contact);
}

SoapReply deleteContact(HandlerContext &context)
{
    const QString contact = sent(context, QStringLiteral("Contacto"));
    // With the system test inside the DELETE, check and removal are one statement. Contact 1 of
    // C0001 is seeded with '1' and stays; contact 2 can go.
    const QSqlQuery removed = context.exec(
        QStringLiteral("DELETE FROM entity_contacts WHERE company = ? AND entity = ? AND code = ? AND system <> '1'"),
        {context.company(), code(context), contact});
    // A count of 0 does not say whether the contact is missing or protected, which is why the
    // message names both cases.
    if (removed.numRowsAffected() != 1) {
        throw HandlerError(QStringLiteral("Erro_Contacto"),
                           QStringLiteral("O contacto %1 não existe ou é do sistema.").arg(contact));
    }
    return done(QStringLiteral("Contacto"), contact);
}

// Supplies the values for createAddress and changeAddress, both of which bind them by position.
QVariantList addressValues(const HandlerContext &context)
{
    QVariantList values;
    // This order is the column order in both statements, from "Morada" for street to "Vendedor"
    // for seller. Moving a name, or adding one without changing both statements, would put values
    // in the wrong columns.
    for (const char *name : {"Morada", "Numero", "Morada2", "Localidade", "Pais", "Estado", "Municipio",
                             "Codigo_Postal", "Descricao_Postal", "Vendedor"}) {
        values.append(sent(context, QString::fromUtf8(name)));
    }
    return values;
}

SoapReply createAddress(HandlerContext &context)
{
    requireEntity(context);
    // Numbered like contacts, on a separate count: the next address of the seeded C0001 is 3.
    const int next = context
                         .scalar(QStringLiteral("SELECT COALESCE(MAX(code), 0) + 1 FROM entity_addresses "
                                                "WHERE company = ? AND entity = ?"),
                                 {context.company(), code(context)})
                         .toInt();
    // Three key values come first and the ten address fields follow, which fills the thirteen
    // placeholders of the INSERT.
    QVariantList values{context.company(), code(context), next};
    // Appending a list to a list adds its elements one by one, not as a single nested value.
    values.append(addressValues(context));
    // System, mail and the map point are constants here: a new address can be deleted and has no
    // point until placeOnMap sets one.
    context.exec(QStringLiteral("INSERT INTO entity_addresses (company, entity, code, street, number, street2, "
                                "locality, country, state, city, postal_code, postal_description, seller, system, "
                                "mail, x, y) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '0', '0', '', '')"),
                 values);
    return done(QStringLiteral("Codigo_Morada"), QString::number(next));
}

SoapReply changeAddress(HandlerContext &context)
{
    const QString address = sent(context, QStringLiteral("Codigo_Morada"));
    QVariantList values = addressValues(context);
    // The keys go after the ten fields because the WHERE placeholders come after those of SET.
    values << context.company() << code(context) << address;
    // Blank fields keep the stored value, as in changeContact. System, mail, x and y are not in
    // the list, so a changed street leaves the map point as it was.
    const QSqlQuery changed = context.exec(
        QStringLiteral("UPDATE entity_addresses SET street = COALESCE(NULLIF(?, ''), street), "
                       "number = COALESCE(NULLIF(?, ''), number), street2 = COALESCE(NULLIF(?, ''), street2), "
                       "locality = COALESCE(NULLIF(?, ''), locality), country = COALESCE(NULLIF(?, ''), country), "
                       "state = COALESCE(NULLIF(?, ''), state), city = COALESCE(NULLIF(?, ''), city), "
                       "postal_code = COALESCE(NULLIF(?, ''), postal_code), "
                       "postal_description = COALESCE(NULLIF(?, ''), postal_description), "
                       "seller = COALESCE(NULLIF(?, ''), seller) WHERE company = ? AND entity = ? AND code = ?"),
        values);
    // Reached for an unknown entity as well as an unknown number, since neither matches a row.
    if (changed.numRowsAffected() != 1) {
        throw HandlerError(QStringLiteral("Erro_Morada"), QStringLiteral("A morada %1 não existe.").arg(address));
    }
    return done(QStringLiteral("Codigo_Morada"), address);
}

SoapReply deleteAddress(HandlerContext &context)
{
    const QString address = sent(context, QStringLiteral("Codigo_Morada"));
    // Works as in deleteContact: the system test in the WHERE clause protects the main address
    // without a separate query.
    const QSqlQuery removed = context.exec(
        QStringLiteral("DELETE FROM entity_addresses WHERE company = ? AND entity = ? AND code = ? AND system <> '1'"),
        {context.company(), code(context), address});
    if (removed.numRowsAffected() != 1) {
        throw HandlerError(QStringLiteral("Erro_Morada"),
                           QStringLiteral("A morada %1 não existe ou é a morada principal.").arg(address));
    }
    return done(QStringLiteral("Codigo_Morada"), address);
}

// A stand-in for a geocoder: a fixed point in mainland Portugal for each address text.
std::pair<QString, QString> mapPoint(const QString &address)
{
    // A cryptographic hash gives the same bytes on each run and machine, so the same text keeps
    // the same point. Any change to the text, even in case, leads to another digest.
    const QByteArray digest = QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha256);
    // The first byte is scaled to 0 to 1.5 and added to -8.9, giving -8.9 to -7.4: byte 51 gives
    // 0.2 * 1.5 = 0.3, so -8.6. The cast to quint8 is needed because char may be signed, and bytes
    // from 128 up would then count as negative and leave the range.
    const double x = -8.9 + (quint8(digest.at(0)) / 255.0) * 1.5;
    // The second byte spans 37.2 to 41.7 in the same way: byte 102 gives 0.4 * 4.5 = 1.8, so 39.0.
    const double y = 37.2 + (quint8(digest.at(1)) / 255.0) * 4.5;
    // Four decimals with a point whatever the locale, the form the seeded points have.
    return {QString::number(x, 'f', 4), QString::number(y, 'f', 4)};
}

// The address a map entry names: by its code or its street text.
QString addressNamed(const HandlerContext &context, const QString &text)
{
    // For C0001, the texts "1", "Rua do Almada 101" and "Rua do Almada" all find address 1. The
    // trim lets a street with an empty number match without a trailing space. If several addresses
    // fit, the lowest code wins, and no match comes back as empty text.
    return context
        .scalar(QStringLiteral("SELECT code FROM entity_addresses WHERE company = ? AND entity = ? AND "
                               "(CAST(code AS TEXT) = ? OR trim(street || ' ' || number) = ? OR street = ?) "
                               "ORDER BY code LIMIT 1"),
                {context.company(), code(context), text, text, text})
        .toString();
}

// Serves both the create and the change action, since it finds out for itself whether the address
// exists: a known one gets new coordinates, an unknown one is added.
SoapReply placeOnMap(HandlerContext &context)
{
    requireEntity(context);
    const QString text = sent(context, QStringLiteral("Morada"));
    // Must come before the point is worked out: empty text has a digest too, and would otherwise
    // put an address without a street on the map.
    if (text.isEmpty()) {
        throw HandlerError(QStringLiteral("Erro_Maps"), QStringLiteral("Indique a morada."));
    }
    // The point is taken from the text as sent, not from the stored street, so naming the same
    // address by code or by street gives different points.
    const auto [x, y] = mapPoint(text);
    QString address = addressNamed(context, text);
    if (address.isEmpty()) {
        const int next = context
                             .scalar(QStringLiteral("SELECT COALESCE(MAX(code), 0) + 1 FROM entity_addresses "
                                                    "WHERE company = ? AND entity = ?"),
                                     {context.company(), code(context)})
                             .toInt();
        // The whole text becomes the street and the number stays empty. A later request with the
        // same text then finds this row through its street and updates it instead of adding
        // another.
        context.exec(QStringLiteral("INSERT INTO entity_addresses (company, entity, code, street, number, street2, "
                                    "locality, country, state, city, postal_code, postal_description, seller, system, "
                                    "mail, x, y) VALUES (?, ?, ?, ?, '', '', '', 'PT', '', '', '', '', '', '0', '0', "
                                    "?, ?)"),
                     {context.company(), code(context), next, text, x, y});
        // From here on both branches hold the address number as text, so one reply serves both.
        address = QString::number(next);
    } else {
        context.exec(QStringLiteral("UPDATE entity_addresses SET x = ?, y = ? WHERE company = ? AND entity = ? AND code = ?"),
                     {x, y, context.company(), code(context), address});
    }
    return done(QStringLiteral("Codigo_Morada"), address);
}

// Takes the address off the map by blanking its coordinates; the address row itself stays.
SoapReply removeFromMap(HandlerContext &context)
{
    const QString address = addressNamed(context, sent(context, QStringLiteral("Morada")));
    // Also covers an unknown entity, which has no addresses to match, so requireEntity is not
    // called.
    if (address.isEmpty()) {
        throw HandlerError(QStringLiteral("Erro_Maps"), QStringLiteral("A morada não existe."));
    }
    context.exec(QStringLiteral("UPDATE entity_addresses SET x = '', y = '' WHERE company = ? AND entity = ? AND code = ?"),
                 {context.company(), code(context), address});
    return done(QStringLiteral("Codigo_Morada"), address);
}

} // namespace

void registerPosEntityRecordHandlers(HandlerRegistry &registry)
{
    using Kind = HandlerRegistry::Kind;
    // The tables have to exist before seedEntityRecords fills them. Contacts and addresses are
    // keyed by company, entity and code, so a number can occur only once per entity. Brand models
    // and prices have no key, and the same reference may be stored twice.
    registry.addMigration(
        {QStringLiteral("pos-entity-records-001"),
         {QStringLiteral("CREATE TABLE entity_contacts (company TEXT NOT NULL, entity TEXT NOT NULL, code INTEGER NOT "
                         "NULL, name TEXT NOT NULL, notes TEXT NOT NULL, system TEXT NOT NULL, date TEXT NOT NULL, "
                         "PRIMARY KEY (company, entity, code))"),
          QStringLiteral("CREATE TABLE entity_addresses (company TEXT NOT NULL, entity TEXT NOT NULL, code INTEGER NOT "
                         "NULL, street TEXT NOT NULL, number TEXT NOT NULL, street2 TEXT NOT NULL, locality TEXT NOT "
                         "NULL, country TEXT NOT NULL, state TEXT NOT NULL, city TEXT NOT NULL, postal_code TEXT NOT "
                         "NULL, postal_description TEXT NOT NULL, seller TEXT NOT NULL, system TEXT NOT NULL, mail "
                         "TEXT NOT NULL, x TEXT NOT NULL, y TEXT NOT NULL, PRIMARY KEY (company, entity, code))"),
          QStringLiteral("CREATE TABLE entity_brand_models (company TEXT NOT NULL, entity TEXT NOT NULL, brand_model "
                         "TEXT NOT NULL, notes TEXT NOT NULL, date TEXT NOT NULL)"),
          QStringLiteral("CREATE TABLE entity_prices (company TEXT NOT NULL, entity TEXT NOT NULL, reference TEXT NOT "
                         "NULL, description TEXT NOT NULL, price TEXT NOT NULL, date TEXT NOT NULL)")},
         seedEntityRecords});
    // The key includes the contact, so two contacts of one entity can each have a method 1.
    registry.addMigration({QStringLiteral("entity-contact-methods-001"),
                           {QStringLiteral("CREATE TABLE entity_contact_methods (company TEXT NOT NULL, entity TEXT NOT "
                                           "NULL, contact INTEGER NOT NULL, code INTEGER NOT NULL, kind TEXT NOT NULL, "
                                           "value TEXT NOT NULL, notes TEXT NOT NULL, "
                                           "PRIMARY KEY (company, entity, contact, code))")},
                           seedContactMethods});
    registry.add(QStringLiteral("JQ"), QStringLiteral("Entity.Contact.Query"), {}, Kind::Read, contacts);
    // Filled by SQL from companies, so no seed function is given. The address is cut at its first
    // comma: the nine characters after it are a space and the postal code, and the rest is the
    // locality. "Rua A 1, 4000-001 Porto" gives "Rua A 1", "4000-001" and "Porto". The warehouse
    // takes its postal code and locality from the same address, and its street from the CASE.
    registry.addMigration(
        {QStringLiteral("company-addresses-001"),
         {QStringLiteral("CREATE TABLE company_addresses (company TEXT NOT NULL REFERENCES companies(code), "
                         "code TEXT NOT NULL, position INTEGER NOT NULL, description TEXT NOT NULL, street TEXT NOT NULL, "
                         "postal_code TEXT NOT NULL, locality TEXT NOT NULL, PRIMARY KEY (company, code))"),
          // The head office where the company's address says, and a warehouse goods leave from.
          QStringLiteral("INSERT INTO company_addresses SELECT code, 'SEDE', 1, 'Sede', "
                         "trim(substr(address, 1, instr(address, ',') - 1)), "
                         "trim(substr(address, instr(address, ',') + 1, 9)), "
                         "trim(substr(address, instr(address, ',') + 10)) FROM companies"),
          QStringLiteral("INSERT INTO company_addresses SELECT code, 'ARM1', 2, 'Armazém', "
                         "CASE code WHEN 'x' THEN 'Estrada da Circunvalação 200' ELSE 'Rua do Parque Industrial 8' END, "
                         "trim(substr(address, instr(address, ',') + 1, 9)), "
                         "trim(substr(address, instr(address, ',') + 10)) FROM companies")},
         {}});
    registry.add(QStringLiteral("JQ"), QStringLiteral("Entity.ContactMethod.Query"), {}, Kind::Read, contactMethods);
    registry.add(QStringLiteral("JQ"), QStringLiteral("Entity.Address.Query"), {}, Kind::Read, addresses);
    registry.add(QStringLiteral("JQ"), QStringLiteral("Ver_Marca_Modelo"), {}, Kind::Read, brandModels);
    registry.add(QStringLiteral("JQ"), QStringLiteral("Ver_Precos"), {}, Kind::Read, prices);
    // The actions registered as Kind::Write are the ones whose handlers change the tables; those
    // that only select use Kind::Read.
    registry.add(QStringLiteral("JQ"), QStringLiteral("Criar_Contacto"), {}, Kind::Write, createContact);
    registry.add(QStringLiteral("JQ"), QStringLiteral("Alterar_Contacto"), {}, Kind::Write, changeContact);
    registry.add(QStringLiteral("JQ"), QStringLiteral("Eliminar_Contacto"), {}, Kind::Write, deleteContact);
    registry.add(QStringLiteral("JQ"), QStringLiteral("Criar_Morada"), {}, Kind::Write, createAddress);
    registry.add(QStringLiteral("JQ"), QStringLiteral("Alterar_Morada"), {}, Kind::Write, changeAddress);
    registry.add(QStringLiteral("JQ"), QStringLiteral("Eliminar_Morada"), {}, Kind::Write, deleteAddress);
    // The office row dialog writes contacts and addresses under its own names.
    registry.add(QStringLiteral("JQ"), QStringLiteral("Entity.Contact.Create"), {}, Kind::Write, createContact);
    registry.add(QStringLiteral("JQ"), QStringLiteral("Entity.Contact.Update"), {}, Kind::Write, changeContact);
    registry.add(QStringLiteral("JQ"), QStringLiteral("Entity.Contact.Delete"), {}, Kind::Write, deleteContact);
    registry.add(QStringLiteral("JQ"), QStringLiteral("Entity.Address.Create"), {}, Kind::Write, createAddress);
    registry.add(QStringLiteral("JQ"), QStringLiteral("Entity.Address.Update"), {}, Kind::Write, changeAddress);
    registry.add(QStringLiteral("JQ"), QStringLiteral("Entity.Address.Delete"), {}, Kind::Write, deleteAddress);
    // Both actions share placeOnMap, so Criar_Maps on a known address moves its point, and
    // Alterar_Maps on an unknown one creates the address.
    registry.add(QStringLiteral("JQ"), QStringLiteral("Criar_Maps"), {}, Kind::Write, placeOnMap);
    registry.add(QStringLiteral("JQ"), QStringLiteral("Alterar_Maps"), {}, Kind::Write, placeOnMap);
    registry.add(QStringLiteral("JQ"), QStringLiteral("Eliminar_Maps"), {}, Kind::Write, removeFromMap);
}
