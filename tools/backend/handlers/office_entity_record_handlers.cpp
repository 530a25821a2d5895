// A customer's sub-records as the office editor reads them: brands and models, related
// entities, variables, files, access users and special prices. Brands and models and prices
// share their tables with the point of sale's editor.
#include "entity_file_store.h"
#include "handler_areas.h"
#include "handler_context.h"
#include "handler_registry.h"
#include "soap_reply.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QPasswordDigestor>
#include <QSqlDatabase>
#include <QString>

namespace {

// For most handlers here Query holds the entity code, but officeModels reads a brand from it and
// officeVariableValues a variable.
QString officeRecordEntity(const HandlerContext &context)
{
    return context.field(QStringLiteral("Query")).trimmed();
}

// An access password is kept only as a salted digest, never as typed.
QByteArray officeAccessDigest(const QString &password, const QByteArray &salt)
{
    // The access row stores the salt and the digest but not the hash, the 10000 rounds or the
    // 32-byte length. Changing any of these makes the digests already stored impossible to
    // reproduce from the right password.
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, 10000, 32);
}

// Seeds the first migration. The updates fill out sample rows that already exist and do nothing
// where a row is missing, while the inserts fill tables the same migration has just created.
void seedOfficeEntityRecords(QSqlDatabase &db)
{
    // The first sample customers get the fields the office form asks for, so they save as they are.
    static const char *const places[][3] = {{"C0001", "13", "Porto"}, {"C0002", "11", "Lisboa"},
                                            {"C0003", "03", "Braga"}, {"C0004", "11", "Cascais"},
                                            {"C0005", "18", "Viseu"}};
    for (const QString &company : {QStringLiteral("x"), QStringLiteral("LOJA2")}) {
        for (const auto &place : places) {
            // Only a record that is still '{}' is filled, so data already saved for a customer is
            // kept. The postal description is taken from the row's own city column. The values are
            // bound as state, municipality, company and code, which is not the order of the places
            // table.
            runSql(db,
                   QStringLiteral("UPDATE entities SET record = json_object('Descricao_Postal', city, 'Estado', ?, "
                                  "'Municipio', ?, 'Actividade', '00') WHERE company = ? AND code = ? AND record = '{}'"),
                   {QString::fromUtf8(place[1]), QString::fromUtf8(place[2]), company, QString::fromUtf8(place[0])});
        }
        // Rows that were there before the migration have an empty brand and model. These codes
        // match entries of seedOfficeEntityLists, which officeModelName needs when such a row is
        // edited.
        runSql(db,
               QStringLiteral("UPDATE entity_brand_models SET brand = 'LUSA', model = 'LP2' WHERE company = ? AND "
                              "entity = 'C0001'"),
               {company});
        runSql(db,
               QStringLiteral("UPDATE entity_brand_models SET brand = 'NORD', model = 'N600' WHERE company = ? AND "
                              "entity = 'C0004'"),
               {company});
        // These two updates give the sample prices values that differ from the column defaults,
        // one in the discount and the other in the start and document type.
        runSql(db,
               QStringLiteral("UPDATE entity_prices SET discount = '5', notes = 'Campanha de inverno' WHERE company = ? "
                              "AND entity = 'C0001' AND reference = 'CAF001'"),
               {company});
        runSql(db,
               QStringLiteral("UPDATE entity_prices SET start = '10', doc_type = 'FT' WHERE company = ? "
                              "AND entity = 'C0001' AND reference = 'BEB010'"),
               {company});
        // A relation is stored in one direction: this row shows C0004 in the list of C0001, but
        // nothing in the list of C0004.
        runSql(db,
               QStringLiteral("INSERT INTO entity_related (company, entity, related, notes, date) VALUES "
                              "(?, 'C0001', 'C0004', 'Fornece o café do hotel', '2025-04-08')"),
               {company});
        // These names serve as labels in officeVariables and as the set of codes
        // officeVariableCreate accepts. VISITA gets no value for C0001 below, so it can still be
        // added to that customer.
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
        // This is the listing alone. The bytes of file 1 are added by seedContactTypesAndFiles,
        // and a listing without them appears with an empty HL.
        runSql(db,
               QStringLiteral("INSERT INTO entity_files (company, entity, code, name, file_name, system, date) VALUES "
                              "(?, 'C0001', 1, 'Contrato de manutenção', 'contrato_manutencao.pdf', '0', '2024-11-05')"),
               {company});
        const QByteArray salt = QByteArrayLiteral("kivo-sample-access-C0001");
        // The salt stored here has to be the one given to officeAccessDigest, because the digest
        // can be recomputed only with the same salt.
        runSql(db,
               QStringLiteral("INSERT INTO entity_access (company, entity, user, level, active, salt, hash, date) "
                              "VALUES (?, 'C0001', 'ana.martins', '8', '1', ?, ?, '2025-03-02')"),
               {company, salt, officeAccessDigest(QStringLiteral("ana-portal-2025"), salt)});
    }
}

