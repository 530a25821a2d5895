// Office area: the home page and the lists of customers, categories and the catalogue, read
// from the stored records the point of sale shares; the migration that gives those records the
// office's fields and the generated customers.
#include "office_list_rows.h"

#include "catalogue_records.h"
#include "handler_areas.h"
#include "handler_registry.h"
#include "office_document_rows.h"
#include "office_catalog_read.h"

#include <QHash>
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

namespace {
QString amount(qint64 cents)
{
    const QString sign = cents < 0 ? QStringLiteral("-") : QString();
    cents = qAbs(cents);
    return sign + QString::number(cents / 100) + QLatin1Char('.') + QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

QList<Fields> homeRows(const QString &company)
{
    // Each company its own figures, so a switch shows a different page.
    const int seed = int(qHash(company.toLower()) % 97) + 3;
    auto indicator = [](const QString &caption, const QString &group, const QString &value, const QString &unit) {
        return Fields{{QStringLiteral("Tipo"), QStringLiteral("Indicador")},
                   {QStringLiteral("Descricao"), caption},
                   {QStringLiteral("Grupo"), group},
                   {QStringLiteral("Valor"), value},
                   {QStringLiteral("Unidade"), unit}};
    };
    QList<Fields> out{
        indicator(QStringLiteral("Vendas do mês"), QStringLiteral("sales"), amount(1843250 + seed * 10007), QStringLiteral("€")),
        indicator(QStringLiteral("Dívida de clientes"), QStringLiteral("debt"), amount(412980 + seed * 313), QStringLiteral("€")),
        indicator(QStringLiteral("Crédito a fornecedores"), QStringLiteral("credit"), amount(98015 + seed * 77), QStringLiteral("€")),
        indicator(QStringLiteral("Faturas vencidas"), QStringLiteral("warn"), QString::number(12 + seed % 9), QString()),
        indicator(QStringLiteral("Ordens de serviço abertas"), QStringLiteral("work"), QString::number(4 + seed % 5), QString()),
        indicator(QStringLiteral("Clientes ativos"), QString(), QString::number(1234 + seed), QString()),
        indicator(QStringLiteral("Documentos hoje"), QStringLiteral("sales"), QString::number(38 + seed % 11), QString()),
        indicator(QStringLiteral("Margem média"), QStringLiteral("other"), QStringLiteral("31.6"), QStringLiteral("%")),
    };
    const QStringList months{QStringLiteral("Jan"), QStringLiteral("Fev"), QStringLiteral("Mar"), QStringLiteral("Abr"),
                             QStringLiteral("Mai"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Ago"),
                             QStringLiteral("Set"), QStringLiteral("Out"), QStringLiteral("Nov"), QStringLiteral("Dez")};
    for (int m = 0; m < 12; ++m) {
        // One month with returns above sales: a negative bar.
        const qint64 sales = m == 7 ? -(120000 + seed * 100) : 900000 + ((m * 7919 + seed * 131) % 800000);
        out.append(Fields{{QStringLiteral("Tipo"), QStringLiteral("Grafico")}, {QStringLiteral("Codigo"), QStringLiteral("VendasMensaisData")},
                       {QStringLiteral("Valor"), amount(sales)}, {QStringLiteral("Etiqueta"), months[m]}});
    }
    for (int m = 0; m < 12; ++m) {
        out.append(Fields{{QStringLiteral("Tipo"), QStringLiteral("Grafico")}, {QStringLiteral("Codigo"), QStringLiteral("DividasMensaisData")},
                       {QStringLiteral("Valor"), QString::number(3 + (m * 5 + seed) % 17)}, {QStringLiteral("Etiqueta"), months[m]}});
    }
    for (int m = 0; m < 12; ++m) {
        out.append(Fields{{QStringLiteral("Tipo"), QStringLiteral("Grafico")}, {QStringLiteral("Codigo"), QStringLiteral("ClientesNovosData")},
                       {QStringLiteral("Valor"), QString::number((m * 3 + seed) % 14)}, {QStringLiteral("Etiqueta"), months[m]}});
    }
    return out;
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

// Categories in the point of sale's order, with parent, order, active and point-of-sale flags.
SoapReply categoryQuery(HandlerContext &context)
{
    const QString query = context.field(QStringLiteral("Query"));
    QString from = QStringLiteral("FROM categories WHERE company = ?");
    QVariantList values{context.company()};
    if (!isAll(query)) {
        from += QStringLiteral(" AND (code LIKE ? ESCAPE '\\' OR description LIKE ? ESCAPE '\\')");
        values << containing(query) << containing(query);
    }
    return SoapReply::jqRows(pageOf(context, from, values,
                                    QStringLiteral("code AS Categoria, description AS Descricao, parent AS Pai, "
                                                   "position AS Ordem, active AS Activo, pos AS POS"),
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
    registry.add(jq, QStringLiteral("Home.Read"), {}, Kind::Read, [](HandlerContext &context) {
        QList<Fields> rows = OfficeListRows::homeRows(context.company());
        // The open service orders are counted: the repairs not yet in a concluded state.
        if (!context.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'kivo_repairs'"))
                 .isValid()) {
            return SoapReply::jqRows(rows);
        }
        const QString open = context
                                 .scalar(QStringLiteral("SELECT COUNT(*) FROM kivo_repairs r LEFT JOIN kivo_lists s "
                                                        "ON s.company = r.company AND s.list = 'Estado' AND s.code = r.state "
                                                        "WHERE r.company = ? AND COALESCE(s.phase, '') <> 'concluida'"),
                                         {context.company()})
                                 .toString();
        for (Fields &row : rows) {
            if (row.size() > 3 && row.at(1).second == u"Ordens de serviço abertas") {
                row[3].second = open;
            }
        }
        return SoapReply::jqRows(rows);
    });
    registry.add(jq, QStringLiteral("Entity.Query"), {}, Kind::Read, entityQuery);
    registry.add(jq, QStringLiteral("Category.Query"), {}, Kind::Read, categoryQuery);
    registry.add(jq, QStringLiteral("Catalog.Query"), {}, Kind::Read, catalogQuery);
    // Service and stock flags of the articles, and the read of one article.
    OfficeCatalogRead::registerHandlers(registry);
}
