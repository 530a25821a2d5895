// Office area: the home page (handlers/home_figures.cpp) and the lists of customers, categories and the catalogue, read
// from the stored records the point of sale shares; the migration that gives those records the
// office's fields and the generated customers.
#include "office_list_rows.h"

#include "catalogue_records.h"
#include "handler_areas.h"
#include "handler_registry.h"
#include "home_figures.h"
#include "office_document_rows.h"
#include "office_catalog_read.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>

namespace OfficeListRows {

namespace {

const QStringList &firstNames()
{
    static const QStringList names{QStringLiteral("Ana"),    QStringLiteral("Bruno"),  QStringLiteral("Carla"),
                                   QStringLiteral("Diogo"),  QStringLiteral("Eva"),    QStringLiteral("Filipe"),
                                   QStringLiteral("Gabriela"), QStringLiteral("Hugo"), QStringLiteral("Inês"),
                                   QStringLiteral("João"),   QStringLiteral("Luísa"),  QStringLiteral("Miguel")};
    return names;
}

const QStringList &lastNames()
{
    static const QStringList names{QStringLiteral("Silva"),  QStringLiteral("Santos"), QStringLiteral("Ferreira"),
                                   QStringLiteral("Pereira"), QStringLiteral("Oliveira"), QStringLiteral("Costa"),
                                   QStringLiteral("Rodrigues"), QStringLiteral("Martins"), QStringLiteral("Sousa")};
    return names;
}

} // namespace

QString customerName(int i)
{
    return firstNames().at(i % firstNames().size()) + QLatin1Char(' ') + lastNames().at((i / 3) % lastNames().size());
}

} // namespace OfficeListRows

// File-local, named so that a unity build can join this file with the other areas.
namespace OfficeListActions {
constexpr int kPageSize = 50;
constexpr int kCatalogPage = 20;
constexpr int kMaxLimit = 100;

bool isAll(const QString &text)
{
    return text.trimmed().isEmpty() || text.trimmed() == u"%";
}

// LIKE pattern holding `text` literally.
QString containing(const QString &text)
{
    QString pattern = text.trimmed();
    pattern.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('%'), QStringLiteral("\\%"))
        .replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + pattern + QLatin1Char('%');
}

int limitOf(const HandlerContext &context, int fallback)
{
    const int limit = context.field(QStringLiteral("Limite")).toInt();
    return limit > 0 ? qMin(limit, kMaxLimit) : fallback;
}

// One page of `sql` (its WHERE clause ends the text) in `order`, Total in the first row.
QList<Fields> pageOf(const HandlerContext &context, const QString &from, const QVariantList &values, const QString &columns,
                     const QString &order, int limit)
{
    const int total = context.scalar(QStringLiteral("SELECT COUNT(*) ") + from, values).toInt();
    const qint64 offset = qint64(qMax(0, context.field(QStringLiteral("Page")).toInt())) * limit;
    QList<Fields> rows = context.rows(QStringLiteral("SELECT ") + columns + QLatin1Char(' ') + from
                                          + QStringLiteral(" ORDER BY ") + order + QStringLiteral(" LIMIT ? OFFSET ?"),
                                      values + QVariantList{limit, offset});
    if (!rows.isEmpty()) {
        rows.first().append({QStringLiteral("Total"), QString::number(total)});
    }
    return rows;
}