// Marca joins the brand code and the stored model name, for example "LUSA : Máquina de café Lusa
// Pro 2". Codigo_MM is the value update and delete need to find the row again.
SoapReply officeBrandModels(HandlerContext &context)
{
    return SoapReply::jqRows(context.rows(
        QStringLiteral("SELECT brand_model AS Marca_Modelo, brand || ' : ' || brand_model AS Marca, model AS Codigo_MM, "
                       "notes AS Observacoes, date AS Data FROM entity_brand_models WHERE company = ? AND entity = ? "
                       "ORDER BY date"),
        {context.company(), officeRecordEntity(context)}));
}

// The left join keeps a relation whose entity no longer has a row, and shows its code in place of
// the name. An inner join would hide it, and it could no longer be picked for deletion.
SoapReply officeRelated(HandlerContext &context)
{
    return SoapReply::jqRows(context.rows(
        QStringLiteral("SELECT r.related AS Entidade_Relacionado, COALESCE(e.name, r.related) AS Nome, "
                       "r.notes AS Observacoes, r.date AS Data FROM entity_related r LEFT JOIN entities e "
                       "ON e.company = r.company AND e.code = r.related WHERE r.company = ? AND r.entity = ? "
                       "ORDER BY r.date, r.related"),
        {context.company(), officeRecordEntity(context)}));
}

// A variable without an entry in the names table is still listed, with its code as the
// description. The order follows the code, not the label the user sees.
SoapReply officeVariables(HandlerContext &context)
{
    return SoapReply::jqRows(context.rows(
        QStringLiteral("SELECT v.variable AS Variavel, COALESCE(n.description, v.variable) AS Descricao, v.value AS Valor, "
                       "v.date AS Data FROM entity_variables v LEFT JOIN entity_variable_names n "
                       "ON n.company = v.company AND n.code = v.variable WHERE v.company = ? AND v.entity = ? "
                       "ORDER BY v.variable"),
        {context.company(), officeRecordEntity(context)}));
}

// "HL" is where the file's bytes are served, when the back end holds them.
SoapReply officeFiles(HandlerContext &context)
{
    // The left join keeps files that have no stored bytes. Their token becomes an empty text, for
    // which EntityFileStore::address returns an empty address.
    QList<Fields> rows = context.rows(
        QStringLiteral("SELECT f.code AS Ficheiro, f.name AS Nome, f.file_name AS Nome_Ficheiro, f.system AS Sistema, "
                       "f.date AS Data, COALESCE(c.token, '') AS HL FROM entity_files f LEFT JOIN entity_file_contents c "
                       "ON c.company = f.company AND c.entity = f.entity AND c.code = f.code "
                       "WHERE f.company = ? AND f.entity = ? ORDER BY f.code"),
        {context.company(), officeRecordEntity(context)});
    for (Fields &row : rows) {
        // The pair is bound by reference, so the assignment changes the row that is about to be
        // sent. With a copy the reply would carry the bare token in place of an address.
        for (auto &[key, value] : row) {
            if (key == u"HL") {
                value = EntityFileStore::address(context, value);
            }
        }
    }
    return SoapReply::jqRows(rows);
}

// Never the password, nor its digest.
SoapReply officeAccess(HandlerContext &context)
{
    return SoapReply::jqRows(context.rows(
        QStringLiteral("SELECT user AS User, level AS Nivel, active AS Activo, date AS Data FROM entity_access "
                       "WHERE company = ? AND entity = ? ORDER BY user"),
        {context.company(), officeRecordEntity(context)}));
}

// The reference identifies a row for this editor: officePriceCreate allows one price per article
// and entity, and update and delete search by it.
SoapReply officePrices(HandlerContext &context)
{
    return SoapReply::jqRows(context.rows(
        QStringLiteral("SELECT reference AS Referencia, description AS Descricao, start AS Inicio, end AS Fim, "
                       "price AS Valor, discount AS Desconto, doc_type AS Tipo_Documento, notes AS Observacoes, "
                       "date AS Data FROM entity_prices WHERE company = ? AND entity = ? ORDER BY reference"),
        {context.company(), officeRecordEntity(context)}));
}

// ---- Writes of the office row dialog: plain field elements, the entity code as Query. ----

