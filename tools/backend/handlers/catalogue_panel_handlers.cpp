// Catalogue article panels: an article's special prices, its components and its compatible
// articles, stored per company and article reference. Every write answers with no row of its
// own; the client reads the list again to see it.
#include "handler_areas.h"
#include "handler_context.h"
#include "handler_registry.h"
#include "field_rule_words.h"
#include "office_document_rows.h"
#include "platform/field_rules.h"
#include "value_checks.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QHash>

namespace CataloguePanelActions {

namespace {

// Local time to the second, without a zone. The year-first layout means stamps compare as text in
// time order. Both write handlers put it on rows they create or update, while the sample rows
// carry a stamp of their own.
QString stamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

// An amount as the back end keeps it, two decimals with a point ("10" is "10.00"); blank is 0.
// A price or discount of at most two decimals, read exactly ("10,005" is refused, not rounded).
QString twoDecimals(const QString &text, const QString &what)
{
    if (text.trimmed().isEmpty()) {
        return QStringLiteral("0.00");
    }
    FieldRules::NumberRule rule;
    // With the minimum cleared, this rule sets no lower bound and checks the form of the number.
    // Limits on the value are left to the caller: priceWrite goes on to ValueChecks with the
    // result.
    rule.minimum.clear();
    rule.decimals = 2;
    const FieldRules::Checked read = FieldRules::number(text, rule);
    if (!read.ok()) {
        throw HandlerError(QStringLiteral("Erro_Artigo"),
                           QStringLiteral("%1 \"%2\" não é aceite. %3").arg(what, quotedValue(text), fieldRuleWords(read)));
    }
    // Pads to two decimals without rounding: "10" has no point and becomes "10.00"; "10.5" splits
    // into "10." and "5", which is filled to "50", giving "10.50"; "10.25" stays as it is.
    // leftJustified doesn't cut longer text, so the two-decimal limit set in the rule above is
    // what keeps the result at two places.
    const qsizetype point = read.value.indexOf(QLatin1Char('.'));
    return point < 0 ? read.value + QStringLiteral(".00")
                     : read.value.left(point + 1) + read.value.mid(point + 1).leftJustified(2, QLatin1Char('0'));
}

// Trims before testing, so a field of spaces counts as missing. The caller supplies the whole
// message because a field name such as Tipo would mean little to the user.
QString requiredField(const HandlerContext &context, const QString &name, const QString &message)
{
    const QString value = context.field(name).trimmed();
    if (value.isEmpty()) {
        throw HandlerError(QStringLiteral("Erro_Artigo"), message);
    }
    return value;
}

// Referencia wins, and Query is read only when Referencia is blank. Callers get a trimmed,
// non-empty code, but not proof that the article exists; handlers that need that call
// requireArticle next.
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

// Looks within the caller's company, so the same reference held by another company doesn't count.
// The panel tables declare no foreign key to articles, which makes this check the one that ties a
// new row to a real article.
void requireArticle(const HandlerContext &context, const QString &reference)
{
    if (context.scalar(QStringLiteral("SELECT COUNT(*) FROM articles WHERE company = ? AND reference = ?"),
                       {context.company(), reference})
            .toInt()
        == 0) {
        throw HandlerError(QStringLiteral("Erro_Artigo"), QStringLiteral("O artigo %1 não existe.").arg(reference));
    }
}

// ---- Prices ----

SoapReply priceQuery(HandlerContext &context)
{
    // The article isn't looked up first: an unknown reference gives an empty list, not an error.
    // The column aliases are the field names priceWrite reads, so a listed row can be sent back
    // under the same names. Ordering by position shows prices in the order they were added.
    const QString reference = articleOf(context);
    return SoapReply::jqRows(context.rows(
        QStringLiteral("SELECT type AS Tipo, description AS Descricao, start AS Inicio, finish AS Fim, price AS Preco_Venda, "
                       "discount AS Desconto, date_start AS Data_Inicio, date_end AS Data_Fim, days AS Dia, stamp AS Data "
                       "FROM article_prices WHERE company = ? AND reference = ? ORDER BY position"),
        {context.company(), reference}));
}

// Gives the label stored with a new price. A type outside this table is accepted and serves as its
// own label, so "X" is described as "X". The text is written at creation only; an update can't
// change the type, so the two stay in step.
QString priceDescription(const QString &type)
{
    static const QHash<QString, QString> names{{QStringLiteral("C"), QStringLiteral("Preço de caixa fechada")},
                                               {QStringLiteral("Q"), QStringLiteral("Preço por quantidade")},
                                               {QStringLiteral("B"), QStringLiteral("Preço por bloco")},
                                               {QStringLiteral("P"), QStringLiteral("Promoção")},
                                               {QStringLiteral("H"), QStringLiteral("Happy hour")},
                                               {QStringLiteral("S"), QStringLiteral("Saldos")}};
    return names.value(type, type);
}

// These four columns are the primary key, so the answer is 0 or 1. The start is compared as text:
// "10" and "010" are two different prices.
int priceCount(const HandlerContext &context, const QString &reference, const QString &type, const QString &start)
{
    return context
        .scalar(QStringLiteral("SELECT COUNT(*) FROM article_prices WHERE company = ? AND reference = ? AND type = ? AND start = ?"),
                {context.company(), reference, type, start})
        .toInt();
}

// Shared by create and update, told apart by the flag. Type and start identify the price, so an
// update can't alter them; moving a price to another start takes a delete and a create. Checks
// come before the single statement, so a refused request leaves the table untouched.
SoapReply priceWrite(HandlerContext &context, bool create)
{
    const QString reference = articleOf(context);
    requireArticle(context, reference);
    const QString type = requiredField(context, QStringLiteral("Tipo"), QStringLiteral("Indique o tipo de preço."));
    const QString start = requiredField(context, QStringLiteral("Inicio"), QStringLiteral("Indique o início do preço."));
    // Looked up beforehand so that each case gets its own message. Without it a duplicate create
    // would run into the primary key, and an update of a missing price would match no row and
    // still answer as a success.
    const bool exists = priceCount(context, reference, type, start) > 0;
    if (create && exists) {
        throw HandlerError(QStringLiteral("Erro_Preco"), QStringLiteral("Já existe um preço %1 com o início %2.").arg(type, start));
    }
    if (!create && !exists) {
        throw HandlerError(QStringLiteral("Erro_Preco"), QStringLiteral("O preço %1 com o início %2 não existe.").arg(type, start));
    }
    // Amounts are brought to the two-decimal form first, so the checks below and the table see the
    // same text. A blank discount arrives there as "0.00".
    const QString price = twoDecimals(context.field(QStringLiteral("Preco_Venda")), QStringLiteral("O preço"));
    const QString discount = twoDecimals(context.field(QStringLiteral("Desconto")), QStringLiteral("O desconto"));
    ValueChecks::number(QStringLiteral("O preço"), price);
    ValueChecks::percentage(QStringLiteral("O desconto"), discount);
    const QString finish = context.field(QStringLiteral("Fim")).trimmed();
    // The band is compared only when both ends are whole numbers; a start of "17:00" or a blank
    // finish skips the test. Comparing as numbers matters, since as text "50" would come after
    // "100". Eighteen digits always fit in a 64-bit integer, so the conversion can't overflow.
    // Equal ends are allowed.
    static const QRegularExpression wholeBand(QStringLiteral("^[0-9]{1,18}$"));
    if (wholeBand.match(start).hasMatch() && wholeBand.match(finish).hasMatch()
        && start.toLongLong() > finish.toLongLong()) {
        throw HandlerError(QStringLiteral("Erro_Preco"),
                           QStringLiteral("O início %1 é maior do que o fim %2.").arg(start, finish));
    }
    ValueChecks::dateOrder(QStringLiteral("A data fim"), context.field(QStringLiteral("Data_Fim")),
                           QStringLiteral("a data início"), context.field(QStringLiteral("Data_Inicio")));
    // The order here is the column order of both statements below, from finish to stamp; a new
    // column has to go into the list and both statements at the same place. An update writes all
    // of them, so a field sent blank replaces what was stored.
    const QVariantList values{finish, price, discount,
                              context.field(QStringLiteral("Data_Inicio")).trimmed(),
                              context.field(QStringLiteral("Data_Fim")).trimmed(), context.field(QStringLiteral("Dia")).trimmed(),
                              stamp()};
    if (create) {
        QVariantList insert{context.company(), reference, type, start, priceDescription(type)};
        insert += values;
        // Twelve bound values, five for the key and description plus the seven shared ones;
        // position is worked out by the statement. It takes the highest position in the whole
        // table plus one, or 1 when the table is empty. An article's own positions may therefore
        // have gaps, which is harmless because they serve for sorting.
        context.exec(QStringLiteral("INSERT INTO article_prices (company, reference, type, start, description, finish, price, "
                                    "discount, date_start, date_end, days, stamp, position) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                    "?, ?, ?, (SELECT COALESCE(MAX(position), 0) + 1 FROM article_prices))"),
                     insert);
    } else {
        QVariantList update = values;
        // The key goes last because the WHERE placeholders follow the SET ones. Description and
        // position aren't in the statement, so an edited price keeps its label and its place in
        // the list.
        update << context.company() << reference << type << start;
        context.exec(QStringLiteral("UPDATE article_prices SET finish = ?, price = ?, discount = ?, date_start = ?, date_end = ?, "
                                    "days = ?, stamp = ? WHERE company = ? AND reference = ? AND type = ? AND start = ?"),
                     update);
    }
    return SoapReply::jqRows({{{QStringLiteral("Erro"), QStringLiteral("0")}}});
}

// Neither the article nor the fields are required separately. A blank type or start can't match a
// price made by priceWrite, which insists on both, so it ends in the "não existe" message. Prices
// of an article no longer in the catalogue can still be removed.
SoapReply priceDelete(HandlerContext &context)
{
    const QString reference = articleOf(context);
    const QString type = context.field(QStringLiteral("Tipo")).trimmed();
    const QString start = context.field(QStringLiteral("Inicio")).trimmed();
    if (priceCount(context, reference, type, start) == 0) {
        throw HandlerError(QStringLiteral("Erro_Preco"), QStringLiteral("O preço %1 com o início %2 não existe.").arg(type, start));
    }
    context.exec(QStringLiteral("DELETE FROM article_prices WHERE company = ? AND reference = ? AND type = ? AND start = ?"),
                 {context.company(), reference, type, start});
    return SoapReply::jqRows({{{QStringLiteral("Erro"), QStringLiteral("0")}}});
}

// ---- Components and compatible articles ----

struct LinkTable
{
    // Placed into the SQL text with arg(), since a table name can't be bound as a value. It must
    // stay one of the fixed names set below and must not come from a request.
    QString table;
    // Has two uses: the request field that carries the linked article, and the column name under
    // which linkQuery returns it.
    QString targetKey;
    // Follows the article "O" in the messages of linkWrite and linkDelete, so it has to be a
    // masculine noun in lower case.
    QString word;
};

// Returns the same object on every call, and its address is its identity: linkQuery compares
// against it to choose the columns. Pass it by reference, as a copy with equal text would be taken
// for the other table.
const LinkTable &components()
{
    static const LinkTable table{QStringLiteral("article_components"), QStringLiteral("Referencia_Componente"),
                                 QStringLiteral("componente")};
    return table;
}

// Compared by address in linkWrite. A copy would miss that test and be written to
// article_components instead.
const LinkTable &compatibles()
{
    static const LinkTable table{QStringLiteral("article_compatibles"), QStringLiteral("Referencia_Compativeis"),
                                 QStringLiteral("artigo compatível")};
    return table;
}

// Serves both link tables, joined to articles for the description. The LEFT JOIN keeps a link
// whose target is no longer in the catalogue and shows it with an empty description, so it can
// still be seen and deleted.
SoapReply linkQuery(HandlerContext &context, const LinkTable &links)
{
    const QString reference = articleOf(context);
    // Each fragment ends in a comma because it is inserted straight before l.stamp. For compatible
    // articles the list becomes "l.notes AS Observacoes, l.stamp AS Data".
    const QString columns = &links == &components()
                                ? QStringLiteral("l.quantity AS Quantidade, l.factor AS Factor, l.width AS Largura, l.height AS "
                                                 "Altura, l.price AS Preco_Venda, l.remainder AS Resto, l.shown AS Apresenta, "
                                                 "l.fixed AS Fixo, ")
                                : QStringLiteral("l.notes AS Observacoes, ");
    return SoapReply::jqRows(context.rows(
        QStringLiteral("SELECT l.target AS %1, COALESCE(a.description, '') AS Descricao, %2l.stamp AS Data FROM %3 l "
                       "LEFT JOIN articles a ON a.company = l.company AND a.reference = l.target "
                       "WHERE l.company = ? AND l.reference = ? ORDER BY l.position")
            .arg(links.targetKey, columns, links.table),
        {context.company(), reference}));
}

// Counts one direction only: A linked to B says nothing about B linked to A, and the two are
// separate rows. The primary key limits the result to 0 or 1.
int linkCount(const HandlerContext &context, const LinkTable &links, const QString &reference, const QString &target)
{
    return context
        .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE company = ? AND reference = ? AND target = ?").arg(links.table),
                {context.company(), reference, target})
        .toInt();
}

// Brings the spellings of yes to "1" whatever their case, so " Sim " is "1". Anything else, blank
// included, is "0", so the columns hold just these two values.
QString flag(const QString &text)
{
    const QString value = text.trimmed().toLower();
    return value == u"1" || value == u"true" || value == u"sim" || value == u"yes" ? QStringLiteral("1") : QStringLiteral("0");
}

// Both articles must exist in the company before the link is looked up. The reference and target
// form the key, so an update changes the details of a link, not which articles it joins.
SoapReply linkWrite(HandlerContext &context, const LinkTable &links, bool create)
{
    const QString reference = articleOf(context);
    requireArticle(context, reference);
    const QString target = requiredField(context, links.targetKey, QStringLiteral("Indique o artigo a associar."));
    // Has to be tested on its own: the reference has already been found, so the lookup of the
    // target below would accept it too.
    if (target == reference) {
        throw HandlerError(QStringLiteral("Erro_Artigo"), QStringLiteral("Um artigo não pode ser associado a si próprio."));
    }
    requireArticle(context, target);
    const bool exists = linkCount(context, links, reference, target) > 0;
    if (create && exists) {
        throw HandlerError(QStringLiteral("Erro_Artigo"), QStringLiteral("O %1 %2 já está associado.").arg(links.word, target));
    }
    if (!create && !exists) {
        throw HandlerError(QStringLiteral("Erro_Artigo"), QStringLiteral("O %1 %2 não está associado.").arg(links.word, target));
    }
    // Inserts whatever the create flag says. That holds because compatible articles are registered
    // with create and delete alone; an update action would need a statement of its own here.
    if (&links == &compatibles()) {
        context.exec(QStringLiteral("INSERT INTO article_compatibles (company, reference, target, notes, stamp, position) "
                                    "VALUES (?, ?, ?, ?, ?, (SELECT COALESCE(MAX(position), 0) + 1 FROM article_compatibles))"),
                     {context.company(), reference, target, context.field(QStringLiteral("Observacoes")).trimmed(), stamp()});
        return SoapReply::jqRows({{{QStringLiteral("Erro"), QStringLiteral("0")}}});
    }
    // Fills in blanks: quantity and factor fall back to "1", measures and remainder to "0". On an
    // update a blank field is likewise set to its fallback, not left as it was, so the client has
    // to send the full row.
    auto number = [&context](const char *name, const char *fallback) {
        const QString value = context.field(QString::fromLatin1(name)).trimmed();
        return value.isEmpty() ? QString::fromLatin1(fallback) : value;
    };
    // Same order as the columns from quantity to stamp in both statements below. A price that
    // twoDecimals refuses throws here, before anything is written.
    const QVariantList values{number("Quantidade", "1"), number("Factor", "1"), number("Largura", "0"),
                              number("Altura", "0"),
                              twoDecimals(context.field(QStringLiteral("Preco_Venda")), QStringLiteral("O preço")),
                              number("Resto", "0"), flag(context.field(QStringLiteral("Apresenta"))),
                              flag(context.field(QStringLiteral("Fixo"))), stamp()};
    if (create) {
        QVariantList insert{context.company(), reference, target};
        insert += values;
        context.exec(QStringLiteral("INSERT INTO article_components (company, reference, target, quantity, factor, width, "
                                    "height, price, remainder, shown, fixed, stamp, position) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                    "?, ?, ?, (SELECT COALESCE(MAX(position), 0) + 1 FROM article_components))"),
                     insert);
    } else {
        QVariantList update = values;
        // Nine values for SET, then the three of the key for WHERE. Position is left out, so the
        // component keeps its place in the list.
        update << context.company() << reference << target;
        context.exec(QStringLiteral("UPDATE article_components SET quantity = ?, factor = ?, width = ?, height = ?, price = ?, "
                                    "remainder = ?, shown = ?, fixed = ?, stamp = ? WHERE company = ? AND reference = ? AND "
                                    "target = ?"),
                     update);
    }
    return SoapReply::jqRows({{{QStringLiteral("Erro"), QStringLiteral("0")}}});
}

// Removes the link in the given direction only. Neither article has to exist any more, so links
// left behind by a removed article can be cleared.
SoapReply linkDelete(HandlerContext &context, const LinkTable &links)
{
    const QString reference = articleOf(context);
    const QString target = context.field(links.targetKey).trimmed();
    if (linkCount(context, links, reference, target) == 0) {
        throw HandlerError(QStringLiteral("Erro_Artigo"), QStringLiteral("O %1 %2 não está associado.").arg(links.word, target));
    }
    context.exec(QStringLiteral("DELETE FROM %1 WHERE company = ? AND reference = ? AND target = ?").arg(links.table),
                 {context.company(), reference, target});
    return SoapReply::jqRows({{{QStringLiteral("Erro"), QStringLiteral("0")}}});
}

// ---- Sample data ----

void seedPanels(QSqlDatabase &db)
{
    // One day is the base for all the sample rows: its start is their stamp, and the happy hour's
    // dates are counted from it, so they agree with each other.
    const QDate day = OfficeDocumentRows::createdOn(db);
    const QString seeded = day.startOfDay().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    // Both companies get the same rows. Positions restart at 1 for each, which can't clash because
    // company is part of every key and every list is read for one company.
    for (const QString &company : {QStringLiteral("x"), QStringLiteral("LOJA2")}) {
        int position = 0;
        // Writes straight to the table, past the checks of priceWrite, so the amounts given must
        // already have two decimals. The four calls take positions 1 to 4, and the first price
        // added later through the handler gets 5.
        auto price = [&](const char *reference, const char *type, const char *start, const char *end, const char *amount,
                         const QString &from, const QString &to, const char *days) {
            runSql(db,
                   QStringLiteral("INSERT INTO article_prices (company, reference, type, start, description, finish, price, "
                                  "discount, date_start, date_end, days, stamp, position) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, '0.00', ?, ?, ?, ?, ?)"),
                   {company, QString::fromLatin1(reference), QString::fromLatin1(type), QString::fromLatin1(start),
                    priceDescription(QString::fromLatin1(type)), QString::fromLatin1(end), QString::fromLatin1(amount), from, to,
                    QString::fromLatin1(days), seeded, ++position});
        };
        // Coffee by the quantity, and a happy hour on draught beer for the next three months.
        price("CAF001", "Q", "10", "49", "0.75", QString(), QString(), "");
        // The bands meet without overlapping: 10 to 49, 50 to 99, 100 to 999. They share article
        // and type, so the start is what keeps their keys apart.
        price("CAF001", "Q", "50", "99", "0.70", QString(), QString(), "");
        price("CAF001", "Q", "100", "999", "0.65", QString(), QString(), "");
        // Start and finish hold clock times here, which is why those columns are text. addMonths
        // settles on the last day of a shorter month: from 31 January the offer ends on 30 April.
        price("BEB007", "H", "17:00", "19:00", "1.00", day.toString(Qt::ISODate), day.addMonths(3).toString(Qt::ISODate),
              "1,2,3,4,5");

        // The dish of the day as a menu: soup, the dish, a drink and a coffee.
        int linkPosition = 0;
        // The menu article is fixed in the statement; calls vary the component, its quantity and
        // the fixed flag. Each component is priced at "0.00" and marked as shown.
        auto component = [&](const char *target, const char *quantity, const char *fixed) {
            runSql(db,
                   QStringLiteral("INSERT INTO article_components (company, reference, target, quantity, factor, width, "
                                  "height, price, remainder, shown, fixed, stamp, position) "
                                  "VALUES (?, 'PRA001', ?, ?, '1', '0', '0', '0.00', '0', '1', ?, ?, ?)"),
                   {company, QString::fromLatin1(target), QString::fromLatin1(quantity), QString::fromLatin1(fixed), seeded,
                    ++linkPosition});
        };
        component("PRA010", "1", "1");
        component("BEB001", "1", "0");
        component("CAF001", "1", "0");
        // What goes with sliced bread.
        auto compatible = [&](const char *target, const char *notes) {
            // Goes on with the counter of the components, so these rows start at 4 and not 1. Only
            // their order within this table matters.
            runSql(db,
                   QStringLiteral("INSERT INTO article_compatibles (company, reference, target, notes, stamp, position) "
                                  "VALUES (?, 'MER001', ?, ?, ?, ?)"),
                   {company, QString::fromLatin1(target), QString::fromUtf8(notes), seeded, ++linkPosition});
        };
        compatible("MER011", "Para torradas");
        compatible("MER010", "");
    }
}

} // namespace
} // namespace CataloguePanelActions