// Customers and suppliers by code, name or tax id, with their type, country and open debt.
SoapReply entityQuery(HandlerContext &context)
{
    const QString query = context.field(QStringLiteral("Query"));
    QString from = QStringLiteral("FROM entities e WHERE e.company = ?");
    QVariantList values{context.company()};
    if (!isAll(query)) {
        from += QStringLiteral(" AND (e.code LIKE ? ESCAPE '\\' OR e.name LIKE ? ESCAPE '\\' OR e.tax_id LIKE ? ESCAPE '\\')");
        values << containing(query) << containing(query) << containing(query);
    }
    QList<Fields> rows = pageOf(
        context, from, values,
        QStringLiteral("e.code AS Entidade, e.name AS Nome, e.tax_id AS Contribuinte, e.city AS Localidade, "
                       "e.country AS Pais, e.email AS Email, e.record AS record, "
                       "(SELECT COALESCE(SUM(d.debt_cents), 0) FROM office_documents d WHERE d.company = e.company "
                       "AND d.side IN ('C', 'F') AND d.entity = e.code) AS Divida"),
        QStringLiteral("e.code"), limitOf(context, kPageSize));
    for (Fields &row : rows) {
        // The record as the editor saved it gives the type; the list shows the debt as money.
        const QJsonObject record = QJsonDocument::fromJson(row[6].second.toUtf8()).object();
        const QString type = record.value(QStringLiteral("Tipo_Entidade")).toString().trimmed();
        row[6] = {QStringLiteral("Tipo_Entidade"), type.isEmpty() ? QStringLiteral("C") : type};
        row[7].second = OfficeDocumentRows::amount(row[7].second.toLongLong());
        // The e-mail under the name the record used, as the point of sale's search gives it.
        const QString otherMail = record.value(QStringLiteral("Correio_Eletronico")).toString().trimmed();
        if (!otherMail.isEmpty()) {
            row[5] = {QStringLiteral("Correio_Eletronico"), otherMail};
        } else if (row[5].second.trimmed().isEmpty()) {
            row.removeAt(5);
        }
    }
    return SoapReply::jqRows(rows);
}

// Categories in the point of sale's order, with parent, order, active and point-of-sale flags
// and the change stamp a change sends back.
SoapReply categoryQuery(HandlerContext &context)
{
    const QString query = context.field(QStringLiteral("Query"));
    QString from = QStringLiteral("FROM categories WHERE company = ?");
    QVariantList values{context.company()};
    // One category by its code, as its editor reads it to open.
    const QString code = context.field(QStringLiteral("Categoria")).trimmed();
    if (!code.isEmpty()) {
        from += QStringLiteral(" AND code = ?");
        values << code;
    } else if (!isAll(query)) {
        from += QStringLiteral(" AND (code LIKE ? ESCAPE '\\' OR description LIKE ? ESCAPE '\\')");
        values << containing(query) << containing(query);
    }
    return SoapReply::jqRows(pageOf(context, from, values,
                                    QStringLiteral("code AS Categoria, description AS Descricao, parent AS Pai, "
                                                   "position AS Ordem, active AS Activo, pos AS POS, changed_at AS Data_Alteracao"),
                                    QStringLiteral("position, code"), limitOf(context, kPageSize)));
}

// The point of sale's articles by category: one by its Referencia, or filtered by category
// and by a text in reference, description or barcode.
SoapReply catalogQuery(HandlerContext &context)
{
    QString from = QStringLiteral("FROM articles a LEFT JOIN categories c ON c.company = a.company AND c.code = a.category "
                                  "WHERE a.company = ?");
    QVariantList values{context.company()};
    const QString reference = context.field(QStringLiteral("Referencia")).trimmed();
    if (!reference.isEmpty()) {
        from += QStringLiteral(" AND a.reference = ?");
        values << reference;
    } else {
        const QString category = context.field(QStringLiteral("Categoria")).trimmed();
        if (!isAll(category)) {
            from += QStringLiteral(" AND a.category = ?");
            values << category;
        }
        const QString query = context.field(QStringLiteral("Query"));
        if (!isAll(query)) {
            from += QStringLiteral(" AND (a.reference LIKE ? ESCAPE '\\' OR a.description LIKE ? ESCAPE '\\' "
                                   "OR a.barcode LIKE ? ESCAPE '\\')");
            values << containing(query) << containing(query) << containing(query);
        }
    }
    QList<Fields> rows = pageOf(context, from, values,
                                QStringLiteral("a.reference AS Referencia, a.description AS Descricao, "
                                               "a.category AS Categoria, a.price_cents AS Preco_Venda, a.active AS Activo, ")
                                    + OfficeCatalogRead::vatCodeSql(QStringLiteral("a.tax_rate"))
                                    + QStringLiteral(" AS Codigo_Iva_Empresa, ") + OfficeCatalogRead::stockSql(QStringLiteral("a"))
                                    + QStringLiteral(" AS Existencia, a.service AS Servico, a.stock_managed AS Stock"),
                                QStringLiteral("c.position, a.position, a.reference"), kCatalogPage);
    for (Fields &row : rows) {
        row[3].second = OfficeDocumentRows::amount(row[3].second.toLongLong());
        if (!reference.isEmpty()) {
            CatalogueRecords::completeArticle(context, reference, row);
        }
    }
    return SoapReply::jqRows(rows);
}