QString officeSent(const HandlerContext &context, const QString &name)
{
    return context.field(name).trimmed();
}

// Tabs 3 to 8 count a write as done only with this row.
SoapReply officeConfirmed(const QString &key, const QString &value)
{
    return SoapReply::jqRows({{{QStringLiteral("Erro"), QStringLiteral("0")},
                               {QStringLiteral("Confirmado"), QStringLiteral("1")},
                               {key, value}}});
}

// Called by the creates, since an insert would otherwise accept a code that belongs to no entity.
// Updates and deletes find nothing for such a code and fail in officeChanged.
void officeRequireEntity(const HandlerContext &context)
{
    if (context.scalar(QStringLiteral("SELECT 1 FROM entities WHERE company = ? AND code = ?"),
                       {context.company(), officeRecordEntity(context)})
            .isNull()) {
        throw HandlerError(QStringLiteral("Erro_Entidade"),
                           QStringLiteral("A entidade %1 não existe.").arg(officeRecordEntity(context)));
    }
}

// The label carries its own article because it goes straight into the sentence: "a marca" gives
// "Indique a marca."
void officeRequire(const HandlerContext &context, const QString &name, const QString &label)
{
    if (officeSent(context, name).isEmpty()) {
        throw HandlerError(QStringLiteral("Erro_Campo"), QStringLiteral("Indique %1.").arg(label));
    }
}

// A write that changed no row names what it did not find.
void officeChanged(const QSqlQuery &query, const QString &what)
{
    // SQLite counts matched rows, so an update that writes the same values again still passes. The
    // subject comes with its article and key, as in "O modelo LP2 não existe." Throwing here
    // undoes nothing, as no row was changed.
    if (query.numRowsAffected() < 1) {
        throw HandlerError(QStringLiteral("Erro_Registo"), QStringLiteral("%1 não existe.").arg(what));
    }
}

// Serves as both lookup and check. The brand is part of the key: LUSA with LP2 gives "Máquina de
// café Lusa Pro 2", while NORD with LP2 throws even though the model exists under the other brand.
QString officeModelName(const HandlerContext &context, const QString &brand, const QString &model)
{
    const QVariant name = context.scalar(
        QStringLiteral("SELECT description FROM entity_models WHERE company = ? AND brand = ? AND code = ?"),
        {context.company(), brand, model});
    // The description column is NOT NULL, so a null result means there is no such row; an empty
    // description would pass.
    if (name.isNull()) {
        throw HandlerError(QStringLiteral("Erro_Modelo"),
                           QStringLiteral("O modelo %1 não existe na marca %2.").arg(model, brand));
    }
    return name.toString();
}

// The model's description is copied into brand_model at this point. A later change to
// entity_models does not reach rows already stored until they are saved again.
SoapReply officeBrandModelCreate(HandlerContext &context)
{
    officeRequireEntity(context);
    officeRequire(context, QStringLiteral("Marca"), QStringLiteral("a marca"));
    officeRequire(context, QStringLiteral("Codigo_MM"), QStringLiteral("o modelo"));
    const QString brand = officeSent(context, QStringLiteral("Marca"));
    const QString model = officeSent(context, QStringLiteral("Codigo_MM"));
    const QString name = officeModelName(context, brand, model);
    // The brand is left out of this test on purpose of the key: update and delete find a row by
    // entity and model alone, so the same model code under two brands would make them hit both
    // rows.
    if (!context.scalar(QStringLiteral("SELECT 1 FROM entity_brand_models WHERE company = ? AND entity = ? AND model = ?"),
                        {context.company(), officeRecordEntity(context), model})
             .isNull()) {
        throw HandlerError(QStringLiteral("Erro_Modelo"), QStringLiteral("O modelo %1 já está na entidade.").arg(model));
    }
    context.exec(QStringLiteral("INSERT INTO entity_brand_models (company, entity, brand_model, notes, date, brand, model) "
                                "VALUES (?, ?, ?, ?, date('now'), ?, ?)"),
                 {context.company(), officeRecordEntity(context), name, officeSent(context, QStringLiteral("Observacoes")),
                  brand, model});
    return officeConfirmed(QStringLiteral("Codigo_MM"), model);
}

