// Catalogue article panels, second part: what an article is made of (its industrialisation
// lines) and its descriptions in other languages, stored per company and article reference.
// Writes answer with no row of their own; the client reads the list again to see them.
#include "handler_areas.h"
#include "handler_context.h"
#include "handler_registry.h"
#include "office_document_rows.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDatabase>

namespace CatalogueTranslationActions {

namespace {

// The value of Erro in a write's answer when it went through; a refused write leaves earlier
// through a HandlerError and does not reach it.
const QString okRow = QStringLiteral("0");

SoapReply done()
{
    return SoapReply::jqRows({{{QStringLiteral("Erro"), okRow}}});
}

// Local time to the second, with no zone. The sample data writes its stamps in the same shape, so
// the text in the stamp columns stays comparable.
QString stamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

// Referencia wins over Query when both are sent. Callers get a trimmed, non-empty code, but
// nothing here checks that the article exists; the writes that need that call requireArticle next.
QString articleOf(const HandlerContext &context)
{
    QString reference = context.field(QStringLiteral("Referencia")).trimmed();
    if (reference.isEmpty()) {
        reference = context.field(QStringLiteral("Query")).trimmed();
    }
    if (reference.isEmpty()) {
        throw HandlerError(QStringLiteral("Erro_Artigo"), QStringLiteral("Indique o código do artigo."));
    }
    return reference;
}

// The two tables declare no foreign keys, so this count is what stops a create from storing a row
// for an article the company does not have.
void requireArticle(const HandlerContext &context, const QString &reference)
{
    if (context.scalar(QStringLiteral("SELECT COUNT(*) FROM articles WHERE company = ? AND reference = ?"),
                       {context.company(), reference})
            .toInt()
        == 0) {
        throw HandlerError(QStringLiteral("Erro_Artigo"), QStringLiteral("O artigo %1 não existe.").arg(reference));
    }
}

// ---- Industrialisation ----

// A number field of a line: digits with an optional point or comma; blank takes `fallback`.
QString lineNumber(const HandlerContext &context, const QString &name, const QString &label, const char *fallback)
{
    QString value = context.field(name).trimmed();
    // A decimal comma becomes a point, so "1,5" is kept as "1.5". With a thousands separator,
    // "1.234,5" turns into "1.234.5" and fails the pattern below.
    value.replace(QLatin1Char(','), QLatin1Char('.'));
    if (value.isEmpty()) {
        return QString::fromLatin1(fallback);
    }
    // One to fifteen digits, then optionally a point and one to five decimals. There is no sign,
    // so negative numbers are refused, and so is ".5" with no digit before the point.
    static const QRegularExpression form(QStringLiteral("^[0-9]{1,15}(\\.[0-9]{1,5})?$"));
    if (!form.match(value).hasMatch()) {
        throw HandlerError(QStringLiteral("Erro_Artigo"), QStringLiteral("%1 \"%2\" não é um número válido.").arg(label, value));
    }
    // The text itself is returned, not a parsed number, so "2.50" is stored and listed as "2.50".
    return value;
}

// The fixed flag is kept as it was sent ("true", "1", "sim"...); blank is "1".
QString flag(const QString &text)
{
    const QString value = text.trimmed();
    // The word is not checked, just cut to ten characters, so whoever reads the column has to
    // accept several spellings.
    return value.isEmpty() ? QStringLiteral("1") : value.left(10);
}

// What the line costs: quantity × factor × cost, two decimals with a point.
QString subtotal(const QString &quantity, const QString &factor, const QString &cost)
{
    const double value = quantity.toDouble() * factor.toDouble() * cost.toDouble();
    return QString::number(value, 'f', 2);
}

// Gives 0 or 1, because company, reference and target together are the table's primary key.
int industryCount(const HandlerContext &context, const QString &reference, const QString &target)
{
    return context
        .scalar(QStringLiteral("SELECT COUNT(*) FROM article_industry WHERE company = ? AND reference = ? AND target = ?"),
                {context.company(), reference, target})
        .toInt();
}

SoapReply industryQuery(HandlerContext &context)
{
    const QString reference = articleOf(context);
    // The left join keeps a line whose target is not among the company's articles, with an empty
    // description. Preco_Custo is the cost saved in the line. An unknown reference is not an error
    // here; it gives an empty list.
    return SoapReply::jqRows(context.rows(
        QStringLiteral("SELECT l.target AS Referencia_Industria, COALESCE(a.description, '') AS Descricao, "
                       "l.quantity AS Quantidade, l.factor AS Factor, l.width AS Largura, l.height AS Altura, "
                       "l.cost AS Preco_Custo, l.remainder AS Resto, l.fixed AS Fixo, l.subtotal AS subtotal, l.stamp AS Data "
                       "FROM article_industry l LEFT JOIN articles a ON a.company = l.company AND a.reference = l.target "
                       "WHERE l.company = ? AND l.reference = ? ORDER BY l.position"),
        {context.company(), reference}));
}

// Serves both Create and Update: `create` decides whether the line must be absent or present, and
// which statement runs. Every check comes before the statement, so a refused request changes
// nothing.
SoapReply industryWrite(HandlerContext &context, bool create)
{
    const QString reference = articleOf(context);
    requireArticle(context, reference);
    const QString target = context.field(QStringLiteral("Referencia_Industria")).trimmed();
    if (target.isEmpty()) {
        throw HandlerError(QStringLiteral("Erro_Artigo"), QStringLiteral("Indique o artigo da industrialização."));
    }
    // Both codes are already trimmed here, so blanks around one of them do not hide that they are
    // the same.
    if (target == reference) {
        throw HandlerError(QStringLiteral("Erro_Artigo"), QStringLiteral("Um artigo não pode entrar na sua própria industrialização."));
    }
    requireArticle(context, target);
    // Without this check a second create would break the primary key, and an update of a line that
    // is not there would change no rows yet still answer as done.
    const bool exists = industryCount(context, reference, target) > 0;
    if (create && exists) {
        throw HandlerError(QStringLiteral("Erro_Artigo"), QStringLiteral("O artigo %1 já está na industrialização.").arg(target));
    }
    if (!create && !exists) {
        throw HandlerError(QStringLiteral("Erro_Artigo"), QStringLiteral("O artigo %1 não está na industrialização.").arg(target));
    }
    // Quantity, factor and cost get names because the subtotal needs them too. A blank field takes
    // its fallback on an update as well, so an update rewrites the whole line: leaving Preco_Custo
    // out sets the cost to 0 and the subtotal to "0.00".
    const QString quantity = lineNumber(context, QStringLiteral("Quantidade"), QStringLiteral("A quantidade"), "1");
    const QString factor = lineNumber(context, QStringLiteral("Factor"), QStringLiteral("O factor"), "1");
    const QString cost = lineNumber(context, QStringLiteral("Preco_Custo"), QStringLiteral("O custo"), "0");
    // Both statements below bind by position, so this order has to match their columns: quantity,
    // factor, width, height, cost, remainder, fixed, subtotal, stamp.
    const QVariantList values{quantity,
                              factor,
                              lineNumber(context, QStringLiteral("Largura"), QStringLiteral("A largura"), "0"),
                              lineNumber(context, QStringLiteral("Altura"), QStringLiteral("A altura"), "0"),
                              cost,
                              lineNumber(context, QStringLiteral("Resto"), QStringLiteral("O resto"), "0"),
                              flag(context.field(QStringLiteral("Fixo"))),
                              subtotal(quantity, factor, cost),
                              stamp()};
    if (create) {
        // The three key values go first, then the nine above, for twelve placeholders. The
        // position is worked out in the statement as one more than the highest in the whole table,
        // whatever the article or company, so a new line sorts last in its own list; in an empty
        // table it is 1.
        QVariantList insert{context.company(), reference, target};
        insert += values;
        context.exec(QStringLiteral("INSERT INTO article_industry (company, reference, target, quantity, factor, width, height, "
                                    "cost, remainder, fixed, subtotal, stamp, position) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                    "?, ?, (SELECT COALESCE(MAX(position), 0) + 1 FROM article_industry))"),
                     insert);
    } else {
        // Here the key comes last, because the WHERE follows the SET. The position is left alone,
        // so an edited line keeps its place. The target is part of the key and cannot be changed
        // this way; replacing it takes a delete and a create.
        QVariantList update = values;
        update << context.company() << reference << target;
        context.exec(QStringLiteral("UPDATE article_industry SET quantity = ?, factor = ?, width = ?, height = ?, cost = ?, "
                                    "remainder = ?, fixed = ?, subtotal = ?, stamp = ? WHERE company = ? AND reference = ? "
                                    "AND target = ?"),
                     update);
    }
    return done();
}

// Does not call requireArticle, so a line can still be removed when its article is no longer
// listed.
SoapReply industryDelete(HandlerContext &context)
{
    const QString reference = articleOf(context);
    const QString target = context.field(QStringLiteral("Referencia_Industria")).trimmed();
    // A DELETE that matches nothing is no error in SQL, so the missing line has to be found
    // beforehand for the client to hear of it.
    if (industryCount(context, reference, target) == 0) {
        throw HandlerError(QStringLiteral("Erro_Artigo"), QStringLiteral("O artigo %1 não está na industrialização.").arg(target));
    }
    context.exec(QStringLiteral("DELETE FROM article_industry WHERE company = ? AND reference = ? AND target = ?"),
                 {context.company(), reference, target});
    return done();
}

// ---- Translations ----

SoapReply languageQuery(HandlerContext &context)
{
    const QString reference = articleOf(context);
    // There is no join to the languages table, so a translation whose language is no longer
    // offered is still listed and can be deleted. Entidade is "%" for a translation meant for
    // every entity.
    return SoapReply::jqRows(context.rows(
        QStringLiteral("SELECT description AS Descricao, language AS Codigo_Lingua, entity AS Entidade, active AS Activo, "
                       "stamp AS Data FROM article_translations WHERE company = ? AND reference = ? ORDER BY position"),
        {context.company(), reference}));
}

// The list does not depend on the company. Its codes are the ones languageCreate accepts.
SoapReply languageOptions(HandlerContext &context)
{
    return SoapReply::jqRows(
        context.rows(QStringLiteral("SELECT code AS Codigo_Lingua, name AS Descricao FROM languages ORDER BY position")));
}

// Translations in `language` for any entity.
int translationCount(const HandlerContext &context, const QString &reference, const QString &language)
{
    // This can be more than 1, since the entity is part of the key: in the sample data CAF001 has
    // two rows in FR, one for "%" and one for C0004.
    return context
        .scalar(QStringLiteral("SELECT COUNT(*) FROM article_translations WHERE company = ? AND reference = ? AND language = ?"),
                {context.company(), reference, language})
        .toInt();
}

// The language travels as Codigo_Lingua_ in the writes; the rows read carry Codigo_Lingua.
SoapReply languageCreate(HandlerContext &context)
{
    const QString reference = articleOf(context);
    requireArticle(context, reference);
    const QString language = context.field(QStringLiteral("Codigo_Lingua_")).trimmed();
    if (language.isEmpty()) {
        throw HandlerError(QStringLiteral("Erro_Lingua"), QStringLiteral("Indique a língua."));
    }
    if (context.scalar(QStringLiteral("SELECT COUNT(*) FROM languages WHERE code = ?"), {language}).toInt() == 0) {
        throw HandlerError(QStringLiteral("Erro_Lingua"), QStringLiteral("A língua %1 não existe.").arg(language));
    }
    // Trimmed before the check, so a description of blanks alone is refused. The insert keeps the
    // first 100 characters and drops the rest without an error.
    const QString description = context.field(QStringLiteral("Descricao")).trimmed();
    if (description.isEmpty()) {
        throw HandlerError(QStringLiteral("Erro_Lingua"), QStringLiteral("Indique a descrição."));
    }
    // A translation for a single entity is enough to refuse a new one. In the sample data CAF011
    // has DE for C0004 alone, and creating DE for it is still turned down.
    if (translationCount(context, reference, language) > 0) {
        throw HandlerError(QStringLiteral("Erro_Lingua"), QStringLiteral("Já existe uma tradução em %1.").arg(language));
    }
    // A new translation is for every entity.
    context.exec(QStringLiteral("INSERT INTO article_translations (company, reference, language, entity, description, active, "
                                "stamp, position) VALUES (?, ?, ?, '%', ?, '1', ?, "
                                "(SELECT COALESCE(MAX(position), 0) + 1 FROM article_translations))"),
                 {context.company(), reference, language, description.left(100), stamp()});
    return done();
}

// The entity has to be sent along with the language, because together they pick the row. It is
// compared with =, not LIKE, so "%" removes the general translation and leaves those of single
// entities in place.
SoapReply languageDelete(HandlerContext &context)
{
    const QString reference = articleOf(context);
    const QString language = context.field(QStringLiteral("Codigo_Lingua_")).trimmed();
    const QString entity = context.field(QStringLiteral("Entidade")).trimmed();
    if (context
            .scalar(QStringLiteral("SELECT COUNT(*) FROM article_translations WHERE company = ? AND reference = ? AND "
                                   "language = ? AND entity = ?"),
                    {context.company(), reference, language, entity})
            .toInt()
        == 0) {
        throw HandlerError(QStringLiteral("Erro_Lingua"), QStringLiteral("A tradução em %1 não existe.").arg(language));
    }
    context.exec(QStringLiteral("DELETE FROM article_translations WHERE company = ? AND reference = ? AND language = ? AND "
                                "entity = ?"),
                 {context.company(), reference, language, entity});
    return done();
}

// ---- Sample data ----

void seedTranslations(QSqlDatabase &db)
{
    const QDate day = OfficeDocumentRows::createdOn(db);
    // Midnight of that day, in the same format stamp() writes.
    const QString seeded = day.startOfDay().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    for (const QString &company : {QStringLiteral("x"), QStringLiteral("LOJA2")}) {
        // Positions start again at 1 for each company. They can repeat across companies because
        // the lists filter by company before ordering.
        int position = 0;
        // A toasted sandwich starts from bread and toast; a decaf from the espresso.
        auto line = [&](const char *reference, const char *target, const char *quantity, const char *cost, const char *fixed) {
            // The texts are bound as they stand, with the factor fixed at 1, and the subtotal
            // comes from the same function the handlers use: 0.25 at 1.20 gives "0.30".
            const QString q = QString::fromLatin1(quantity);
            const QString c = QString::fromLatin1(cost);
            runSql(db,
                   QStringLiteral("INSERT INTO article_industry (company, reference, target, quantity, factor, width, height, "
                                  "cost, remainder, fixed, subtotal, stamp, position) "
                                  "VALUES (?, ?, ?, ?, '1', '0', '0', ?, '0', ?, ?, ?, ?)"),
                   {company, QString::fromLatin1(reference), QString::fromLatin1(target), q, c, QString::fromLatin1(fixed),
                    subtotal(q, QStringLiteral("1"), c), seeded, ++position});
        };
        line("CAF009", "MER001", "0.25", "1.20", "1");
        line("CAF009", "CAF008", "1", "0.40", "0");
        // The flag is stored as "true" here while the two lines above hold "1" and "0", so the
        // list shows mixed spellings just as saved lines can.
        line("CAF002", "CAF001", "1", "0.25", "true");

        int translation = 0;
        // The description is read as UTF-8 because it holds accented letters; the codes are plain
        // ASCII, for which Latin-1 gives the same text.
        auto translate = [&](const char *reference, const char *language, const char *entity, const char *text) {
            runSql(db,
                   QStringLiteral("INSERT INTO article_translations (company, reference, language, entity, description, "
                                  "active, stamp, position) VALUES (?, ?, ?, ?, ?, '1', ?, ?)"),
                   {company, QString::fromLatin1(reference), QString::fromLatin1(language), QString::fromLatin1(entity),
                    QString::fromUtf8(text), seeded, ++translation});
        };
        translate("CAF001", "ES", "%", "Café solo");
        translate("CAF001", "FR", "%", "Café expresso");
        // Sits beside the general FR translation of the same article; the primary key allows it
        // because the entity differs.
        translate("CAF001", "FR", "C0004", "Café serré (Hotel Mar Azul)");
        translate("CAF011", "GB", "%", "Custard tart");
        translate("CAF011", "DE", "C0004", "Puddingtörtchen (Hotel Mar Azul)");
        // A language the back end no longer offers.
        translate("CAF011", "NL", "%", "Roomtaartje");
    }
}

} // namespace
} // namespace CatalogueTranslationActions

