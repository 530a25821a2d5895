// A customer's sub-records as the office editor reads them: brands and models, related
// entities, variables, files, access users and special prices. Brands and models and prices
// share their tables with the point of sale's editor.
#include "handler_areas.h"
#include "handler_context.h"
#include "handler_registry.h"
#include "soap_reply.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QSqlDatabase>
#include <QString>

namespace {

QString officeRecordEntity(const HandlerContext &context)
{
    return context.field(QStringLiteral("Query")).trimmed();
}

// An access password is kept only as a salted digest, never as typed.
QByteArray officeAccessDigest(const QString &password, const QByteArray &salt)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, 10000, 32);
}

void seedOfficeEntityRecords(QSqlDatabase &db)
{
    // The first sample customers get the fields the office form asks for, so they save as they are.
    static const char *const places[][3] = {{"C0001", "13", "Porto"}, {"C0002", "11", "Lisboa"},
                                            {"C0003", "03", "Braga"}, {"C0004", "11", "Cascais"},
                                            {"C0005", "18", "Viseu"}};
    for (const QString &company : {QStringLiteral("x"), QStringLiteral("LOJA2")}) {
        for (const auto &place : places) {
            runSql(db,
                   QStringLiteral("UPDATE entities SET record = json_object('Descricao_Postal', city, 'Estado', ?, "
                                  "'Municipio', ?, 'Actividade', '00') WHERE company = ? AND code = ? AND record = '{}'"),
                   {QString::fromUtf8(place[1]), QString::fromUtf8(place[2]), company, QString::fromUtf8(place[0])});
        }
        runSql(db,
               QStringLiteral("UPDATE entity_brand_models SET brand = 'LUSA', model = 'LP2' WHERE company = ? AND "
                              "entity = 'C0001'"),
               {company});
        runSql(db,
               QStringLiteral("UPDATE entity_brand_models SET brand = 'NORD', model = 'N600' WHERE company = ? AND "
                              "entity = 'C0004'"),
               {company});
        runSql(db,
               QStringLiteral("UPDATE entity_prices SET discount = '5', notes = 'Campanha de inverno' WHERE company = ? "
                              "AND entity = 'C0001' AND reference = 'CAF001'"),
               {company});
        runSql(db,
               QStringLiteral("UPDATE entity_prices SET start = '10', doc_type = 'FT' WHERE company = ? "
                              "AND entity = 'C0001' AND reference = 'BEB010'"),
               {company});
        runSql(db,
               QStringLiteral("INSERT INTO entity_related (company, entity, related, notes, date) VALUES "
                              "(?, 'C0001', 'C0004', 'Fornece o café do hotel', '2025-04-08')"),
               {company});
        runSql(db,
               QStringLiteral("INSERT INTO entity_variable_names (company, code, description) VALUES "
                              "(?, 'HORARIO', 'Horário de entrega'), (?, 'CANAL', 'Canal de venda'), "
                              "(?, 'VISITA', 'Dia de visita')"),
               {company, company, company});
        runSql(db,
               QStringLiteral("INSERT INTO entity_variables (company, entity, variable, value, date) VALUES "
                              "(?, 'C0001', 'HORARIO', '09:00-12:00', '2025-02-10'), "
                              "(?, 'C0001', 'CANAL', 'Revenda', '2025-02-10')"),
               {company, company});
        runSql(db,
               QStringLiteral("INSERT INTO entity_files (company, entity, code, name, file_name, system, date) VALUES "
                              "(?, 'C0001', 1, 'Contrato de manutenção', 'contrato_manutencao.pdf', '0', '2024-11-05')"),
               {company});
        const QByteArray salt = QByteArrayLiteral("kivo-sample-access-C0001");
        runSql(db,
               QStringLiteral("INSERT INTO entity_access (company, entity, user, level, active, salt, hash, date) "
                              "VALUES (?, 'C0001', 'ana.martins', '8', '1', ?, ?, '2025-03-02')"),
               {company, salt, officeAccessDigest(QStringLiteral("ana-portal-2025"), salt)});
    }
}

SoapReply officeBrandModels(HandlerContext &context)
{
    return SoapReply::jqRows(context.rows(
        QStringLiteral("SELECT brand_model AS Marca_Modelo, brand || ' : ' || brand_model AS Marca, model AS Codigo_MM, "
                       "notes AS Observacoes, date AS Data FROM entity_brand_models WHERE company = ? AND entity = ? "
                       "ORDER BY date"),
        {context.company(), officeRecordEntity(context)}));
}

SoapReply officeRelated(HandlerContext &context)
{
    return SoapReply::jqRows(context.rows(
        QStringLiteral("SELECT r.related AS Entidade_Relacionado, COALESCE(e.name, r.related) AS Nome, "
                       "r.notes AS Observacoes, r.date AS Data FROM entity_related r LEFT JOIN entities e "
                       "ON e.company = r.company AND e.code = r.related WHERE r.company = ? AND r.entity = ? "
                       "ORDER BY r.date, r.related"),
        {context.company(), officeRecordEntity(context)}));
}