// The row is found by the original code and may receive a new one: with original LP2 and model
// LP3, the LP2 row takes the code, brand and name of LP3. Without an original, the sent model is
// both the search key and the value.
SoapReply officeBrandModelUpdate(HandlerContext &context)
{
    const QString original = officeSent(context, QStringLiteral("Original_Codigo_MM"));
    const QString brand = officeSent(context, QStringLiteral("Marca"));
    const QString model = officeSent(context, QStringLiteral("Codigo_MM"));
    // The lookup runs even if only the notes change, so the client has to send brand and model
    // every time. The notes differ: left blank, they keep the stored text.
    const QString name = officeModelName(context, brand, model);
    officeChanged(context.exec(QStringLiteral("UPDATE entity_brand_models SET brand = ?, model = ?, brand_model = ?, "
                                              "notes = COALESCE(NULLIF(?, ''), notes) WHERE company = ? AND entity = ? "
                                              "AND model = ?"),
                               {brand, model, name, officeSent(context, QStringLiteral("Observacoes")), context.company(),
                                officeRecordEntity(context), original.isEmpty() ? model : original}),
                  QStringLiteral("O modelo ") + (original.isEmpty() ? model : original));
    return officeConfirmed(QStringLiteral("Codigo_MM"), model);
}

SoapReply officeBrandModelDelete(HandlerContext &context)
{
    // The stored row is still under the original code even if the dialog already shows another
    // one, so the original goes first and Codigo_MM is used only when it is empty.
    QString model = officeSent(context, QStringLiteral("Original_Codigo_MM"));
    if (model.isEmpty()) {
        model = officeSent(context, QStringLiteral("Codigo_MM"));
    }
    officeChanged(context.exec(QStringLiteral("DELETE FROM entity_brand_models WHERE company = ? AND entity = ? AND model = ?"),
                               {context.company(), officeRecordEntity(context), model}),
                  QStringLiteral("O modelo ") + model);
    return officeConfirmed(QStringLiteral("Codigo_MM"), model);
}

// Used by create and update on the code about to be stored. It refuses the entity itself and codes
// unknown to the company, and the caller has already trimmed the text.
void officeRequireRelated(const HandlerContext &context, const QString &related)
{
    if (related == officeRecordEntity(context)) {
        throw HandlerError(QStringLiteral("Erro_Relacionado"), QStringLiteral("Uma entidade não se relaciona consigo."));
    }
    if (context.scalar(QStringLiteral("SELECT 1 FROM entities WHERE company = ? AND code = ?"), {context.company(), related})
            .isNull()) {
        throw HandlerError(QStringLiteral("Erro_Relacionado"), QStringLiteral("A entidade %1 não existe.").arg(related));
    }
}

SoapReply officeRelatedCreate(HandlerContext &context)
{
    officeRequireEntity(context);
    officeRequire(context, QStringLiteral("Relacionado"), QStringLiteral("a entidade relacionada"));
    const QString related = officeSent(context, QStringLiteral("Relacionado"));
    officeRequireRelated(context, related);
    // The primary key is company, entity and related, so adding a relation again replaces its
    // notes and date. Brand models, variables and prices behave differently: their creates refuse
    // a duplicate.
    context.exec(QStringLiteral("INSERT OR REPLACE INTO entity_related (company, entity, related, notes, date) "
                                "VALUES (?, ?, ?, ?, date('now'))"),
                 {context.company(), officeRecordEntity(context), related, officeSent(context, QStringLiteral("Observacoes"))});
    return officeConfirmed(QStringLiteral("Relacionado"), related);
}

SoapReply officeRelatedUpdate(HandlerContext &context)
{
    const QString related = officeSent(context, QStringLiteral("Relacionado"));
    QString original = officeSent(context, QStringLiteral("Original_Relacionado"));
    // Without an original code the relation keeps its target, and the update can change just the
    // notes.
    if (original.isEmpty()) {
        original = related;
    }
    // The new target is checked but the original is not, so a relation to an entity that no longer
    // exists can still be pointed at another one.
    officeRequireRelated(context, related);
    officeChanged(context.exec(QStringLiteral("UPDATE entity_related SET related = ?, notes = COALESCE(NULLIF(?, ''), notes) "
                                              "WHERE company = ? AND entity = ? AND related = ?"),
                               {related, officeSent(context, QStringLiteral("Observacoes")), context.company(),
                                officeRecordEntity(context), original}),
                  QStringLiteral("A relação com ") + original);
    return officeConfirmed(QStringLiteral("Relacionado"), related);
}

// The related code is not checked against the entities, which allows a relation to be removed
// after its target has gone.
SoapReply officeRelatedDelete(HandlerContext &context)
{
    QString related = officeSent(context, QStringLiteral("Original_Relacionado"));
    if (related.isEmpty()) {
        related = officeSent(context, QStringLiteral("Relacionado"));
    }
    officeChanged(context.exec(QStringLiteral("DELETE FROM entity_related WHERE company = ? AND entity = ? AND related = ?"),
                               {context.company(), officeRecordEntity(context), related}),
                  QStringLiteral("A relação com ") + related);
    return officeConfirmed(QStringLiteral("Relacionado"), related);
}