// The customers beside the stored ones that the office lists always showed (C0006-C0300).
void seedOfficeRecords(QSqlDatabase &db)
{
    for (const QString &company : {QStringLiteral("x"), QStringLiteral("LOJA2")}) {
        for (int i = 6; i <= 300; ++i) {
            runSql(db,
                   QStringLiteral("INSERT INTO entities (company, code, name, tax_id, address, postal_code, city, country, "
                                  "email, phone, record) VALUES (?, ?, ?, ?, '', '', ?, 'PT', '', '', '{}')"),
                   {company, QStringLiteral("C%1").arg(i, 4, 10, QLatin1Char('0')), OfficeListRows::customerName(i),
                    QString::number(500000000 + i * 7919), i % 2 ? QStringLiteral("Lisboa") : QStringLiteral("Porto")});
        }
        // Two sub-categories, one category no longer in use and one article withdrawn from sale.
        runSql(db, QStringLiteral("UPDATE categories SET parent = 'BEB' WHERE company = ? AND code = 'VIN'"), {company});
        runSql(db, QStringLiteral("UPDATE categories SET parent = 'SOB' WHERE company = ? AND code = 'GEL'"), {company});
        runSql(db,
               QStringLiteral("INSERT INTO categories (company, code, description, position, red, green, blue, active) "
                              "VALUES (?, 'NAT', 'Natal', 200, 198, 40, 40, 0)"),
               {company});
        runSql(db,
               QStringLiteral("INSERT INTO articles (company, reference, description, category, price_cents, tax_rate, "
                              "exemption, position, active) VALUES (?, 'DIV012', 'Agenda do ano passado', 'DIV', 450, 23, "
                              "'', 999, 0)"),
               {company});
    }
}
} // namespace OfficeListActions


void registerOfficeListHandlers(HandlerRegistry &registry)
{
    using namespace OfficeListActions;
    registry.addMigration({QStringLiteral("office-records-001"),
                           {QStringLiteral("ALTER TABLE categories ADD COLUMN parent TEXT NOT NULL DEFAULT ''"),
                            QStringLiteral("ALTER TABLE categories ADD COLUMN active INTEGER NOT NULL DEFAULT 1"),
                            QStringLiteral("ALTER TABLE categories ADD COLUMN pos INTEGER NOT NULL DEFAULT 1"),
                            QStringLiteral("ALTER TABLE articles ADD COLUMN active INTEGER NOT NULL DEFAULT 1")},
                           seedOfficeRecords});
    using Kind = HandlerRegistry::Kind;
    const QString jq = QStringLiteral("JQ");
    registry.add(jq, QStringLiteral("Home.Read"), {}, Kind::Read,
                 [](HandlerContext &context) { return SoapReply::jqRows(HomeFigures::rows(context)); });
    registry.add(jq, QStringLiteral("Entity.Query"), {}, Kind::Read, entityQuery);
    registry.add(jq, QStringLiteral("Category.Query"), {}, Kind::Read, categoryQuery);
    registry.add(jq, QStringLiteral("Catalog.Query"), {}, Kind::Read, catalogQuery);
    // Service and stock flags of the articles, and the read of one article.
    OfficeCatalogRead::registerHandlers(registry);
}