SoapReply officeVariables(HandlerContext &context)
{
    return SoapReply::jqRows(context.rows(
        QStringLiteral("SELECT v.variable AS Variavel, COALESCE(n.description, v.variable) AS Descricao, v.value AS Valor, "
                       "v.date AS Data FROM entity_variables v LEFT JOIN entity_variable_names n "
                       "ON n.company = v.company AND n.code = v.variable WHERE v.company = ? AND v.entity = ? "
                       "ORDER BY v.variable"),
        {context.company(), officeRecordEntity(context)}));
}

SoapReply officeFiles(HandlerContext &context)
{
    return SoapReply::jqRows(context.rows(
        QStringLiteral("SELECT code AS Ficheiro, name AS Nome, file_name AS Nome_Ficheiro, system AS Sistema, "
                       "date AS Data FROM entity_files WHERE company = ? AND entity = ? ORDER BY code"),
        {context.company(), officeRecordEntity(context)}));
}

// Never the password, nor its digest.
SoapReply officeAccess(HandlerContext &context)
{
    return SoapReply::jqRows(context.rows(
        QStringLiteral("SELECT user AS User, level AS Nivel, active AS Activo, date AS Data FROM entity_access "
                       "WHERE company = ? AND entity = ? ORDER BY user"),
        {context.company(), officeRecordEntity(context)}));
}

SoapReply officePrices(HandlerContext &context)
{
    return SoapReply::jqRows(context.rows(
        QStringLiteral("SELECT reference AS Referencia, description AS Descricao, start AS Inicio, end AS Fim, "
                       "price AS Valor, discount AS Desconto, doc_type AS Tipo_Documento, notes AS Observacoes, "
                       "date AS Data FROM entity_prices WHERE company = ? AND entity = ? ORDER BY reference"),
        {context.company(), officeRecordEntity(context)}));
}

} // namespace

void registerOfficeEntityRecordHandlers(HandlerRegistry &registry)
{
    using Kind = HandlerRegistry::Kind;
    registry.addMigration(
        {QStringLiteral("office-entity-records-001"),
         {QStringLiteral("ALTER TABLE entity_brand_models ADD COLUMN brand TEXT NOT NULL DEFAULT ''"),
          QStringLiteral("ALTER TABLE entity_brand_models ADD COLUMN model TEXT NOT NULL DEFAULT ''"),
          QStringLiteral("ALTER TABLE entity_prices ADD COLUMN start TEXT NOT NULL DEFAULT '1'"),
          QStringLiteral("ALTER TABLE entity_prices ADD COLUMN end TEXT NOT NULL DEFAULT '99'"),
          QStringLiteral("ALTER TABLE entity_prices ADD COLUMN discount TEXT NOT NULL DEFAULT '0'"),
          QStringLiteral("ALTER TABLE entity_prices ADD COLUMN doc_type TEXT NOT NULL DEFAULT ''"),
          QStringLiteral("ALTER TABLE entity_prices ADD COLUMN notes TEXT NOT NULL DEFAULT ''"),
          QStringLiteral("CREATE TABLE entity_related (company TEXT NOT NULL, entity TEXT NOT NULL, related TEXT NOT "
                         "NULL, notes TEXT NOT NULL, date TEXT NOT NULL, PRIMARY KEY (company, entity, related))"),
          QStringLiteral("CREATE TABLE entity_variable_names (company TEXT NOT NULL, code TEXT NOT NULL, description "
                         "TEXT NOT NULL, PRIMARY KEY (company, code))"),
          QStringLiteral("CREATE TABLE entity_variables (company TEXT NOT NULL, entity TEXT NOT NULL, variable TEXT NOT "
                         "NULL, value TEXT NOT NULL, date TEXT NOT NULL, PRIMARY KEY (company, entity, variable))"),
          QStringLiteral("CREATE TABLE entity_files (company TEXT NOT NULL, entity TEXT NOT NULL, code INTEGER NOT NULL, "
                         "name TEXT NOT NULL, file_name TEXT NOT NULL, system TEXT NOT NULL, date TEXT NOT NULL, "
                         "PRIMARY KEY (company, entity, code))"),
          QStringLiteral("CREATE TABLE entity_access (company TEXT NOT NULL, entity TEXT NOT NULL, user TEXT NOT NULL, "
                         "level TEXT NOT NULL, active TEXT NOT NULL, salt BLOB NOT NULL, hash BLOB NOT NULL, "
                         "date TEXT NOT NULL, PRIMARY KEY (company, entity, user))")},
         seedOfficeEntityRecords});
    const QString jq = QStringLiteral("JQ");
    registry.add(jq, QStringLiteral("Entity.BrandModel.Query"), {}, Kind::Read, officeBrandModels);
    registry.add(jq, QStringLiteral("Entity.Related.Query"), {}, Kind::Read, officeRelated);
    registry.add(jq, QStringLiteral("Entity.Variable.Query"), {}, Kind::Read, officeVariables);
    registry.add(jq, QStringLiteral("Entity.File.Query"), {}, Kind::Read, officeFiles);
    registry.add(jq, QStringLiteral("Entity.Access.Query"), {}, Kind::Read, officeAccess);
    registry.add(jq, QStringLiteral("Entity.Price.Query"), {}, Kind::Read, officePrices);
}