// A variable needs a defined name and may hold one value per entity. The first lookup checks the
// name, the second the value, and both come before the insert.
SoapReply officeVariableCreate(HandlerContext &context)
{
    officeRequireEntity(context);
    officeRequire(context, QStringLiteral("Variavel"), QStringLiteral("a variável"));
    officeRequire(context, QStringLiteral("Valor"), QStringLiteral("o valor"));
    const QString variable = officeSent(context, QStringLiteral("Variavel"));
    if (context.scalar(QStringLiteral("SELECT 1 FROM entity_variable_names WHERE company = ? AND code = ?"),
                       {context.company(), variable})
            .isNull()) {
        throw HandlerError(QStringLiteral("Erro_Variavel"), QStringLiteral("A variável %1 não existe.").arg(variable));
    }
    // The primary key would also stop a second value, but as a database failure; asking first
    // gives the user a message that names the variable.
    if (!context.scalar(QStringLiteral("SELECT 1 FROM entity_variables WHERE company = ? AND entity = ? AND variable = ?"),
                        {context.company(), officeRecordEntity(context), variable})
             .isNull()) {
        throw HandlerError(QStringLiteral("Erro_Variavel"), QStringLiteral("A variável %1 já tem valor.").arg(variable));
    }
    context.exec(QStringLiteral("INSERT INTO entity_variables (company, entity, variable, value, date) "
                                "VALUES (?, ?, ?, ?, date('now'))"),
                 {context.company(), officeRecordEntity(context), variable, officeSent(context, QStringLiteral("Valor"))});
    return officeConfirmed(QStringLiteral("Variavel"), variable);
}

// A blank value keeps the old one, yet the row still counts as matched and the reply confirms the
// write. The date is left as it was at creation.
SoapReply officeVariableUpdate(HandlerContext &context)
{
    const QString variable = officeSent(context, QStringLiteral("Variavel"));
    officeChanged(context.exec(QStringLiteral("UPDATE entity_variables SET value = COALESCE(NULLIF(?, ''), value) "
                                              "WHERE company = ? AND entity = ? AND variable = ?"),
                               {officeSent(context, QStringLiteral("Valor")), context.company(),
                                officeRecordEntity(context), variable}),
                  QStringLiteral("A variável ") + variable);
    return officeConfirmed(QStringLiteral("Variavel"), variable);
}

// Removes the entity's value and leaves the name in entity_variable_names, so the variable can be
// given a value again with a create.
SoapReply officeVariableDelete(HandlerContext &context)
{
    const QString variable = officeSent(context, QStringLiteral("Variavel"));
    officeChanged(context.exec(QStringLiteral("DELETE FROM entity_variables WHERE company = ? AND entity = ? AND variable = ?"),
                               {context.company(), officeRecordEntity(context), variable}),
                  QStringLiteral("A variável ") + variable);
    return officeConfirmed(QStringLiteral("Variavel"), variable);
}

// The number is compared as text, so it must be sent as the list shows it. A system file and an
// unknown number both delete nothing and share one message.
SoapReply officeFileDelete(HandlerContext &context)
{
    const QString file = officeSent(context, QStringLiteral("Ficheiro"));
    const QSqlQuery removed = context.exec(QStringLiteral("DELETE FROM entity_files WHERE company = ? AND entity = ? AND "
                                                          "CAST(code AS TEXT) = ? AND system <> '1'"),
                                           {context.company(), officeRecordEntity(context), file});
    if (removed.numRowsAffected() < 1) {
        throw HandlerError(QStringLiteral("Erro_Ficheiro"),
                           QStringLiteral("O ficheiro %1 não existe ou é do sistema.").arg(file));
    }
    // This comes after the check above for a reason: the contents table has no system flag, so
    // deleting here first would strip a system file of its bytes while its listing stayed.
    context.exec(QStringLiteral("DELETE FROM entity_file_contents WHERE company = ? AND entity = ? AND CAST(code AS TEXT) = ?"),
                 {context.company(), officeRecordEntity(context), file});
    return officeConfirmed(QStringLiteral("Ficheiro"), file);
}