void registerCatalogueTranslationHandlers(HandlerRegistry &registry)
{
    using namespace CatalogueTranslationActions;
    // The number columns are TEXT, so values stay as lineNumber returned them. The primary keys
    // allow one line per article and target, and one translation per article, language and entity.
    // seedTranslations travels with the migration because it fills these two tables.
    registry.addMigration(
        {QStringLiteral("catalogue-translations-001"),
         {QStringLiteral("CREATE TABLE article_industry (company TEXT NOT NULL, reference TEXT NOT NULL, target TEXT NOT NULL, "
                         "quantity TEXT NOT NULL, factor TEXT NOT NULL, width TEXT NOT NULL, height TEXT NOT NULL, "
                         "cost TEXT NOT NULL, remainder TEXT NOT NULL, fixed TEXT NOT NULL, subtotal TEXT NOT NULL, "
                         "stamp TEXT NOT NULL DEFAULT '', position INTEGER NOT NULL DEFAULT 0, "
                         "PRIMARY KEY (company, reference, target))"),
          QStringLiteral("CREATE TABLE article_translations (company TEXT NOT NULL, reference TEXT NOT NULL, "
                         "language TEXT NOT NULL, entity TEXT NOT NULL, description TEXT NOT NULL, active TEXT NOT NULL, "
                         "stamp TEXT NOT NULL DEFAULT '', position INTEGER NOT NULL DEFAULT 0, "
                         "PRIMARY KEY (company, reference, language, entity))")},
         seedTranslations});
    using Kind = HandlerRegistry::Kind;
    const QString jq = QStringLiteral("JQ");
    registry.add(jq, QStringLiteral("Catalog.Industry.Query"), {}, Kind::Read, industryQuery);
    // A handler receives just the context, so a lambda supplies the create flag that tells the two
    // actions apart.
    registry.add(jq, QStringLiteral("Catalog.Industry.Create"), {}, Kind::Write,
                 [](HandlerContext &c) { return industryWrite(c, true); });
    registry.add(jq, QStringLiteral("Catalog.Industry.Update"), {}, Kind::Write,
                 [](HandlerContext &c) { return industryWrite(c, false); });
    registry.add(jq, QStringLiteral("Catalog.Industry.Delete"), {}, Kind::Write, industryDelete);
    registry.add(jq, QStringLiteral("Catalog.Language.Query"), {}, Kind::Read, languageQuery);
    registry.add(jq, QStringLiteral("Catalog.Language.Options"), {}, Kind::Read, languageOptions);
    registry.add(jq, QStringLiteral("Catalog.Language.Create"), {}, Kind::Write, languageCreate);
    // Translations are added and removed, never changed.
    registry.add(jq, QStringLiteral("Catalog.Language.Delete"), {}, Kind::Write, languageDelete);
}
