/*
 * Answers "Catalog.Read" with one article of the company in context, and prepares the columns that
 * answer needs. The migration adds the flag and stock columns to the articles table, then fills
 * them; the read depends on them, so it has to run first. The SQL pieces for the VAT code and the
 * stock are spliced into the read's SELECT, which leaves those choices to the database.
 */
#include "office_catalog_read.h"

#include "handler_context.h"
#include "handler_registry.h"
#include "pos_common.h"

#include <QSqlQuery>

namespace OfficeCatalogRead {

namespace {
// The flags may already be there: the catalogue item editor's area adds the same two columns
// when it comes first.
void ensureArticleColumns(QSqlDatabase &db)
{
    // Column 1 of each table_info row is the column's name. SQLite refuses to add a column that
    // exists, hence the check by name.
    QStringList columns;
    QSqlQuery info = runSql(db, QStringLiteral("PRAGMA table_info(articles)"));
    while (info.next()) {
        columns.append(info.value(1).toString());
    }
    // SQLite accepts a NOT NULL column on an existing table if it has a non-null default, which
    // the stored rows then take.
    const std::pair<const char *, const char *> wanted[] = {
        {"service", "INTEGER NOT NULL DEFAULT 0"},
        {"stock_managed", "INTEGER NOT NULL DEFAULT 0"},
        {"stock_quantity", "TEXT NOT NULL DEFAULT '0'"},
    };
    for (const auto &[column, type] : wanted) {
        if (!columns.contains(QLatin1String(column))) {
            runSql(db, QStringLiteral("ALTER TABLE articles ADD COLUMN %1 %2").arg(QLatin1String(column), QLatin1String(type)));
        }
    }
}

// Articles sold from stock: the drinks and the groceries. Cafetaria and dishes are made to
// order, so their descriptions may be written per line; the delivery is a service.
void seedArticleKinds(QSqlDatabase &db)
{
    ensureArticleColumns(db);
    // Spreads the quantities from 6 to 53 by position: position 10 gives 70 % 48 + 6 = 28. They
    // are kept as text.
    runSql(db, QStringLiteral("UPDATE articles SET stock_managed = 1, stock_quantity = CAST((position * 7) % 48 + 6 AS TEXT) "
                              "WHERE category IN ('BEB', 'MER')"));
    for (const char *company : {"x", "LOJA2"}) {
        runSql(db,
               QStringLiteral("INSERT OR IGNORE INTO articles (company, reference, description, category, price_cents, "
                              "tax_rate, exemption, position, service) "
                              "VALUES (?, 'DIV013', 'Serviço de entrega ao domicílio', 'DIV', 250, 23, '', 998, 1)"),
               {QString::fromLatin1(company)});
    }
}

SoapReply catalogRead(HandlerContext &context)
{
    // "Query" wins; "Referencia" counts when it is blank.
    QString reference = context.field(QStringLiteral("Query")).trimmed();
    if (reference.isEmpty()) {
        reference = context.field(QStringLiteral("Referencia")).trimmed();
    }
    const QList<Fields> article = context.rows(
        QStringLiteral("SELECT a.reference AS Referencia, a.description AS Descricao, a.category AS Categoria, "
                       "a.price_cents AS Preco_Venda, ")
            + vatCodeSql(QStringLiteral("a.tax_rate"))
            + QStringLiteral(" AS Codigo_Iva_Empresa, a.tax_rate AS Iva, ") + stockSql(QStringLiteral("a"))
            + QStringLiteral(" AS Existencia, a.active AS Activo, a.changed_at AS Data_Alteracao FROM articles a "
                             "WHERE a.company = ? AND a.reference = ?"),
        {context.company(), reference});
    // An unknown reference is answered with no rows, not with an error.
    if (article.isEmpty()) {
        return SoapReply::jqRows({});
    }
    Fields row = article.constFirst();
    // Index 3 is Preco_Venda, the fourth column selected: moving columns in the SELECT means
    // changing this index too.
    row[3].second = PosCommon::money(row[3].second.toLongLong());
    const QList<Fields> flags = context.rows(
        QStringLiteral("SELECT service AS Servico, stock_managed AS Stock FROM articles WHERE company = ? AND reference = ?"),
        {context.company(), reference});
    return SoapReply::jqResultSets({{QStringLiteral("Empresa"), {row}}, {QStringLiteral("Empresa1"), flags}});
}
} // namespace

QString vatCodeSql(const QString &rateColumn)
{
    return QStringLiteral("CASE %1 WHEN 23 THEN 'NOR' WHEN 13 THEN 'INT' WHEN 6 THEN 'RED' WHEN 0 THEN 'ISE' ELSE '' END")
        .arg(rateColumn);
}

QString stockSql(const QString &alias)
{
    // arg() fills both %1 with the alias.
    return QStringLiteral("CASE WHEN %1.stock_managed = 1 THEN %1.stock_quantity ELSE '' END").arg(alias);
}

void registerHandlers(HandlerRegistry &registry)
{
    registry.addMigration({QStringLiteral("office-article-kinds-001"), {}, seedArticleKinds});
    registry.add(QStringLiteral("JQ"), QStringLiteral("Catalog.Read"), {}, HandlerRegistry::Kind::Read, catalogRead);
}

} // namespace OfficeCatalogRead