// Stores the user with a salt and the digest of the password. The reply names just the user, and
// the password is not echoed.
SoapReply officeAccessCreate(HandlerContext &context)
{
    officeRequireEntity(context);
    officeRequire(context, QStringLiteral("User"), QStringLiteral("o utilizador"));
    // Read without trimming, because leading and trailing blanks are part of a password. Trimming
    // them would store the digest of a different text than the one typed.
    const QString password = context.field(QStringLiteral("Password"));
    if (password.isEmpty()) {
        throw HandlerError(QStringLiteral("Erro_Acesso"), QStringLiteral("Indique a palavra-passe."));
    }
    const QString user = officeSent(context, QStringLiteral("User"));
    // Names differing only in case count as the same user, so "Loja" is refused when "loja"
    // exists, although the primary key would accept both. SQLite's built-in lower() folds ASCII
    // letters only, so accented capitals are compared as they are.
    if (!context.scalar(QStringLiteral("SELECT 1 FROM entity_access WHERE company = ? AND entity = ? AND lower(user) = lower(?)"),
                        {context.company(), officeRecordEntity(context), user})
             .isNull()) {
        throw HandlerError(QStringLiteral("Erro_Acesso"), QStringLiteral("O utilizador %1 já existe.").arg(user));
    }
    // Takes the first 16 of the 32 bytes of the hash. The salt is stored beside the digest, since
    // the digest cannot be computed again without it.
    const QByteArray salt = QCryptographicHash::hash((user + QString::number(QDateTime::currentMSecsSinceEpoch())).toUtf8(),
                                                     QCryptographicHash::Sha256)
                                .left(16);
    const QString level = officeSent(context, QStringLiteral("Nivel"));
    // A new user starts active, and at level 8 when none was sent.
    context.exec(QStringLiteral("INSERT INTO entity_access (company, entity, user, level, active, salt, hash, date) "
                                "VALUES (?, ?, ?, ?, '1', ?, ?, date('now'))"),
                 {context.company(), officeRecordEntity(context), user, level.isEmpty() ? QStringLiteral("8") : level, salt,
                  officeAccessDigest(password, salt)});
    return officeConfirmed(QStringLiteral("User"), user);
}

// The name is matched with its exact case, unlike the duplicate test in officeAccessCreate: "Loja"
// does not remove "loja". The client should send it back as officeAccess listed it.
SoapReply officeAccessDelete(HandlerContext &context)
{
    const QString user = officeSent(context, QStringLiteral("User"));
    officeChanged(context.exec(QStringLiteral("DELETE FROM entity_access WHERE company = ? AND entity = ? AND user = ?"),
                               {context.company(), officeRecordEntity(context), user}),
                  QStringLiteral("O utilizador ") + user);
    return officeConfirmed(QStringLiteral("User"), user);
}

// Confirms that the article belongs to the company and returns its description, which
// officePriceCreate copies into the price row. A null result is taken as an unknown article.
QString officeArticleName(const HandlerContext &context, const QString &reference)
{
    const QVariant name = context.scalar(QStringLiteral("SELECT description FROM articles WHERE company = ? AND reference = ?"),
                                         {context.company(), reference});
    if (name.isNull()) {
        throw HandlerError(QStringLiteral("Erro_Artigo"), QStringLiteral("O artigo %1 não existe.").arg(reference));
    }
    return name.toString();
}

// Refuses a second price for the same article, because update and delete search by the reference
// and could not tell two rows apart.
SoapReply officePriceCreate(HandlerContext &context)
{
    officeRequireEntity(context);
    officeRequire(context, QStringLiteral("Referencia"), QStringLiteral("o artigo"));
    officeRequire(context, QStringLiteral("Valor"), QStringLiteral("o valor"));
    const QString reference = officeSent(context, QStringLiteral("Referencia"));
    const QString name = officeArticleName(context, reference);
    if (!context.scalar(QStringLiteral("SELECT 1 FROM entity_prices WHERE company = ? AND entity = ? AND reference = ?"),
                        {context.company(), officeRecordEntity(context), reference})
             .isNull()) {
        throw HandlerError(QStringLiteral("Erro_Preco"), QStringLiteral("O artigo %1 já tem preço especial.").arg(reference));
    }
    // Gives the sent text or, when it is empty, the fallback. With no Fim sent, or_("Fim", "99")
    // stores 99.
    auto or_ = [&context](const char *name, const char *fallback) {
        const QString value = officeSent(context, QString::fromUtf8(name));
        return value.isEmpty() ? QString::fromUtf8(fallback) : value;
    };
    // The fallbacks repeat the column defaults of the migration. They are needed because a column
    // default applies only when the INSERT leaves the column out, and this one names them all.
    context.exec(QStringLiteral("INSERT INTO entity_prices (company, entity, reference, description, price, date, start, end, "
                                "discount, doc_type, notes) VALUES (?, ?, ?, ?, ?, date('now'), ?, ?, ?, '', '')"),
                 {context.company(), officeRecordEntity(context), reference, name, officeSent(context, QStringLiteral("Valor")),
                  or_("Inicio", "1"), or_("Fim", "99"), or_("Desconto", "0")});
    return officeConfirmed(QStringLiteral("Referencia"), reference);
}