void registerCataloguePanelHandlers(HandlerRegistry &registry)
{
    using namespace CataloguePanelActions;
    // The primary keys match the columns priceCount and linkCount look up. Amounts are TEXT so
    // that "10.00" is kept exactly as written, which a numeric column would not promise. Most
    // component columns have no default, so an insert must supply them. seedPanels fills all three
    // tables and is handed over together with them.
    registry.addMigration(
        {QStringLiteral("catalogue-panels-001"),
         {QStringLiteral("CREATE TABLE article_prices (company TEXT NOT NULL, reference TEXT NOT NULL, type TEXT NOT NULL, "
                         "start TEXT NOT NULL, description TEXT NOT NULL DEFAULT '', finish TEXT NOT NULL DEFAULT '', "
                         "price TEXT NOT NULL DEFAULT '0.00', discount TEXT NOT NULL DEFAULT '0.00', "
                         "date_start TEXT NOT NULL DEFAULT '', date_end TEXT NOT NULL DEFAULT '', days TEXT NOT NULL DEFAULT '', "
                         "stamp TEXT NOT NULL DEFAULT '', position INTEGER NOT NULL DEFAULT 0, "
                         "PRIMARY KEY (company, reference, type, start))"),
          QStringLiteral("CREATE TABLE article_components (company TEXT NOT NULL, reference TEXT NOT NULL, target TEXT NOT NULL, "
                         "quantity TEXT NOT NULL, factor TEXT NOT NULL, width TEXT NOT NULL, height TEXT NOT NULL, "
                         "price TEXT NOT NULL, remainder TEXT NOT NULL, shown TEXT NOT NULL, fixed TEXT NOT NULL, "
                         "stamp TEXT NOT NULL DEFAULT '', position INTEGER NOT NULL DEFAULT 0, "
                         "PRIMARY KEY (company, reference, target))"),
          QStringLiteral("CREATE TABLE article_compatibles (company TEXT NOT NULL, reference TEXT NOT NULL, target TEXT NOT NULL, "
                         "notes TEXT NOT NULL DEFAULT '', stamp TEXT NOT NULL DEFAULT '', position INTEGER NOT NULL DEFAULT 0, "
                         "PRIMARY KEY (company, reference, target))")},
         seedPanels});
    using Kind = HandlerRegistry::Kind;
    const QString jq = QStringLiteral("JQ");
    registry.add(jq, QStringLiteral("Catalog.Price.Query"), {}, Kind::Read, priceQuery);
    // Create and update differ only in the flag, and the lambda supplies it because a registered
    // handler receives just the context. The component and compatible actions below fix their
    // table in the same way.
    registry.add(jq, QStringLiteral("Catalog.Price.Create"), {}, Kind::Write, [](HandlerContext &c) { return priceWrite(c, true); });
    registry.add(jq, QStringLiteral("Catalog.Price.Update"), {}, Kind::Write, [](HandlerContext &c) { return priceWrite(c, false); });
    registry.add(jq, QStringLiteral("Catalog.Price.Delete"), {}, Kind::Write, priceDelete);
    registry.add(jq, QStringLiteral("Catalog.Component.Query"), {}, Kind::Read,
                 [](HandlerContext &c) { return linkQuery(c, components()); });
    registry.add(jq, QStringLiteral("Catalog.Component.Create"), {}, Kind::Write,
                 [](HandlerContext &c) { return linkWrite(c, components(), true); });
    registry.add(jq, QStringLiteral("Catalog.Component.Update"), {}, Kind::Write,
                 [](HandlerContext &c) { return linkWrite(c, components(), false); });
    registry.add(jq, QStringLiteral("Catalog.Component.Delete"), {}, Kind::Write,
                 [](HandlerContext &c) { return linkDelete(c, components()); });
    // Compatible articles are added and removed, never changed.
    registry.add(jq, QStringLiteral("Catalog.Compatible.Query"), {}, Kind::Read,
                 [](HandlerContext &c) { return linkQuery(c, compatibles()); });
    registry.add(jq, QStringLiteral("Catalog.Compatible.Create"), {}, Kind::Write,
                 [](HandlerContext &c) { return linkWrite(c, compatibles(), true); });
    registry.add(jq, QStringLiteral("Catalog.Compatible.Delete"), {}, Kind::Write,
                 [](HandlerContext &c) { return linkDelete(c, compatibles()); });
}