// Each blank field keeps its stored value: sending only Desconto as 5 leaves price, start and end
// alone. To remove a discount the client sends "0", which is not blank and so is written.
// Description, document type and notes are not touched here.
SoapReply officePriceUpdate(HandlerContext &context)
{
    const QString reference = officeSent(context, QStringLiteral("Referencia"));
    officeChanged(context.exec(QStringLiteral("UPDATE entity_prices SET price = COALESCE(NULLIF(?, ''), price), "
                                              "start = COALESCE(NULLIF(?, ''), start), end = COALESCE(NULLIF(?, ''), end), "
                                              "discount = COALESCE(NULLIF(?, ''), discount) WHERE company = ? AND "
                                              "entity = ? AND reference = ?"),
                               {officeSent(context, QStringLiteral("Valor")), officeSent(context, QStringLiteral("Inicio")),
                                officeSent(context, QStringLiteral("Fim")), officeSent(context, QStringLiteral("Desconto")),
                                context.company(), officeRecordEntity(context), reference}),
                  QStringLiteral("O preço especial de ") + reference);
    return officeConfirmed(QStringLiteral("Referencia"), reference);
}

// Once the row is gone, officePriceCreate accepts the article again, with its current description.
SoapReply officePriceDelete(HandlerContext &context)
{
    const QString reference = officeSent(context, QStringLiteral("Referencia"));
    officeChanged(context.exec(QStringLiteral("DELETE FROM entity_prices WHERE company = ? AND entity = ? AND reference = ?"),
                               {context.company(), officeRecordEntity(context), reference}),
                  QStringLiteral("O preço especial de ") + reference);
    return officeConfirmed(QStringLiteral("Referencia"), reference);
}

// The codes returned here are what officeModels expects in Query and what the brand model writes
// expect as Marca.
SoapReply officeBrands(HandlerContext &context)
{
    return SoapReply::jqRows(context.rows(
        QStringLiteral("SELECT code AS Marca, description AS Descricao FROM entity_brands WHERE company = ? ORDER BY code"),
        {context.company()}));
}

// The models of the brand in Query; every model for an empty query.
SoapReply officeModels(HandlerContext &context)
{
    // Bound twice below, once for the empty test and once for the filter. With the seeded lists,
    // "NORD" gives N600 and N900, and an empty text gives the five models of the three brands.
    const QString brand = officeRecordEntity(context);
    return SoapReply::jqRows(context.rows(
        QStringLiteral("SELECT code AS Codigo_MM, brand AS Marca, description AS Modelo, description AS Descricao "
                       "FROM entity_models WHERE company = ? AND (? = '' OR brand = ?) ORDER BY brand, code"),
        {context.company(), brand, brand}));
}

// Sorted by the label the user reads, whereas officeVariables sorts by code. The codes are the
// ones officeVariableCreate accepts.
SoapReply officeVariableNames(HandlerContext &context)
{
    return SoapReply::jqRows(context.rows(
        QStringLiteral("SELECT code AS Variavel, description AS Descricao FROM entity_variable_names WHERE company = ? "
                       "ORDER BY description"),
        {context.company()}));
}

// Suggested values of the variable in Query.
SoapReply officeVariableValues(HandlerContext &context)
{
    // The position column sets the order, so times or weekdays keep their natural sequence and are
    // not sorted as text. These are suggestions: officeVariableCreate does not compare the value
    // with them.
    return SoapReply::jqRows(context.rows(
        QStringLiteral("SELECT value AS Valor, value AS Descricao FROM entity_variable_values WHERE company = ? AND "
                       "variable = ? ORDER BY position"),
        {context.company(), officeRecordEntity(context)}));
}

// Kept apart from the first seed because its tables are created by the second migration. The codes
// must agree with those in seedOfficeEntityRecords, or the sample brand models would point at
// nothing.
void seedOfficeEntityLists(QSqlDatabase &db)
{
    for (const QString &company : {QStringLiteral("x"), QStringLiteral("LOJA2")}) {
        runSql(db,
               QStringLiteral("INSERT INTO entity_brands (company, code, description) VALUES (?, 'LUSA', 'Lusa Café'), "
                              "(?, 'NORD', 'Nordfrio'), (?, 'KAFE', 'Kafeína')"),
               {company, company, company});
        runSql(db,
               QStringLiteral("INSERT INTO entity_models (company, brand, code, description) VALUES "
                              "(?, 'LUSA', 'LP2', 'Máquina de café Lusa Pro 2'), (?, 'LUSA', 'LP3', 'Máquina de café Lusa Pro 3'), "
                              "(?, 'NORD', 'N600', 'Frigorífico Nordfrio 600'), (?, 'NORD', 'N900', 'Frigorífico Nordfrio 900'), "
                              "(?, 'KAFE', 'K1', 'Moinho Kafeína K1')"),
               {company, company, company, company, company});
        // Positions start again at 1 for each variable and are part of the primary key, so a
        // repeated number within one variable would fail. The company is bound once per row, seven
        // times here.
        runSql(db,
               QStringLiteral("INSERT INTO entity_variable_values (company, variable, position, value) VALUES "
                              "(?, 'HORARIO', 1, '09:00-12:00'), (?, 'HORARIO', 2, '14:00-18:00'), "
                              "(?, 'CANAL', 1, 'Revenda'), (?, 'CANAL', 2, 'Retalho'), "
                              "(?, 'VISITA', 1, 'Segunda'), (?, 'VISITA', 2, 'Quarta'), (?, 'VISITA', 3, 'Sexta')"),
               {company, company, company, company, company, company, company});
    }
}

} // namespace

void registerOfficeEntityRecordHandlers(HandlerRegistry &registry)
{
    using Kind = HandlerRegistry::Kind;
    // Columns added as NOT NULL need a default in SQLite, and rows already present take it: start
    // 1, end 99, discount 0. The primary keys of the new tables carry rules the handlers rely on,
    // such as one value per variable and the replacement of a repeated relation.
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
    // These three tables feed the lookups, and entity_models also decides which models
    // officeModelName accepts. Without this step the brand model create and update cannot work.
    registry.addMigration(
        {QStringLiteral("office-entity-records-002"),
         {QStringLiteral("CREATE TABLE entity_brands (company TEXT NOT NULL, code TEXT NOT NULL, description TEXT NOT NULL, "
                         "PRIMARY KEY (company, code))"),
          QStringLiteral("CREATE TABLE entity_models (company TEXT NOT NULL, brand TEXT NOT NULL, code TEXT NOT NULL, "
                         "description TEXT NOT NULL, PRIMARY KEY (company, brand, code))"),
          QStringLiteral("CREATE TABLE entity_variable_values (company TEXT NOT NULL, variable TEXT NOT NULL, position "
                         "INTEGER NOT NULL, value TEXT NOT NULL, PRIMARY KEY (company, variable, position))")},
         seedOfficeEntityLists});
    // The write handlers share the same signature, service and kind, so a table of action and
    // function is enough. A new write has to be added here to become reachable.
    const QList<std::pair<const char *, HandlerRegistry::Handler>> writes{
        {"Entity.BrandModel.Create", officeBrandModelCreate}, {"Entity.BrandModel.Update", officeBrandModelUpdate},
        {"Entity.BrandModel.Delete", officeBrandModelDelete}, {"Entity.Related.Create", officeRelatedCreate},
        {"Entity.Related.Update", officeRelatedUpdate},       {"Entity.Related.Delete", officeRelatedDelete},
        {"Entity.Variable.Create", officeVariableCreate},     {"Entity.Variable.Update", officeVariableUpdate},
        {"Entity.Variable.Delete", officeVariableDelete},     {"Entity.File.Delete", officeFileDelete},
        {"Entity.Access.Create", officeAccessCreate},         {"Entity.Access.Delete", officeAccessDelete},
        {"Entity.Price.Create", officePriceCreate},           {"Entity.Price.Update", officePriceUpdate},
        {"Entity.Price.Delete", officePriceDelete}};
    for (const auto &[action, handler] : writes) {
        registry.add(jq, QString::fromUtf8(action), {}, Kind::Write, handler);
    }
    // Lookups return the choices of the dialogs. Lookup.Model expects a brand in Query and
    // Lookup.EntityVariableValue a variable, while the other two ignore that field.
    registry.add(jq, QStringLiteral("Lookup.Brand"), {}, Kind::Read, officeBrands);
    registry.add(jq, QStringLiteral("Lookup.Model"), {}, Kind::Read, officeModels);
    registry.add(jq, QStringLiteral("Lookup.Variable"), {}, Kind::Read, officeVariableNames);
    registry.add(jq, QStringLiteral("Lookup.EntityVariableValue"), {}, Kind::Read, officeVariableValues);
}
